#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "metadata/picture_time.h"

namespace lumidrop {

// A camera clock put right for one import: "[+|-]HH:MM[:SS]" (hours of any number of digits,
// minutes and seconds 00 to 59) as seconds to add; nothing when the text is no such shift.
std::optional<std::int64_t> ParseTimeShift(std::string_view text);

// The time moved by seconds, across days, months, years (and so eras) as the calendar has them.
PictureTime ShiftedTime(const PictureTime& time, std::int64_t seconds);

}  // namespace lumidrop
