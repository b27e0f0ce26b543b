#include "dialogs/database_editor_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "dialogs/artwork.h"
#include "dialogs/dialog_services.h"
#include "metadata/maker_camera_db.h"
#include "metadata/maker_camera_db_update.h"
#include "settings/forbidden_chars.h"
#include "ui_database_editor_dialog.h"

namespace lumidrop {
namespace {

// Whether a sorting name may be saved, as the new-name question decides it.
bool IsAcceptedSortName(const std::string& name) {
  return HasNoForbiddenChars(ForbiddenFileFormatChars, name) && !HasControlChars(name);
}

}  // namespace

DatabaseEditorDialog::DatabaseEditorDialog(std::string path, QWidget* parent)
    : QDialog(parent, Qt::Window),
      ui_(std::make_unique<Ui::DatabaseEditorDialog>()),
      path_(std::move(path)) {
  ui_->setupUi(this);
  setWindowIcon(ProgramIcon());
  ui_->pathLabel->setText(QString::fromStdString(path_));
  connect(ui_->saveButton, &QPushButton::clicked, this, [this] { Save(); });
  connect(ui_->closeButton, &QPushButton::clicked, this, &DatabaseEditorDialog::reject);
  connect(ui_->manualButton, &QPushButton::clicked, this, [] { ShowManual(); });
  // The file is replaced whole when it is written (a new inode): its folder is watched too.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { TakeInFileChanges(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { TakeInFileChanges(); });
}

void DatabaseEditorDialog::WatchFile() {
  const QString file = QString::fromStdString(DbFileTarget(path_));
  const QString folder = QFileInfo(file).absolutePath();
  if (!watcher_.directories().contains(folder))
    watcher_.addPath(folder);
  if (QFileInfo::exists(file) && !watcher_.files().contains(file))
    watcher_.addPath(file);
}

void DatabaseEditorDialog::TakeInFileChanges() {
  WatchFile();
  const auto text = ReadMakerCameraDbText(path_);
  if (!text)
    return;
  MakerCameraDb onDisk;
  ParseMakerCameraDb(*text, onDisk);
  std::string edited = ui_->textField->toPlainText().toStdString();
  if (edited == shownText_) {
    // No edits: the window follows the file (compared as the window would show it: its line
    // ends are the window's own).
    QTextDocument asShown;
    asShown.setPlainText(QString::fromStdString(*text));
    if (asShown.toPlainText().toStdString() != edited) {
      ui_->textField->setPlainText(asShown.toPlainText());
      ui_->textField->document()->setModified(false);
    }
    shownText_ = ui_->textField->toPlainText().toStdString();
    loaded_ = std::move(onDisk);
    return;
  }
  // Edits in hand: what the file gained is added to them; a name the window holds already
  // stays as the user has it.
  MakerCameraDb inWindow;
  ParseMakerCameraDb(edited, inWindow);
  bool added = false;
  for (const bool maker : {true, false}) {
    const auto& table = maker ? onDisk.Makers : onDisk.Cameras;
    const auto& before = maker ? loaded_.Makers : loaded_.Cameras;
    const auto& window = maker ? inWindow.Makers : inWindow.Cameras;
    for (const MakerCameraEntry& entry : table) {
      if (FindSortName(before, entry.ExifName) || FindSortName(window, entry.ExifName))
        continue;
      const std::string with = WithMakerCameraDbEntry(edited, maker, entry);
      InsertAtItsPlace(edited, with);
      edited = with;
      (maker ? arrived_.Makers : arrived_.Cameras).push_back(entry);
      added = true;
    }
  }
  loaded_ = std::move(onDisk);
  if (added)
    ui_->textField->document()->setModified(true);
}

void DatabaseEditorDialog::InsertAtItsPlace(const std::string& before, const std::string& after) {
  // The entry's line is put in where it belongs as an edit of its own: the user's place, their
  // text and their undo history stay as they are (an undo of their last typing is not an undo
  // of the import).
  const QString was = QString::fromStdString(before), will = QString::fromStdString(after);
  qsizetype head = 0;
  while (head < was.size() && head < will.size() && was[head] == will[head]) ++head;
  qsizetype tail = 0;
  while (tail < was.size() - head && tail < will.size() - head &&
         was[was.size() - 1 - tail] == will[will.size() - 1 - tail])
    ++tail;
  QTextCursor cursor(ui_->textField->document());
  const QTextCursor user = ui_->textField->textCursor();
  cursor.beginEditBlock();
  cursor.setPosition(static_cast<int>(head));
  cursor.setPosition(static_cast<int>(was.size() - tail), QTextCursor::KeepAnchor);
  cursor.insertText(will.mid(head, will.size() - tail - head));
  cursor.endEditBlock();
  ui_->textField->setTextCursor(user);
}

DatabaseEditorDialog::~DatabaseEditorDialog() = default;

void DatabaseEditorDialog::Load() {
  const auto text = ReadMakerCameraDbText(path_);
  ui_->textField->setPlainText(
      QString::fromStdString(text ? *text : FormatMakerCameraDb(MakerCameraDb{})));
  ui_->textField->document()->setModified(false);
  loaded_ = MakerCameraDb{};
  arrived_ = MakerCameraDb{};
  if (text)
    ParseMakerCameraDb(*text, loaded_);
  shownText_ = ui_->textField->toPlainText().toStdString();
  WatchFile();
}

bool DatabaseEditorDialog::Save() {
  // What an import added since the window last looked is kept in what is written.
  TakeInFileChanges();
  std::string text = ui_->textField->toPlainText().toStdString();
  MakerCameraDb db;
  ParseMakerCameraDb(text, db);
  // An entry an import added and an undo took out of the window is saved all the same: the
  // window shows what is written.
  for (const bool maker : {true, false}) {
    for (const MakerCameraEntry& entry : maker ? arrived_.Makers : arrived_.Cameras) {
      if (FindSortName(maker ? db.Makers : db.Cameras, entry.ExifName))
        continue;
      const std::string with = WithMakerCameraDbEntry(text, maker, entry);
      InsertAtItsPlace(text, with);
      text = with;
      (maker ? db.Makers : db.Cameras).push_back(entry);
    }
  }
  for (const auto* table : {&db.Makers, &db.Cameras}) {
    for (const MakerCameraEntry& entry : *table) {
      if (!IsAcceptedSortName(entry.SortName)) {
        ShowErrorBox(this, QString::fromStdString(NameFieldMessage()));
        return false;
      }
    }
  }
  if (!WriteMakerCameraDbText(path_, text)) {
    ShowErrorBox(
        this, QCoreApplication::translate("DatabaseEditor", "ファイルを保存できませんでした.\n%1")
                  .arg(QString::fromStdString(path_)));
    return false;
  }
  ui_->textField->document()->setModified(false);
  loaded_ = db;
  arrived_ = MakerCameraDb{};
  shownText_ = ui_->textField->toPlainText().toStdString();
  return true;
}

bool DatabaseEditorDialog::MayClose() {
  if (!ui_->textField->document()->isModified())
    return true;
  QMessageBox box(QMessageBox::Question, windowTitle(),
                  QCoreApplication::translate("DatabaseEditor", "変更を保存しますか？"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  switch (box.exec()) {
    case QMessageBox::Save:
      return Save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

void DatabaseEditorDialog::closeEvent(QCloseEvent* event) {
  if (MayClose())
    event->accept();
  else
    event->ignore();
}

void DatabaseEditorDialog::reject() {
  if (MayClose())
    QDialog::reject();
}

}  // namespace lumidrop
