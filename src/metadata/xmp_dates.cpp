#include "metadata/xmp_dates.h"

namespace lumidrop {
namespace {

constexpr size_t kMaxValueLength = 64;

// "YYYY-MM-DDThh:mm" followed by a zone or nothing: the seconds XMP lets a writer leave out.
std::string WithSeconds(std::string value) {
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
      end = packet[value + 1];
      value += 2;
    } else {
      continue;  // an element with attributes or children: not a plain value
    }
    const size_t close = packet.find(end, value);
    if (close == std::string_view::npos || close - value > kMaxValueLength)
      continue;
    return std::string(packet.substr(value, close - value));
  }
  return std::nullopt;
}

std::optional<ZonedTime> XmpCaptureTime(std::string_view packet) {
  for (std::string_view name : {"exif:DateTimeOriginal", "photoshop:DateCreated", "xmp:CreateDate"})
    if (const auto value = XmpPropertyValue(packet, name))
      if (auto time = ParseZonedTime(WithSeconds(*value)))
        return time;
  return std::nullopt;
}

}  // namespace lumidrop
