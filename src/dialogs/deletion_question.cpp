/*
 * Asks, in a topmost warning box without a parent window, whether the source image files may be
 * deleted, and blocks until the user answers. Anything but Yes counts as no.
 */
#include "dialogs/deletion_question.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace lumidrop {

bool AskDeletion() {
  QMessageBox box(QMessageBox::Warning,
                  QCoreApplication::translate("TransferSequence", "画像ファイルの削除"),
                  QCoreApplication::translate(
                      "TransferSequence", "転送元の画像ファイルを削除します. \nよろしいですか？"),
                  QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace lumidrop
