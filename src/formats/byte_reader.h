#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lumidrop {

// Bytes to read from: an open file (pread, its offset untouched) or bytes in memory. A plain
// value: copies read the same bytes. A file is read through a small window of its bytes that
// copies share, so that a walker's many small reads cost a few system calls (copies are for one
// thread: each reader of a file makes its own source).
class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(int fd, std::uint64_t size);
  explicit ByteSource(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), size_(bytes.size()) {}

  std::uint64_t size() const { return size_; }
  // Reads count bytes at at; false when they are not all there.
  bool Read(std::uint64_t at, void* into, size_t count) const;
  // The count bytes at at (cut to what there is) as a source of their own, offsets counted
  // from at: a file embedded in another (a RAW file's JPEG preview).
  ByteSource Slice(std::uint64_t at, std::uint64_t count) const;

 private:
  struct Window {
    std::uint64_t at = 0;
    size_t length = 0;                      // how much of bytes the last read filled
    std::unique_ptr<std::uint8_t[]> bytes;  // left uninitialised: reads fill what is used
  };
  bool ReadFile(std::uint64_t at, void* into, size_t count) const;

  int fd_ = -1;
  std::shared_ptr<Window> window_;
  const std::uint8_t* data_ = nullptr;
  std::uint64_t base_ = 0;  // where offset 0 lies in the file or the bytes
  std::uint64_t size_ = 0;
};

enum class ByteOrder { kLittle, kBig };

// A window of a ByteSource read in one byte order, every offset relative to the window and
// checked against its end. A read outside the window, or one the source cannot serve, gives
// zeros and sets a sticky error: a walker reads what it needs and looks at ok() once.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(ByteSource source, ByteOrder order)
      : source_(source), end_(source.size()), order_(order) {}
  // The window [begin, end) of source, cut to the source's size.
  ByteReader(ByteSource source, std::uint64_t begin, std::uint64_t end, ByteOrder order);

  std::uint64_t size() const { return end_ - begin_; }
  // Where the window starts in its source.
  std::uint64_t start() const { return begin_; }
  const ByteSource& source() const { return source_; }
  ByteOrder order() const { return order_; }
  void SetOrder(ByteOrder order) { order_ = order; }
  bool ok() const { return !failed_; }
  void ClearError() { failed_ = false; }

  // Whether count bytes at at lie within the window.
  bool Has(std::uint64_t at, std::uint64_t count) const {
    return at <= size() && size() - at >= count;
  }
  bool Read(std::uint64_t at, void* into, size_t count) const;
  std::uint8_t U8(std::uint64_t at) const;
  std::uint16_t U16(std::uint64_t at) const;
  std::uint32_t U32(std::uint64_t at) const;
  std::uint64_t U64(std::uint64_t at) const;
  // An unsigned number of 0 to 8 bytes in the reader's order (ISO-BMFF's variable fields).
  std::uint64_t Number(std::uint64_t at, unsigned bytes) const;
  // count bytes as text; empty with the error set when they are not all there or count passes
  // limit (no walker reads texts larger than that).
  std::string Text(std::uint64_t at, size_t count, size_t limit = 4096) const;
  // Whether the bytes at at are exactly text (no error when they are not there).
  bool Matches(std::uint64_t at, std::string_view text) const;
  // The window [at, at + count) of this one; an empty window with the error set when it does
  // not lie within.
  ByteReader Sub(std::uint64_t at, std::uint64_t count) const;

 private:
  bool Fail() const {
    failed_ = true;
    return false;
  }

  ByteSource source_;
  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  ByteOrder order_ = ByteOrder::kBig;
  mutable bool failed_ = false;
};

}  // namespace lumidrop
