/*
 * Collects a date text and a time text from the datasets of an IPTC block, rewrites them in the
 * colon-separated EXIF style and leaves the parsing to ParseZonedTime. A bad date gives nothing,
 * while a bad time only falls back to midnight.
 */
#include "metadata/iptc_dates.h"

#include <string>

#include "formats/iptc_records.h"
#include "metadata/capture_facts.h"

namespace lumidrop {
namespace {

constexpr std::uint8_t kApplicationRecord = 2;
constexpr std::uint8_t kDateCreated = 55;
constexpr std::uint8_t kTimeCreated = 60;
constexpr size_t kMaxValue = 32;

bool AllDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<ZonedTime> IptcCaptureTime(const ByteReader& block) {
  std::string day, time;
  ForEachIptcDataset(block, [&](const IptcDataset& dataset) {
    if (dataset.record != kApplicationRecord || dataset.size > kMaxValue)
      return false;
    std::string* into = dataset.dataset == kDateCreated   ? &day
                        : dataset.dataset == kTimeCreated ? &time
                                                          : nullptr;
    // The first non-empty value wins; an empty one leaves room for a later dataset of the same
    // number.
    if (into && into->empty())
      *into = block.Text(dataset.value, static_cast<size_t>(dataset.size), kMaxValue);
    return !day.empty() && !time.empty();
  });
  // The fixed cuts below rely on exactly eight digits.
  if (day.size() != 8 || !AllDigits(day))
    return std::nullopt;
  // "HHMMSS" and an offset "+HHMM", both optional beyond the day.
  const bool timeOfDay = time.size() >= 6 && AllDigits(time.substr(0, 6));
  // "20240131" with "142530+0900" becomes "2024:01:31 14:25:30+0900".
  std::string text =
      day.substr(0, 4) + ":" + day.substr(4, 2) + ":" + day.substr(6, 2) + " " +
      (timeOfDay ? time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2)
                 : std::string("00:00:00"));
  // Eleven characters are six digits, a sign and four digits; otherwise the offset is dropped and
  // the time of day kept.
  if (timeOfDay && time.size() == 11 && (time[6] == '+' || time[6] == '-') &&
      AllDigits(time.substr(7)))
    text += time.substr(6);
  return ParseZonedTime(text);
}

}  // namespace lumidrop
