#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumidrop {

// A TIFF structure (an EXIF block, an MPF index), read and written in its own byte order. Every
// access is checked against the block's end.
class TiffView {
 public:
  TiffView(unsigned char* data, size_t size) : data_(data), size_(size) {}

  bool ReadHeader(std::uint32_t& firstIfd) {
    if (size_ < 8)
      return false;
    if (data_[0] == 'I' && data_[1] == 'I')
      little_ = true;
    else if (data_[0] == 'M' && data_[1] == 'M')
      little_ = false;
    else
      return false;
    const auto magic = Read16(2);
    const auto first = Read32(4);
    if (!magic || *magic != 42 || !first)
      return false;
    firstIfd = *first;
    return true;
  }

  std::optional<std::uint16_t> Read16(size_t at) const {
    if (at > size_ || size_ - at < 2)
      return std::nullopt;
    return little_ ? static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8)
                   : static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1]);
  }
  std::optional<std::uint32_t> Read32(size_t at) const {
    const auto a = Read16(at), b = Read16(at + 2);
    if (!a || !b)
      return std::nullopt;
    return little_ ? (std::uint32_t{*b} << 16 | *a) : (std::uint32_t{*a} << 16 | *b);
  }
  bool Write16(size_t at, std::uint16_t value) {
    if (at > size_ || size_ - at < 2)
      return false;
    data_[at + (little_ ? 0 : 1)] = static_cast<unsigned char>(value & 0xFF);
    data_[at + (little_ ? 1 : 0)] = static_cast<unsigned char>(value >> 8);
    return true;
  }
  bool Write32(size_t at, std::uint32_t value) {
    return Write16(at + (little_ ? 0 : 2), static_cast<std::uint16_t>(value & 0xFFFF)) &&
           Write16(at + (little_ ? 2 : 0), static_cast<std::uint16_t>(value >> 16));
  }

  // Calls visit(tag, type, count, entry offset) for each entry of the IFD at offset; returns
  // the offset of the next IFD (0 when there is none or the IFD cannot be read).
  template <typename Visit>
  std::uint32_t WalkIfd(std::uint32_t offset, Visit visit) const {
    const auto count = Read16(offset);
    if (!count)
      return 0;
    for (size_t i = 0; i < *count; ++i) {
      const size_t entry = offset + 2 + 12 * i;
      const auto tag = Read16(entry), type = Read16(entry + 2);
      const auto values = Read32(entry + 4);
      if (!tag || !type || !values)
        return 0;
      visit(*tag, *type, *values, entry);
    }
    return Read32(offset + 2 + 12 * size_t{*count}).value_or(0);
  }

  size_t size() const { return size_; }
  unsigned char* data() const { return data_; }

 private:
  unsigned char* data_;
  size_t size_;
  bool little_ = true;
};

}  // namespace lumidrop
