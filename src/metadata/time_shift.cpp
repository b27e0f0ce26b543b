/*
 * Parses a shift written as hours:minutes, with optional sign and seconds, into signed seconds,
 * and applies such a shift to a picture time. ShiftedTime goes through seconds since the epoch, so
 * carries over days and months need no code here.
 */
#include "metadata/time_shift.h"

#include "metadata/zoned_time.h"

namespace lumidrop {
namespace {

// Hours are at most a few centuries: enough for a clock never set, far from overflow.
constexpr std::int64_t kMaxHours = 10'000'000;

bool TwoDigits(std::string_view text, std::int64_t& value) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '5' || text[1] < '0' || text[1] > '9')
    return false;
  value = (text[0] - '0') * 10 + (text[1] - '0');
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseTimeShift(std::string_view text) {
  int sign = 1;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    sign = text[0] == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  const size_t colon = text.find(':');
  // Hours and a colon are required: "90" and ":30" are refused.
  if (colon == 0 || colon == std::string_view::npos)
    return std::nullopt;
  std::int64_t hours = 0;
  for (char c : text.substr(0, colon)) {
    // Tested before each multiplication, so hours never passes 100,000,009; the check after the
    // loop catches the last digit.
    if (c < '0' || c > '9' || hours > kMaxHours)
      return std::nullopt;
    hours = hours * 10 + (c - '0');
  }
  std::string_view rest = text.substr(colon + 1);
  std::int64_t minutes = 0, seconds = 0;
  const size_t second = rest.find(':');
  if (!TwoDigits(rest.substr(0, second), minutes))
    return std::nullopt;
  if (second != std::string_view::npos && !TwoDigits(rest.substr(second + 1), seconds))
    return std::nullopt;
  if (hours > kMaxHours)
    return std::nullopt;
  // The sign stands apart from the hours, so "-0:30" gives -1800.
  return sign * (hours * 3600 + minutes * 60 + seconds);
}

PictureTime ShiftedTime(const PictureTime& time, std::int64_t seconds) {
  return TimeFromSeconds(SecondsSinceEpoch(time) + seconds);
}

}  // namespace lumidrop
