/*
 * Lets the user confirm or change a proposed sorting name. The public strings must be set before
 * the first show, since showEvent copies them into the form then and not again. OK runs accept,
 * which checks the text and puts it into SortName, where the caller finds it; closing the dialog
 * without OK leaves SortName as it was.
 */
#include "dialogs/new_data_dlg.h"

#include "dialogs/dialog_services.h"
#include "settings/forbidden_chars.h"
#include "ui_new_data_dlg.h"

namespace lumidrop {

CNewDataDlg::CNewDataDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::NewDataDlg>()) {
  ui_->setupUi(this);
  connect(ui_->okButton, &QPushButton::clicked, this, &CNewDataDlg::accept);
  connect(ui_->manualButton, &QPushButton::clicked, this, [] { ShowManual(); });
}

CNewDataDlg::~CNewDataDlg() = default;

void CNewDataDlg::showEvent(QShowEvent* event) {
  // Filled once, so that hiding and showing the dialog again keeps what was typed.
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

void CNewDataDlg::accept() {
  const std::string answer = ui_->sortName->text().toStdString();
  if (!HasNoForbiddenChars(ForbiddenFileFormatChars, answer) || HasControlChars(answer)) {
    // The refused text is not taken: closing the dialog afterwards keeps the proposal.
    ShowErrorBox(this, QString::fromUtf8(kNameFieldMessage));
    return;
  }
  SortName = answer;
  QDialog::accept();
}

}  // namespace lumidrop
