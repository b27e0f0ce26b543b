/*
 * Asks the user before a transfer, in a short dialog or in one with editable settings, and
 * supplies the texts for them. The first show copies the public fields into the widgets through
 * the subclass's WriteFields. Both dialogs end with kStart when the transfer is to begin; the file
 * chooser ends them the same way and leaves the picked files in Chosen. The extended dialog reads
 * its widgets into Settings, and puts the former values back when a check fails or the chooser is
 * left without a start.
 */
#include "dialogs/confirm_dialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>

#include "dialogs/artwork.h"
#include "dialogs/choose_files_window.h"
#include "dialogs/group_box_keys.h"
#include "dialogs/number_spin_box.h"
#include "ui_extended_confirm_dialog.h"
#include "ui_simple_confirm_dialog.h"

namespace lumidrop {
namespace {
constexpr Qt::WindowFlags kConfirmFlags =
    Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint;
}

std::string ConfirmCountText(int count) {
  return QCoreApplication::translate("Confirm", "転送対象のファイルが %1 あります.")
      .arg(count)
      .toStdString();
}

std::string DetectedCardHeadline(const std::string& volume) {
  return QCoreApplication::translate(
             "Confirm", "%1ドライブにデジタルカメラ（リムーバブルディスク）を検出しました.")
      .arg(QString::fromStdString(volume))
      .toStdString();
}

std::string DetectedCardCaption() {
  return QCoreApplication::translate("Confirm", "デジタルカメラ（リムーバブルディスク）の検出")
      .toStdString();
}

std::string ImportCaption() {
  return QCoreApplication::translate("Confirm", "任意フォルダからの取り込み").toStdString();
}

std::string ImportHeadline() {
  return QCoreApplication::translate("Confirm", "任意のフォルダから画像ファイルを取り込みます.")
      .toStdString();
}

std::string TimeShiftMessage() {
  return QCoreApplication::translate(
             "Confirm", "撮影日時の補正の分と秒には 0 から 59 までの数を入力してください。")
      .toStdString();
}

// ChooseSource, when set, takes precedence over the folder in ChooseFrom. A cancelled chooser
// leaves this dialog open and Chosen as it was.
void ConfirmDialogBase::ChooseFiles(const CatalogueRules& rules) {
  std::unique_ptr<ChooseFilesWindow> chooser =
      ChooseSource ? std::make_unique<ChooseFilesWindow>(*ChooseSource, rules, this)
                   : std::make_unique<ChooseFilesWindow>(ChooseFrom, rules, this);
  if (chooser->exec() != QDialog::Accepted)
    return;
  // The paths are taken out while the chooser still lives, since they are gathered from its model
  // and selection.
  Chosen = chooser->Chosen();
  chooser.reset();  // its tiles are no longer asked of the source before the transfer reads it
  // Calling done directly passes by ExtendedConfirmDialog::accept, whose check of the fields was
  // already made before the chooser opened.
  done(kStart);
}

void ConfirmDialogBase::showEvent(QShowEvent* event) {
  // Filled on the first show alone: a dialog hidden and shown again keeps what the user typed and
  // where it was moved.
  if (!filled_) {
    filled_ = true;
    WriteFields();
    // The size depends on the texts and on whether the choose button is visible, and the centring
    // below depends on the size, so the three steps keep this order. A dialog of 400 x 200 is
    // moved left by 199 and up by 99 from the screen's centre.
    adjustSize();
    if (const QScreen* screen = this->screen())
      move(screen->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
  setWindowTitle(QString::fromStdString(Caption));
  BringToFrontOnShow(this);
}

SimpleConfirmDialog::SimpleConfirmDialog(QWidget* parent)
    : ConfirmDialogBase(parent, kConfirmFlags), ui_(std::make_unique<Ui::SimpleConfirmDialog>()) {
  ui_->setupUi(this);
  ui_->icon->setPixmap(ProgramIcon().pixmap(32, 32));
  connect(ui_->startButton, &QPushButton::clicked, this, [this] { done(kStart); });
  connect(ui_->cancelButton, &QPushButton::clicked, this, &ConfirmDialogBase::reject);
  connect(ui_->manualButton, &QPushButton::clicked, this, [] { ShowManual(); });
  connect(ui_->chooseButton, &QPushButton::clicked, this, [this] { ChooseFiles(ChooseRules); });
}

SimpleConfirmDialog::~SimpleConfirmDialog() = default;

void SimpleConfirmDialog::WriteFields() {
  ui_->headline->setText(QString::fromStdString(HeadlineText));
  ui_->countLine->setText(QString::fromStdString(CountText));
  // Only ChooseFrom decides this, so a dialog with ChooseSource set needs a non-empty ChooseFrom
  // too, or the button stays hidden.
  ui_->chooseButton->setVisible(!ChooseFrom.empty());
}

ExtendedConfirmDialog::ExtendedConfirmDialog(QWidget* parent)
    : ConfirmDialogBase(parent, kConfirmFlags), ui_(std::make_unique<Ui::ExtendedConfirmDialog>()) {
  ui_->setupUi(this);
  ui_->icon->setPixmap(ProgramIcon().pixmap(32, 32));
  LetEnterPassGroupBoxes(this);
  // These pairs are what exchange_.Write shows from Settings and exchange_.Read takes back into
  // it; a setting without a pair would be neither shown nor changed.
  exchange_.Text(ui_->saveDir, Settings.SaveDir);
  exchange_.Text(ui_->backupDir, Settings.BackupDir);
  exchange_.Check(ui_->dirTransfer, Settings.DirTransfer);
  exchange_.Text(ui_->dirFormat, Settings.DirFormat);
  exchange_.Check(ui_->changeFilename, Settings.ChangeFilename);
  exchange_.Text(ui_->filenameFormat, Settings.FilenameFormat);
  exchange_.Text(ui_->exts, Settings.Exts);
  exchange_.Choice(ui_->overWrite, Settings.OverWrite);
  exchange_.Number(ui_->figure, Settings.Figure);
  exchange_.Number(ui_->minFileSize, Settings.MinFileSize);
  exchange_.Choice(ui_->fileDelete, Settings.FileDelete);
  exchange_.Choice(ui_->finalize, Settings.Finalize);
  exchange_.Text(ui_->exeFileName, Settings.ExeFileName);
  exchange_.Check(ui_->showResult, Settings.ShowResult);
  exchange_.Check(ui_->newOnly, Settings.NewOnly);
  exchange_.Check(ui_->autoRotate, Settings.AutoRotate);
  // Digits alone, or nothing: the sign has a field of its own.
  for (QLineEdit* field : {ui_->timeShiftHours, ui_->timeShiftMinutes, ui_->timeShiftSeconds})
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
  // Seven digits of hours keep the sum far within 64 bits: 9,999,999 hours, 59 minutes and 59
  // seconds are 35,999,999,999 seconds, which 32 bits could not hold.
  ui_->timeShiftHours->setMaxLength(7);
  ui_->timeShiftMinutes->setMaxLength(2);
  ui_->timeShiftSeconds->setMaxLength(2);
  connect(ui_->startButton, &QPushButton::clicked, this, &ExtendedConfirmDialog::accept);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &ConfirmDialogBase::reject);
  connect(ui_->manualButton, &QPushButton::clicked, this, [] { ShowManual(); });
  connect(ui_->chooseButton, &QPushButton::clicked, this,
          &ExtendedConfirmDialog::ChooseFilesWithFields);
  connect(ui_->browseSaveDir, &QPushButton::clicked, this,
          [this] { ChooseSaveFolder(this, exchange_, Settings.SaveDir); });
  connect(ui_->browseBackupDir, &QPushButton::clicked, this,
          [this] { ChooseBackupFolder(this, exchange_, Settings.BackupDir); });
  connect(ui_->browseProgram, &QPushButton::clicked, this,
          [this] { ChooseProgram(this, exchange_, Settings.ExeFileName); });
}

ExtendedConfirmDialog::~ExtendedConfirmDialog() = default;

void ExtendedConfirmDialog::WriteFields() {
  ui_->headline->setText(QString::fromStdString(HeadlineText));
  ui_->countLine->setText(QString::fromStdString(CountText));
  ui_->chooseButton->setVisible(!ChooseFrom.empty());
  exchange_.Write();
}

// An empty field reads as 0. With the sign at index 1, 1 hour, 30 minutes and 15 seconds give
// -5415; 60 minutes give nothing, which is not the same as a shift of 0.
std::optional<std::int64_t> ExtendedConfirmDialog::ReadTimeShift() const {
  const auto number = [](const QLineEdit* field) { return field->text().toLongLong(); };
  const std::int64_t hours = number(ui_->timeShiftHours);
  const std::int64_t minutes = number(ui_->timeShiftMinutes);
  const std::int64_t seconds = number(ui_->timeShiftSeconds);
  if (minutes > 59 || seconds > 59)
    return std::nullopt;
  const std::int64_t shift = hours * 3600 + minutes * 60 + seconds;
  return ui_->timeShiftSign->currentIndex() == 1 ? -shift : shift;
}

bool ExtendedConfirmDialog::ReadCheckedFields() {
  // The caller's values stay untouched unless the transfer is started with clean fields.
  const AppSettings before = Settings;
  // Read writes into Settings before the checks look at it, so each way out with false has to put
  // the former values back.
  if (!exchange_.Read(this)) {
    Settings = before;
    return false;
  }
  const CheckedFields fields{Settings.SaveDir, Settings.DirFormat, Settings.FilenameFormat,
                             Settings.Exts, Settings.ExeFileName};
  // The backup folder is checked only when no field holds a forbidden character, so the user is
  // not told of both at once.
  if (CheckForbiddenChars(this, fields) != 0 ||
      !CheckBackupFolder(this, Settings.SaveDir, Settings.BackupDir, SourceDir)) {
    Settings = before;
    return false;
  }
  const auto shift = ReadTimeShift();
  if (!shift) {
    Settings = before;
    ShowErrorBox(this, QString::fromStdString(TimeShiftMessage()));
    ui_->timeShiftMinutes->setFocus();
    return false;
  }
  // Written only after every check has passed, which is why the failing paths above have no shift
  // to restore.
  TimeShiftSeconds = *shift;
  return true;
}

// A failed check leaves the dialog open, with the typed text still in the fields to be corrected.
void ExtendedConfirmDialog::accept() {
  if (ReadCheckedFields())
    done(kStart);
}

void ExtendedConfirmDialog::ChooseFilesWithFields() {
  // The chooser shows what the transfer would take with the settings as they stand now.
  const AppSettings before = Settings;
  const std::int64_t shiftBefore = TimeShiftSeconds;
  // On failure Settings is restored already, and the shift was not touched.
  if (!ReadCheckedFields())
    return;
  CatalogueRules rules;
  rules.exts = Settings.Exts;
  rules.minFileSize = Settings.MinFileSize;
  rules.saveDir = Settings.SaveDir;
  rules.timeShiftSeconds = TimeShiftSeconds;
  ChooseFiles(rules);
  // The dialog's result tells how the chooser ended: an accepted one has called done(kStart), a
  // cancelled one has not. After a cancel both values must go back, since the successful check
  // overwrote both.
  if (result() != kStart) {
    // Back in this window: the fields keep what was typed, the caller's values what they were.
    Settings = before;
    TimeShiftSeconds = shiftBefore;
  }
}

}  // namespace lumidrop
