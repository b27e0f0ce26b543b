/*
 * The log is gathered as one string through AppendLog before the window opens, and the first show
 * turns it into the text of the field. That show also centres the window on its screen, and every
 * show ends by bringing the window to the front.
 */
#include "dialogs/transfer_result_dialog.h"

#include <QScreen>
#include <QScrollBar>

#include "dialogs/artwork.h"
#include "dialogs/dialog_services.h"
#include "ui_transfer_result_dialog.h"

namespace lumidrop {

TransferResultDialog::TransferResultDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TransferResultDialog>()) {
  ui_->setupUi(this);
  ui_->icon->setPixmap(ProgramIcon().pixmap(32, 32));
  connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

TransferResultDialog::~TransferResultDialog() = default;

void TransferResultDialog::AppendLog(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) LogText += line + "\r\n";
}

void TransferResultDialog::showEvent(QShowEvent* event) {
  // Filling happens on the first show only: lines appended later do not reach the field, and a
  // window hidden and shown again keeps its text and position.
  if (!filled_) {
    filled_ = true;
    QString text = QString::fromStdString(LogText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
      text.chop(1);  // the field shows lines, not a last empty one
    ui_->logField->setPlainText(text);
    ui_->logField->verticalScrollBar()->setValue(0);
    if (const QScreen* screen = this->screen())
      move(screen->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
  BringToFrontOnShow(this);
}

}  // namespace lumidrop
