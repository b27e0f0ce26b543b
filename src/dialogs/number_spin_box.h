#pragma once

#include <QSpinBox>
#include <QString>
#include <optional>

namespace lumidrop {

// A number field's text read as the dialogs read it: leading blanks, an optional plus sign and
// the digits that follow (at most the first 63 characters looked at), modulo 2^32. Nothing when
// no digit comes first.
std::optional<unsigned> ParseNumberField(const QString& text);

// A number field of the dialogs: a spin box from 0 to 2147483647 whose arrows, Up and Down,
// Page Up and Page Down and the mouse wheel step the number. What is typed stays as typed until
// the dialog reads it, so that a text without a number gets the dialogs' own message
// ("正の整数を入力してください。") and is never silently replaced by the old number.
class NumberSpinBox : public QSpinBox {
  Q_OBJECT

 public:
  explicit NumberSpinBox(QWidget* parent = nullptr);

  // The text as typed, and a text put in as it is (a stored value beyond the range included).
  QString Text() const;
  void SetText(const QString& text);
  // Selects the whole text and takes the focus (after a refused read).
  void FocusAndSelectAll();

 protected:
  QValidator::State validate(QString& text, int& position) const override;
  int valueFromText(const QString& text) const override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Whether the typed text reads as a number within the range.
  bool HoldsNumber() const;
};

}  // namespace lumidrop
