#include "dialogs/database_editor_dialog.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QMessageBox>

#include "dialogs/artwork.h"
#include "dialogs/dialog_services.h"
#include "metadata/maker_camera_db.h"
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
}

DatabaseEditorDialog::~DatabaseEditorDialog() = default;

void DatabaseEditorDialog::Load() {
  const auto text = ReadMakerCameraDbText(path_);
  ui_->textField->setPlainText(
      QString::fromStdString(text ? *text : FormatMakerCameraDb(MakerCameraDb{})));
  ui_->textField->document()->setModified(false);
}

bool DatabaseEditorDialog::Save() {
  const std::string text = ui_->textField->toPlainText().toStdString();
  MakerCameraDb db;
  ParseMakerCameraDb(text, db);
  for (const auto* table : {&db.Makers, &db.Cameras}) {
    for (const MakerCameraEntry& entry : *table) {
      if (!IsAcceptedSortName(entry.SortName)) {
        ShowErrorBox(this, QString::fromUtf8(kNameFieldMessage));
        return false;
      }
    }
  }
  if (!WriteMakerCameraDbText(path_, text)) {
    ShowErrorBox(
        this, QStringLiteral("ファイルを保存できませんでした.\n") + QString::fromStdString(path_));
    return false;
  }
  ui_->textField->document()->setModified(false);
  return true;
}

bool DatabaseEditorDialog::MayClose() {
  if (!ui_->textField->document()->isModified())
    return true;
  QMessageBox box(QMessageBox::Question, windowTitle(), QStringLiteral("変更を保存しますか？"),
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
