#pragma once

#include <QDialog>
#include <QFileSystemWatcher>
#include <memory>
#include <string>

#include "metadata/maker_camera_db.h"

namespace Ui {
class DatabaseEditorDialog;
}

namespace lumidrop {

// The maker and camera database in a window of Lumidrop's own, so that its text reads right on
// every desktop: the file is read as the transfer reads it (UTF-8 or code page 932) and saved
// as the transfer saves it (code page 932 with CRLF line ends, atomically, into the real file
// behind a link). Sorting names with a refused character are not saved. While it is open, the
// file may change (an import adds a maker or camera): the window takes the change in, reloading
// when it holds no edits and else adding the new entries to its text, so that saving never
// drops what the file gained meanwhile.
class DatabaseEditorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DatabaseEditorDialog(std::string path, QWidget* parent = nullptr);
  ~DatabaseEditorDialog() override;

  // Shows the file's text; a missing file starts as the empty database.
  void Load();
  // Checks every sorting name and writes the file. False, after a message, when a name holds a
  // refused character or the file cannot be written; the text stays in the window.
  bool Save();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // With unsaved edits: asks whether to save them; false when the window should stay.
  bool MayClose();
  // Takes in what the file gained since the window read it (see the class comment).
  void TakeInFileChanges();
  void WatchFile();

  std::unique_ptr<Ui::DatabaseEditorDialog> ui_;
  std::string path_;
  MakerCameraDb loaded_;   // the entries the file held when the window last read it
  std::string shownText_;  // the text the window last read or wrote: no edits while it shows it
  // The entries imports added while the window had edits in hand: saved even where an undo
  // took them out of the window.
  MakerCameraDb arrived_;
  void InsertAtItsPlace(const std::string& before, const std::string& after);
  QFileSystemWatcher watcher_;
};

}  // namespace lumidrop
