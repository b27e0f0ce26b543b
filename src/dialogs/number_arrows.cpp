/*
 * Adds two clickable arrow icons to a line edit, each wired to Step, which rewrites the field's
 * text as a number one higher or lower.
 */
#include "dialogs/number_arrows.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>

#include "dialogs/dialog_services.h"

namespace lumidrop {
namespace {
void Step(QLineEdit* field, int delta) {
  // Text without a number counts as 0: with "abc" in the field, up writes 1, while down returns
  // early and leaves "abc" standing.
  const unsigned value = ParseNumberField(field->text()).value_or(0);
  if (delta < 0 && value == 0)
    return;
  field->setText(QString::number(delta < 0 ? value - 1 : value + 1));
}
}  // namespace

void AttachNumberArrows(QLineEdit* field) {
  QStyle* style = field->style();
  QAction* up =
      field->addAction(style->standardIcon(QStyle::SP_ArrowUp), QLineEdit::TrailingPosition);
  QAction* down =
      field->addAction(style->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  up->setObjectName(QStringLiteral("up"));
  down->setObjectName(QStringLiteral("down"));
  QObject::connect(up, &QAction::triggered, field, [field] { Step(field, +1); });
  QObject::connect(down, &QAction::triggered, field, [field] { Step(field, -1); });
}

}  // namespace lumidrop
