#pragma once

#include <QString>

namespace lumidrop::testing {

// Whether text holds kana, a CJK ideograph, Japanese punctuation or a full-width form: what a
// Japanese text has and an English one never does.
inline bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff) ||
        (u >= 0xff00 && u <= 0xffef))
      return true;
  }
  return false;
}

}  // namespace lumidrop::testing
