/*
 * Copies and decodes bytes from a descriptor or a span in memory, and turns a range that is not
 * wholly inside the source into a failure. The integer and text reads go through Read, which
 * checks the bounds and picks the source. No call changes the object, so offsets may be visited in
 * whatever order suits the caller.
 */
#include "metadata/file_bytes.h"

#include <algorithm>

#include "platform/file_ops.h"

namespace lumidrop {

bool FileBytes::Read(std::uint64_t at, void* into, size_t count) const {
  // Subtracting after the first test cannot wrap, while at + count could. With size 10, offset 8
  // and count 3, 2 < 3 refuses the read.
  if (at > size_ || size_ - at < count)
    return false;
  auto* out = static_cast<std::uint8_t*>(into);
  if (fd_ < 0) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), count, out);
    return true;
  }
  return ReadFullyAt(fd_, out, count, at);
}

std::optional<std::uint8_t> FileBytes::Byte(std::uint64_t at) const {
  std::uint8_t b = 0;
  return Read(at, &b, 1) ? std::optional(b) : std::nullopt;
}

std::optional<std::uint16_t> FileBytes::Read16(std::uint64_t at, bool littleEndian) const {
  std::uint8_t b[2];
  if (!Read(at, b, 2))
    return std::nullopt;
  return littleEndian ? std::uint16_t(b[0] | b[1] << 8) : std::uint16_t(b[0] << 8 | b[1]);
}

std::optional<std::uint32_t> FileBytes::Read32(std::uint64_t at, bool littleEndian) const {
  std::uint8_t b[4];
  if (!Read(at, b, 4))
    return std::nullopt;
  // Each byte is widened before its shift, since a promoted int would push a top byte of 0x80 or
  // more into the sign bit.
  return littleEndian ? std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[3]) << 24
                      : std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                            std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
}

std::optional<std::uint64_t> FileBytes::Read64BigEndian(std::uint64_t at) const {
  const auto high = Read32(at, false), low = Read32(at + 4, false);
  if (!high || !low)
    return std::nullopt;
  return std::uint64_t{*high} << 32 | *low;
}

std::optional<std::string> FileBytes::Text(std::uint64_t at, size_t count, size_t limit) const {
  // The limit is tested before the string is allocated, so a damaged length cannot claim a huge
  // buffer.
  if (count > limit)
    return std::nullopt;
  std::string text(count, '\0');
  if (!Read(at, text.data(), count))
    return std::nullopt;
  return text;
}

}  // namespace lumidrop
