#include "metadata/name_template.h"

#include <tuple>

#include "metadata/text_encoding.h"

namespace lumidrop {
namespace {

// One decimal digit of a number; values beyond the printed width keep only their last digit,
// so a template never yields anything but digits where a number stands.
char Digit(unsigned value) {
  return static_cast<char>('0' + value % 10);
}

void AppendTwoDigits(std::string& out, unsigned value) {
  out += Digit(value / 10);
  out += Digit(value);
}

struct Era {
  const char* name;
  const char* letter;
  unsigned year;
};

// Reiwa began on 1 May 2019; Heisei on 1 January 1989 as far as picture names go.
Era EraOf(const PictureTime& time) {
  if (std::tie(time.Year, time.Month, time.Day) >= std::make_tuple(2019u, 5u, 1u))
    return {"令和", "R", time.Year - 2018u};
  if (time.Year >= 1989)
    return {"平成", "H", time.Year - 1988u};
  return {"昭和", "S", time.Year - 1925u};  // unsigned: years before 1925 wrap
}

void AppendDateCode(std::string& out, char code, const PictureTime& time) {
  switch (code) {
    case 'Y':
      out += Digit(time.Year / 1000);
      out += Digit((time.Year % 1000) / 100);
      AppendTwoDigits(out, time.Year % 100);
      break;
    case 'y':
      AppendTwoDigits(out, time.Year % 100);
      break;
    case 'M':
      AppendTwoDigits(out, time.Month);
      break;
    case 'D':
      AppendTwoDigits(out, time.Day);
      break;
    case 'h':
      AppendTwoDigits(out, time.Hour);
      break;
    case 'm':
      AppendTwoDigits(out, time.Minute);
      break;
    case 's':
      AppendTwoDigits(out, time.Second);
      break;
    case 'G':
      out += EraOf(time).name;
      break;
    case 'g':
      out += EraOf(time).letter;
      break;
    case 'e':
      AppendTwoDigits(out, EraOf(time).year % 100);
      break;
    case '@':
      out += '@';
      break;
    default:
      break;
  }
}

void AppendNameCode(std::string& out, char code, std::string_view maker, std::string_view camera) {
  switch (code) {
    case 'M':
      out += maker;
      break;
    case 'C':
      out += camera;
      break;
    case '%':
      out += '%';
      break;
    default:
      break;
  }
}

}  // namespace

std::string ExpandNameTemplate(std::string_view nameTemplate, const PictureTime& time,
                               std::string_view maker, std::string_view camera) {
  std::string out;
  size_t i = 0;
  while (i < nameTemplate.size()) {
    const char mark = nameTemplate[i];
    if (mark != '@' && mark != '%') {
      // Copy the whole character, so a code is never taken from inside a multi-byte one.
      const size_t length = Utf8CharLength(static_cast<unsigned char>(mark));
      out += nameTemplate.substr(i, length);
      i += length;
      continue;
    }
    if (i + 1 >= nameTemplate.size())
      break;
    const unsigned char code = static_cast<unsigned char>(nameTemplate[i + 1]);
    if (mark == '@')
      AppendDateCode(out, static_cast<char>(code), time);
    else
      AppendNameCode(out, static_cast<char>(code), maker, camera);
    // A multi-byte character after the mark is no code and vanishes whole with it.
    i += 1 + Utf8CharLength(code);
  }
  return out;
}

}  // namespace lumidrop
