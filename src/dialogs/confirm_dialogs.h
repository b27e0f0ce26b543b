#pragma once

#include <cstdint>
#include <optional>

#include <QDialog>
#include <memory>
#include <string>

#include "dialogs/choose_files_window.h"
#include "dialogs/dialog_services.h"
#include "engine/choose/card_catalogue.h"
#include "engine/run/shot_choice.h"
#include "settings/app_settings.h"

namespace Ui {
class SimpleConfirmDialog;
class ExtendedConfirmDialog;
}  // namespace Ui

namespace lumidrop {

// The texts the caller puts into a confirmation dialog.
std::string ConfirmCountText(int count);  // "転送対象のファイルが 3 あります."
std::string DetectedCardHeadline(const std::string& volume);
std::string DetectedCardCaption();
std::string ImportCaption();
std::string ImportHeadline();
std::string TimeShiftMessage();

// Shared behaviour of both confirmation windows: topmost, centred, the caller's caption as title
// when shown, to the foreground; "転送開始" gives 1, "キャンセル", Escape and the close box 2.
class ConfirmDialogBase : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  std::string Caption;
  std::string HeadlineText;
  std::string CountText;

  // Where the files may be chosen before the transfer ("選択..."); empty: nothing to choose
  // from (a camera not read yet), and the button is hidden.
  std::string ChooseFrom;
  // Where ChooseFrom is no folder (a camera): what the chooser shows of it.
  std::optional<ChooserSource> ChooseSource;
  // After 1: the files chosen in the chooser, when the transfer was started from there.
  std::optional<ChosenFiles> Chosen;

  static constexpr int kStart = 1;
  static constexpr int kCancel = 2;
  void reject() override { done(kCancel); }

 protected:
  void showEvent(QShowEvent* event) override;
  virtual void WriteFields() = 0;
  // Opens the chooser over ChooseFrom with the transfer's rules; when the user starts the
  // transfer there, the choice is kept and the dialog closes with 1.
  void ChooseFiles(const CatalogueRules& rules);

 private:
  bool filled_ = false;
};

class SimpleConfirmDialog : public ConfirmDialogBase {
  Q_OBJECT
 public:
  explicit SimpleConfirmDialog(QWidget* parent = nullptr);
  ~SimpleConfirmDialog() override;

  // The rules the chooser follows (the stored settings').
  CatalogueRules ChooseRules;

 protected:
  void WriteFields() override;

 private:
  std::unique_ptr<Ui::SimpleConfirmDialog> ui_;
};

// The extended window: every transfer setting editable for this one transfer. Settings holds
// the values in and, after 1, out; its watching and splash fields are not shown.
class ExtendedConfirmDialog : public ConfirmDialogBase {
  Q_OBJECT
 public:
  explicit ExtendedConfirmDialog(QWidget* parent = nullptr);
  ~ExtendedConfirmDialog() override;

  AppSettings Settings;
  // The folder imported (empty for a camera): a backup folder on it or its card is refused.
  std::string SourceDir;
  // The camera clock put right for this transfer only (never stored): seconds to add to every
  // time that names a file; 0 when the fields are left empty.
  std::int64_t TimeShiftSeconds = 0;

  void accept() override;

 protected:
  void WriteFields() override;

 private:
  std::optional<std::int64_t> ReadTimeShift() const;
  // Reads and checks every field as "転送開始" does; false (a message shown, the caller's values
  // untouched) when one is refused.
  bool ReadCheckedFields();
  void ChooseFilesWithFields();
  std::unique_ptr<Ui::ExtendedConfirmDialog> ui_;
  FieldExchange exchange_;
};

}  // namespace lumidrop
