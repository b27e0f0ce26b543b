/*
 * Serves bounds-checked reads from memory or a file descriptor. A number or text read passes
 * ByteReader::Read, which checks the reader's window, then ByteSource::Read, which checks the
 * source's size and adds its base; file reads end in ReadFile, which copies from a cached window
 * shared by copies and slices. A failure comes back as false, which the reader turns into zeros
 * and a sticky error.
 */
#include "formats/byte_reader.h"

#include <algorithm>
#include <cstring>

#include "base/file_ops.h"

namespace lumidrop {

namespace {

// How much of a file one read of the window takes: the structures walkers read lie close
// together (a TIFF directory and its values, a box and its children).
constexpr size_t kWindowSize = 64 * 1024;

}  // namespace

ByteSource::ByteSource(int fd, std::uint64_t size)
    : fd_(fd), window_(std::make_shared<Window>()), size_(size) {}

bool ByteSource::ReadFile(std::uint64_t at, void* into, size_t count) const {
  Window& window = *window_;
  // Here at is an absolute file offset. With a window at 1000 of length 65536, four bytes at 66532
  // are served from it, but four at 66533 need a new one.
  if (at >= window.at && at - window.at <= window.length &&
      window.length - (at - window.at) >= count) {
    std::memcpy(into, window.bytes.get() + (at - window.at), count);
    return true;
  }
  // Large reads bypass the window and leave it unchanged. The limit also ensures that a read fits
  // a new window behind its 4096 bytes of lead.
  if (count > kWindowSize / 2)
    return ReadFullyAt(fd_, into, count, at);
  // A new window from a little before the read, so that a walk backwards is served too.
  window.at = at > 4096 ? at - 4096 : 0;
  if (!window.bytes)
    window.bytes.reset(new std::uint8_t[kWindowSize]);
  window.length = ReadAt(fd_, window.bytes.get(), kWindowSize, window.at);
  if (at - window.at > window.length || window.length - (at - window.at) < count)
    return false;
  std::memcpy(into, window.bytes.get() + (at - window.at), count);
  return true;
}

bool ByteSource::Read(std::uint64_t at, void* into, size_t count) const {
  if (at > size_ || size_ - at < count)
    return false;
  if (count == 0)
    return true;
  if (data_) {
    std::memcpy(into, data_ + base_ + at, count);
    return true;
  }
  return fd_ >= 0 && ReadFile(base_ + at, into, count);
}

ByteSource ByteSource::Slice(std::uint64_t at, std::uint64_t count) const {
  ByteSource slice = *this;
  // Clamping at first keeps size_ - at from wrapping. For a size of 100, Slice(90, 50) holds 10
  // bytes; a start past the end gives an empty slice.
  at = std::min(at, size_);
  slice.base_ = base_ + at;
  slice.size_ = std::min(count, size_ - at);
  return slice;
}

// begin_ is declared before end_, so it is already cut when std::clamp uses it as the lower bound;
// an end before begin gives an empty window.
ByteReader::ByteReader(ByteSource source, std::uint64_t begin, std::uint64_t end, ByteOrder order)
    : source_(source),
      begin_(std::min(begin, source.size())),
      end_(std::clamp(end, begin_, source.size())),
      order_(order) {}

bool ByteReader::Read(std::uint64_t at, void* into, size_t count) const {
  if (!Has(at, count) || !source_.Read(begin_ + at, into, count)) {
    std::memset(into, 0, count);
    return Fail();
  }
  return true;
}

std::uint64_t ByteReader::Number(std::uint64_t at, unsigned bytes) const {
  if (bytes > 8)
    return Fail();
  std::uint8_t b[8] = {};
  if (!Read(at, b, bytes))
    return 0;
  std::uint64_t value = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    // k visits the most significant byte first: little-endian bytes 34 12 give 0x12, then 0x1234.
    const unsigned k = order_ == ByteOrder::kBig ? i : bytes - 1 - i;
    value = value << 8 | b[k];
  }
  return value;
}

std::uint8_t ByteReader::U8(std::uint64_t at) const {
  return static_cast<std::uint8_t>(Number(at, 1));
}
std::uint16_t ByteReader::U16(std::uint64_t at) const {
  return static_cast<std::uint16_t>(Number(at, 2));
}
std::uint32_t ByteReader::U32(std::uint64_t at) const {
  return static_cast<std::uint32_t>(Number(at, 4));
}
std::uint64_t ByteReader::U64(std::uint64_t at) const {
  return Number(at, 8);
}

std::string ByteReader::Text(std::uint64_t at, size_t count, size_t limit) const {
  // Checked before the string is allocated, so a damaged length cannot demand a huge buffer.
  if (count > limit) {
    Fail();
    return {};
  }
  std::string text(count, '\0');
  if (!Read(at, text.data(), count))
    return {};
  return text;
}

bool ByteReader::Matches(std::uint64_t at, std::string_view text) const {
  if (!Has(at, text.size()) || text.size() > 64)
    return false;
  char bytes[64];
  // Reads the source directly because the reader's own Read would set the sticky error on failure.
  return source_.Read(begin_ + at, bytes, text.size()) &&
         std::memcmp(bytes, text.data(), text.size()) == 0;
}

ByteReader ByteReader::Sub(std::uint64_t at, std::uint64_t count) const {
  if (!Has(at, count)) {
    ByteReader empty(source_, 0, 0, order_);
    empty.failed_ = true;
    return empty;
  }
  return ByteReader(source_, begin_ + at, begin_ + at + count, order_);
}

}  // namespace lumidrop
