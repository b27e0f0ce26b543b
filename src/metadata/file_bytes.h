#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumidrop {

// Bounded reads at any offset of an open file (pread, its offset untouched) or of bytes in
// memory: what the readers of capture dates walk their structures with.
class FileBytes {
 public:
  FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  explicit FileBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}

  std::uint64_t size() const { return size_; }
  // Reads count bytes at at; false when they are not all there.
  bool Read(std::uint64_t at, void* into, size_t count) const;
  std::optional<std::uint8_t> Byte(std::uint64_t at) const;
  std::optional<std::uint16_t> Read16(std::uint64_t at, bool littleEndian) const;
  std::optional<std::uint32_t> Read32(std::uint64_t at, bool littleEndian) const;
  std::optional<std::uint64_t> Read64BigEndian(std::uint64_t at) const;
  // count bytes at at as text; nothing when they are not all there or count passes limit.
  std::optional<std::string> Text(std::uint64_t at, size_t count, size_t limit = 4096) const;

 private:
  int fd_ = -1;
  std::span<const std::uint8_t> bytes_;
  std::uint64_t size_ = 0;
};

}  // namespace lumidrop
