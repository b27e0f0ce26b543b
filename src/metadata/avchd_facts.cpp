#include "metadata/avchd_facts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "formats/h264_units.h"
#include "formats/transport_stream.h"
#include "metadata/zoned_time.h"

namespace lumidrop {
namespace {

constexpr std::uint8_t kH264StreamType = 0x1B;
// Cameras write it with the first picture, some with the second: three PES packets of video
// hold both.
constexpr int kVideoUnitsRead = 3;
constexpr size_t kVideoBytesRead = 1 << 20;
// The user data that holds the camera's "modified DV pack metadata".
constexpr std::string_view kMdpmMark(
    "\x17\xEE\x8C\x60\xF8\x4D\x11\xD9\x8C\xD6\x08\x00\x20\x0C\x9A\x66"
    "MDPM",
    20);
constexpr std::uint8_t kDateAndZone = 0x18;  // zone, year (2 bytes), month
constexpr std::uint8_t kDayAndTime = 0x19;   // day, hour, minute, second

std::optional<unsigned> Bcd(std::uint8_t byte) {
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9)
    return std::nullopt;
  return (byte >> 4) * 10u + (byte & 0x0Fu);
}

// The date of an MDPM block: a count, then entries of a tag and four bytes each.
std::optional<ZonedTime> MdpmTime(std::span<const std::uint8_t> mdpm) {
  if (mdpm.empty())
    return std::nullopt;
  const size_t count = std::min<size_t>(mdpm[0], (mdpm.size() - 1) / 5);
  const std::uint8_t* first = nullptr;
  const std::uint8_t* second = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = mdpm.data() + 1 + 5 * i;
    if (entry[0] == kDateAndZone)
      first = entry + 1;
    else if (entry[0] == kDayAndTime)
      second = entry + 1;
  }
  if (!first || !second)
    return std::nullopt;
  std::array<std::optional<unsigned>, 7> fields = {Bcd(first[1]),  Bcd(first[2]),  Bcd(first[3]),
                                                   Bcd(second[0]), Bcd(second[1]), Bcd(second[2]),
                                                   Bcd(second[3])};
  for (const auto& field : fields)
    if (!field)
      return std::nullopt;
  const PictureTime time{
      *fields[0] * 100 + *fields[1], *fields[2], *fields[3], *fields[4], *fields[5], *fields[6]};
  if (!IsCaptureTime(time))
    return std::nullopt;
  ZonedTime zoned{time, std::nullopt, false};
  // The zone byte: 0x20 west of UTC, hours in 0x1E, half an hour in 0x01 (0x40, summer time, is
  // already in the hours); all bits set where no zone was set.
  const std::uint8_t zone = first[0];
  if (zone != 0xFF) {
    const int minutes = ((zone >> 1) & 0x0F) * 60 + (zone & 0x01) * 30;
    zoned.offsetMinutes = (zone & 0x20) ? -minutes : minutes;
  }
  return zoned;
}

}  // namespace

CaptureFacts ReadAvchdFacts(const ByteSource& file) {
  CaptureFacts facts;
  const auto layout = TransportLayoutOf(file);
  if (!layout)
    return facts;
  const auto video = FindStreamPid(file, *layout, kH264StreamType);
  if (!video)
    return facts;
  const std::vector<std::uint8_t> stream =
      ElementaryStreamStart(file, *layout, *video, kVideoUnitsRead, kVideoBytesRead);
  std::optional<ZonedTime> found;
  static constexpr std::uint8_t kSeiOnly[] = {kSeiUnitType};
  ForEachNalUnit(stream, kSeiOnly, [&](std::uint8_t, std::span<const std::uint8_t> sei) {
    ForEachSeiMessage(sei, [&](unsigned type, std::span<const std::uint8_t> message) {
      if (type == kUserDataUnregistered && message.size() > kMdpmMark.size() &&
          std::string_view(reinterpret_cast<const char*>(message.data()), kMdpmMark.size()) ==
              kMdpmMark)
        found = MdpmTime(message.subspan(kMdpmMark.size()));
      return found.has_value();
    });
    return found.has_value();
  });
  if (found) {
    facts.time = found->time;
    facts.offsetMinutes = found->offsetMinutes;
    facts.timeSource = TimeSource::kMovieLocal;
  }
  return facts;
}

}  // namespace lumidrop
