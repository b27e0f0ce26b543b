#include "formats/h264_units.h"

#include <algorithm>

namespace lumidrop {
namespace {

constexpr std::uint8_t kStartCode[] = {0, 0, 1};

// The unit's bytes without the 03 that follows every 00 00 inside it.
std::vector<std::uint8_t> Unescaped(std::span<const std::uint8_t> unit) {
  std::vector<std::uint8_t> out;
  out.reserve(unit.size());
  int zeros = 0;
  for (const std::uint8_t byte : unit) {
    if (zeros >= 2 && byte == 3) {
      zeros = 0;
      continue;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    out.push_back(byte);
  }
  return out;
}

// A size or a type of an SEI message: 0xFF bytes adding up, then the last byte.
bool ReadSeiNumber(std::span<const std::uint8_t> sei, size_t& at, unsigned& value) {
  value = 0;
  while (at < sei.size()) {
    const std::uint8_t byte = sei[at++];
    value += byte;
    if (byte != 0xFF)
      return true;
    if (value > (1u << 24))
      return false;
  }
  return false;
}

}  // namespace

void ForEachNalUnit(
    std::span<const std::uint8_t> stream, std::span<const std::uint8_t> wanted,
    const std::function<bool(std::uint8_t type, std::span<const std::uint8_t> payload)>& visit) {
  auto at = std::search(stream.begin(), stream.end(), std::begin(kStartCode), std::end(kStartCode));
  for (int budget = kMaxH264Units; budget > 0 && at != stream.end(); --budget) {
    const auto begin = at + 3;
    auto next = std::search(begin, stream.end(), std::begin(kStartCode), std::end(kStartCode));
    auto end = next;
    // The zero byte of a four-byte start code, and trailing zeros, belong to no unit.
    while (end > begin && *(end - 1) == 0) --end;
    if (begin < end) {
      const std::uint8_t header = *begin;
      if (header & 0x80)
        return;
      const std::uint8_t type = header & 0x1F;
      if (std::find(wanted.begin(), wanted.end(), type) != wanted.end()) {
        const std::vector<std::uint8_t> payload = Unescaped(
            std::span<const std::uint8_t>(&*begin + 1, static_cast<size_t>(end - begin - 1)));
        if (visit(type, payload))
          return;
      }
    }
    at = next;
  }
}

void ForEachSeiMessage(
    std::span<const std::uint8_t> sei,
    const std::function<bool(unsigned type, std::span<const std::uint8_t> message)>& visit) {
  size_t at = 0;
  for (int budget = kMaxH264Units; budget > 0; --budget) {
    // Only the stop bit and its padding left: the end.
    if (at >= sei.size() || (at + 1 == sei.size() && sei[at] == 0x80))
      return;
    unsigned type = 0, size = 0;
    if (!ReadSeiNumber(sei, at, type) || !ReadSeiNumber(sei, at, size) || size > sei.size() - at)
      return;
    if (visit(type, sei.subspan(at, size)))
      return;
    at += size;
  }
}

}  // namespace lumidrop
