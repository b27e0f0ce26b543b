/*
 * Log lines collect in a single string until the window is first shown, when they are put into the
 * text field and the window is centred on its screen. Each show, first or later, finishes by
 * asking for the window to come to the front.
 */
#include "dialogs/transfer_result_dlg.h"

#include <QScreen>
#include <QScrollBar>

#include "dialogs/artwork.h"
#include "dialogs/dialog_services.h"
#include "ui_transfer_result_dlg.h"

namespace lumidrop {

CTransferResultDlg::CTransferResultDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TransferResultDlg>()) {
  ui_->setupUi(this);
  ui_->icon->setPixmap(ProgramIcon().pixmap(32, 32));
  connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CTransferResultDlg::~CTransferResultDlg() = default;

void CTransferResultDlg::AppendLog(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) LogText += line + "\r\n";
}

void CTransferResultDlg::showEvent(QShowEvent* event) {
  // The flag makes this a one-time step, so AppendLog has to be called before the first show for
  // its lines to be seen, and showing the window again does not move it.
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
