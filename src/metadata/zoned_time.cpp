/*
 * Reads written dates with an optional zone, and converts between calendar fields and seconds
 * since 1970 by integer arithmetic alone. ParseZonedTime splits the text into a 19-character time,
 * a fraction it drops, and a zone that it hands to ParseUtcOffset. SecondsSinceEpoch and
 * TimeFromSeconds are inverse steps that know nothing of zones; LocalTimeAt applies an offset by
 * moving the seconds before converting.
 */
#include "metadata/zoned_time.h"

#include <cstdlib>

#include "metadata/capture_facts.h"

namespace lumidrop {
namespace {

// Reads exactly count digits; on a false return value may hold a partial number and must not be
// used.
bool Digits(std::string_view text, size_t at, size_t count, unsigned& value) {
  if (text.size() < at + count)
    return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to a civil date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, which puts a leap day at the end of the counted
  // year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first to land in the right
  // 400-year era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<int> ParseUtcOffset(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty() || (text[0] != '+' && text[0] != '-'))
    return std::nullopt;
  unsigned hours = 0, minutes = 0;
  if (!Digits(text, 1, 2, hours))
    return std::nullopt;
  size_t at = 3;
  if (at < text.size() && text[at] == ':')
    ++at;
  if (at < text.size()) {
    // The two minute digits must end the text: "+0930" gives 9 and 30, so 570, while "+09300" is
    // refused.
    if (!Digits(text, at, 2, minutes) || at + 2 != text.size())
      return std::nullopt;
  } else if (at != 3) {
    return std::nullopt;  // "+09:" with nothing after
  }
  // The last test caps the sum, so "+15:00" (900) passes and "+15:01" does not.
  if (hours > 15 || minutes > 59 || hours * 60 + minutes > 15 * 60)
    return std::nullopt;
  const int offset = static_cast<int>(hours * 60 + minutes);
  return text[0] == '-' ? -offset : offset;
}

std::optional<ZonedTime> ParseZonedTime(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.size() < 19 || (text[10] != 'T' && text[10] != ' '))
    return std::nullopt;
  const auto time = ParseExifStyleTime(text.substr(0, 19));
  if (!time)
    return std::nullopt;
  ZonedTime zoned{*time, std::nullopt, false};
  std::string_view rest = text.substr(19);
  if (!rest.empty() && rest[0] == '.') {
    size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    rest.remove_prefix(digits);
  }
  if (rest.empty())
    return zoned;
  if (rest == "Z" || rest == "z") {
    zoned.utc = true;
    return zoned;
  }
  // Whatever is left must be an offset in full; trailing text makes the whole time invalid rather
  // than zoneless.
  zoned.offsetMinutes = ParseUtcOffset(rest);
  if (!zoned.offsetMinutes)
    return std::nullopt;
  return zoned;
}

std::int64_t SecondsSinceEpoch(const PictureTime& time) {
  return DaysFromCivil(time.Year, time.Month, time.Day) * 86400 +
         static_cast<std::int64_t>(time.Hour) * 3600 + time.Minute * 60 + time.Second;
}

PictureTime TimeFromSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // The remainder takes the sign of the seconds, so -1 becomes day -1 with 86399 left: 1969-12-31
  // 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // next calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2);
  return PictureTime{static_cast<unsigned>(year),
                     month,
                     day,
                     static_cast<unsigned>(rest / 3600),
                     static_cast<unsigned>(rest / 60 % 60),
                     static_cast<unsigned>(rest % 60)};
}

PictureTime LocalTimeAt(std::int64_t utcSeconds, int offsetMinutes) {
  return TimeFromSeconds(utcSeconds + static_cast<std::int64_t>(offsetMinutes) * 60);
}

}  // namespace lumidrop
