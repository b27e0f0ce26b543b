#include "dialogs/number_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <climits>

namespace lumidrop {

std::optional<unsigned> ParseNumberField(const QString& text) {
  const QString head = text.left(63);
  qsizetype i = 0;
  while (i < head.size() && (head[i] == u' ' || head[i] == u'\t')) ++i;
  if (i < head.size() && head[i] == u'+')
    ++i;
  if (i >= head.size() || head[i] < u'0' || head[i] > u'9')
    return std::nullopt;
  unsigned value = 0;
  for (; i < head.size() && head[i] >= u'0' && head[i] <= u'9'; ++i)
    value = value * 10u + static_cast<unsigned>(head[i].unicode() - u'0');
  return value;
}

NumberSpinBox::NumberSpinBox(QWidget* parent) : QSpinBox(parent) {
  setRange(0, INT_MAX);
  setAccelerated(true);
}

QString NumberSpinBox::Text() const {
  return lineEdit()->text();
}

void NumberSpinBox::SetText(const QString& text) {
  lineEdit()->setText(text);
}

void NumberSpinBox::FocusAndSelectAll() {
  setFocus();
  lineEdit()->selectAll();
}

QValidator::State NumberSpinBox::validate(QString&, int&) const {
  // Anything may be typed: the dialog checks the text when it reads the field.
  return QValidator::Acceptable;
}

int NumberSpinBox::valueFromText(const QString& text) const {
  const auto number = ParseNumberField(text);
  return number && *number <= static_cast<unsigned>(INT_MAX) ? static_cast<int>(*number) : value();
}

bool NumberSpinBox::HoldsNumber() const {
  const auto number = ParseNumberField(Text());
  return number && *number <= static_cast<unsigned>(INT_MAX);
}

void NumberSpinBox::focusOutEvent(QFocusEvent* event) {
  // Leaving a field without a number keeps its text for the dialog's message.
  if (HoldsNumber())
    QSpinBox::focusOutEvent(event);
  else
    QWidget::focusOutEvent(event);
}

void NumberSpinBox::showEvent(QShowEvent* event) {
  // Shown again (its page brought back), the spin box would write its number over the text.
  const QString typed = Text();
  const bool keep = !HoldsNumber();
  QSpinBox::showEvent(event);
  if (keep)
    SetText(typed);
}

void NumberSpinBox::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !HoldsNumber()) {
    event->ignore();  // to the dialog, whose read then shows the message
    return;
  }
  QSpinBox::keyPressEvent(event);
}

}  // namespace lumidrop
