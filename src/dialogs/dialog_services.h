#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
namespace lumidrop {
class NumberSpinBox;
}
class QWidget;

namespace lumidrop {

// Moves a dialog's values into its controls (Write) and back (Read), in the order the dialog
// lists them. A number field that holds no number stops the read with a message.
class FieldExchange {
 public:
  void Check(QCheckBox* box, int& value);
  void Choice(QComboBox* list, int& value);
  void Text(QLineEdit* field, std::string& value);
  void Number(NumberSpinBox* field, int& value);

  void Write();
  // False at the first number field that holds no number (its message has been shown, the
  // focus put on it); the values before it have been taken, the others are unchanged.
  bool Read(QWidget* owner);

 private:
  std::vector<std::function<void()>> writers_;
  std::vector<std::function<bool(QWidget*)>> readers_;
};

QString NumberFieldMessage();

// The box "エラー" with the error icon and one OK button.
void ShowErrorBox(QWidget* owner, const QString& text);

// Checks the five path and name fields in their fixed order; at the first that holds a refused
// character its group's message is shown. Returns the failed step (1 to 5), or 0.
struct CheckedFields {
  std::string SaveDir, DirFormat, FilenameFormat, Exts, ExeFileName;
};
int CheckForbiddenChars(QWidget* owner, const CheckedFields& fields);
// Whether a backup folder (empty: none) can hold second copies beside the save folder and, where
// the folder imported is known, away from it and its card; shows why not.
bool CheckBackupFolder(QWidget* owner, const std::string& saveDir, const std::string& backupDir,
                       const std::string& sourceDir = {});

// The folder chooser: folders only, current preselected when it is an existing folder. Empty
// when the user cancels.
QString BrowseForFolderPath(QWidget* owner, const QString& title, const QString& current);

// The program chooser ("ファイルを開く", executables first, then all files; the file must
// exist). Nothing when the user cancels.
std::optional<QString> BrowseForProgram(QWidget* owner);

// Where the manual is: "./マニュアル/index.htm" under the current folder first, then beside the
// program, then in the installed data folder. Empty when it is nowhere.
QString FindManual();
// Opens the manual; nothing happens when it cannot be found or opened.
void ShowManual();

// The "..." buttons of a dialog: read its fields (so that other edits survive), let the user
// choose, take a confirmed choice into the value, write the fields back.
void ChooseSaveFolder(QWidget* dialog, FieldExchange& fields, std::string& saveDir);
void ChooseBackupFolder(QWidget* dialog, FieldExchange& fields, std::string& backupDir);
void ChooseProgram(QWidget* dialog, FieldExchange& fields, std::string& exeFileName);

// What a dialog does when it is shown: comes to the foreground.
void BringToFrontOnShow(QWidget* dialog);

}  // namespace lumidrop
