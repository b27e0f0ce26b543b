/*
 * Finds the shooting time in XMP text by plain string search, without building an XML tree, and
 * turns it into capture facts. ReadXmpSidecarFacts reads a bounded start of the file,
 * XmpCaptureTime tries its properties in order of preference through XmpPropertyValue, and
 * TakeXmpTime stores the result. A sidecar with no usable date leaves the facts at their defaults.
 */
#include "metadata/xmp_dates.h"

#include <algorithm>

#include <ctime>

#include "metadata/picture_time.h"

namespace lumidrop {
namespace {

constexpr size_t kMaxValueLength = 64;
// No sidecar of a picture is larger; a longer one is read up to this.
constexpr size_t kMaxSidecarBytes = 256 * 1024;

// "YYYY-MM-DDThh:mm" followed by a zone or nothing: the seconds XMP lets a writer leave out.
std::string WithSeconds(std::string value) {
  // "2020-11-20T15:04+01:00" becomes "2020-11-20T15:04:00+01:00"; a ':' at index 16 means the
  // seconds are already there.
  if (value.size() >= 16 && value[10] == 'T' && value[13] == ':' &&
      (value.size() == 16 || value[16] != ':'))
    value.insert(16, ":00");
  return value;
}

}  // namespace

std::optional<std::string> XmpPropertyValue(std::string_view packet, std::string_view name) {
  size_t from = 0;
  while (from < packet.size()) {
    const size_t at = packet.find(name, from);
    if (at == std::string_view::npos)
      return std::nullopt;
    from = at + name.size();
    // The character before the name rules out a closing tag ("</xmp:CreateDate>") and the tail of
    // a longer name.
    const bool startsName =
        at > 0 && (packet[at - 1] == '<' || packet[at - 1] == ' ' || packet[at - 1] == '\n' ||
                   packet[at - 1] == '\t' || packet[at - 1] == '\r');
    if (!startsName || from >= packet.size())
      continue;
    size_t value = from;
    char end = 0;
    if (packet[at - 1] == '<' && packet[from] == '>') {
      value = from + 1;
      end = '<';
    } else if (packet[at - 1] != '<') {
      while (value < packet.size() && (packet[value] == ' ' || packet[value] == '\n')) ++value;
      if (value + 1 >= packet.size() || packet[value] != '=' ||
          (packet[value + 1] != '"' && packet[value + 1] != '\''))
        continue;
      // The quote that opened the value must also close it, so the other kind may stand inside.
      end = packet[value + 1];
      value += 2;
    } else {
      continue;  // an element with attributes or children: not a plain value
    }
    const size_t close = packet.find(end, value);
    // An unclosed or overlong value does not end the search: a later occurrence of the name may
    // still serve.
    if (close == std::string_view::npos || close - value > kMaxValueLength)
      continue;
    return std::string(packet.substr(value, close - value));
  }
  return std::nullopt;
}

// A property that is present but does not parse is passed over like an absent one, and the next
// name gets its turn.
std::optional<ZonedTime> XmpCaptureTime(std::string_view packet) {
  for (std::string_view name : {"exif:DateTimeOriginal", "photoshop:DateCreated", "xmp:CreateDate"})
    if (const auto value = XmpPropertyValue(packet, name))
      if (auto time = ParseZonedTime(WithSeconds(*value)))
        return time;
  return std::nullopt;
}

void TakeXmpTime(const ZonedTime& zoned, CaptureFacts& facts) {
  if (zoned.utc) {
    // The instant is kept beside the local time made from it, so the time can still be placed in
    // another zone.
    facts.utcSeconds = SecondsSinceEpoch(zoned.time);
    facts.time = LocalPictureTime(static_cast<std::time_t>(*facts.utcSeconds));
    facts.timeSource = facts.time ? TimeSource::kUtc : TimeSource::kNone;
  } else {
    facts.time = zoned.time;
    facts.offsetMinutes = zoned.offsetMinutes;
    facts.timeSource = TimeSource::kExif;
  }
}

CaptureFacts ReadXmpSidecarFacts(const ByteSource& file) {
  CaptureFacts facts;
  const ByteReader bytes(file, ByteOrder::kBig);
  const size_t size = static_cast<size_t>(std::min<std::uint64_t>(file.size(), kMaxSidecarBytes));
  const std::string packet = bytes.Text(0, size, kMaxSidecarBytes);
  if (const auto zoned = XmpCaptureTime(packet))
    TakeXmpTime(*zoned, facts);
  return facts;
}

}  // namespace lumidrop
