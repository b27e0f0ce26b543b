#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "metadata/picture_time.h"

namespace lumidrop {

// A date and time as a file writes it, with the zone it names: the local time of the place it
// was taken and, where the text gives one, its offset from UTC. A time written in UTC ("Z")
// is no local time: utc is set and the time is the UTC time.
struct ZonedTime {
  PictureTime time;
  std::optional<int> offsetMinutes;  // east of UTC; a written offset, +00:00 included
  bool utc = false;                  // "Z": the time is UTC, the place's zone unknown
};

// "YYYY-MM-DDTHH:MM:SS" or "YYYY:MM:DD HH:MM:SS", with or without a fraction of a second,
// then nothing, "Z", or an offset "+HH:MM", "+HHMM" or "+HH" (and "-"). Nothing when the text
// is no such time or no capture time, or names an offset beyond ±15:00.
std::optional<ZonedTime> ParseZonedTime(std::string_view text);

// "+HH:MM" or "-HH:MM" (EXIF OffsetTimeOriginal), also without the colon; minutes east of UTC.
std::optional<int> ParseUtcOffset(std::string_view text);

// Seconds since 1970 of a date and time read as UTC; and back. Whole proleptic Gregorian
// calendar, no zone database involved.
std::int64_t SecondsSinceEpoch(const PictureTime& time);
PictureTime TimeFromSeconds(std::int64_t seconds);

// The local time of an instant given in UTC, at an offset east of UTC.
PictureTime LocalTimeAt(std::int64_t utcSeconds, int offsetMinutes);

}  // namespace lumidrop
