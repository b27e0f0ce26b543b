/*
 * Takes a sorting name from the user, starting from a proposal, and gives it back in SortName. The
 * public strings are copied into the form at the first show, so they must be set before it. OK
 * leads to accept, which stores the text and closes the dialog if IsStorableSortName agrees;
 * otherwise a message appears and the dialog stays open.
 */
#include "dialogs/new_sorting_name_dialog.h"

#include "dialogs/dialog_services.h"
#include "metadata/sorting_name_resolution.h"
#include "settings/forbidden_chars.h"
#include "ui_new_sorting_name_dialog.h"

namespace lumidrop {

NewSortingNameDialog::NewSortingNameDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::NewSortingNameDialog>()) {
  ui_->setupUi(this);
  connect(ui_->okButton, &QPushButton::clicked, this, &NewSortingNameDialog::accept);
  connect(ui_->manualButton, &QPushButton::clicked, this, [] { ShowManual(); });
}

// Defined here, where the form's type is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
NewSortingNameDialog::~NewSortingNameDialog() = default;

void NewSortingNameDialog::showEvent(QShowEvent* event) {
  if (!filled_) {
    filled_ = true;
    ui_->sortName->setText(QString::fromStdString(SortName));
    ui_->filePath->setText(QString::fromStdString(FilePath));
    ui_->exifName->setText(QString::fromStdString(ExifName));
    ui_->sortLabel->setText(QString::fromStdString(SortLabel));
    ui_->exifLabel->setText(QString::fromStdString(ExifLabel));
    setWindowTitle(QString::fromStdString(Caption));
    ui_->sortName->selectAll();
    ui_->sortName->setFocus();
  }
  QDialog::showEvent(event);
  BringToFrontOnShow(this);
}

void NewSortingNameDialog::accept() {
  const std::string answer = ui_->sortName->text().toStdString();
  if (!IsStorableSortName(answer)) {
    // The refused text is not taken: closing the dialog afterwards keeps the proposal.
    ShowErrorBox(this, QString::fromStdString(NameFieldMessage()));
    return;
  }
  SortName = answer;
  QDialog::accept();
}

}  // namespace lumidrop
