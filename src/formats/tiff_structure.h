#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "formats/byte_reader.h"

namespace lumidrop {

// One directory entry of a TIFF structure; at is the entry's offset in the structure.
struct IfdEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t at = 0;
};

// A TIFF structure (an EXIF block, a TIFF or RAW file, an MPF index) whose header starts its
// window: the byte order of its header, every offset counted from the header and checked against
// the window's end.
class TiffStructure {
 public:
  // More entries than this in one directory is damage (cameras write a few dozen).
  static constexpr std::uint32_t kMaxEntries = 1000;

  explicit TiffStructure(ByteReader window) : bytes_(window) {}

  // Reads the header: "II" or "MM", then the first directory's offset. strictMagic also asks for
  // the number 42 (RAW formats have magic numbers of their own). False when there is none.
  bool ReadHeader(std::uint32_t& firstIfd, bool strictMagic = false);

  std::optional<std::uint16_t> Read16(std::uint64_t at) const;
  std::optional<std::uint32_t> Read32(std::uint64_t at) const;

  // Calls visit(tag, type, count, entry offset) for each entry of the directory at offset;
  // returns the offset of the next directory (0 when there is none or the directory cannot be
  // read whole).
  template <typename Visit>
  std::uint32_t WalkIfd(std::uint32_t offset, Visit visit) const {
    const auto count = Read16(offset);
    if (!count || *count > kMaxEntries)
      return 0;
    for (std::uint64_t i = 0; i < *count; ++i) {
      const std::uint64_t entry = std::uint64_t{offset} + 2 + 12 * i;
      const auto tag = Read16(entry), type = Read16(entry + 2);
      const auto values = Read32(entry + 4);
      if (!tag || !type || !values)
        return 0;
      visit(*tag, *type, *values, entry);
    }
    return Read32(std::uint64_t{offset} + 2 + 12 * std::uint64_t{*count}).value_or(0);
  }

  // The offset of an entry's values (in the entry itself for four bytes or fewer), when they
  // lie wholly within the structure.
  std::optional<std::uint64_t> ValuesAt(std::uint16_t type, std::uint32_t count,
                                        std::uint64_t entry) const;
  // The first value of a SHORT or LONG entry.
  std::optional<std::uint32_t> Number(std::uint16_t type, std::uint64_t entry) const;
  // An ASCII entry's bytes (zero byte included), at most limit of them.
  std::optional<std::string> Ascii(std::uint32_t count, std::uint64_t entry,
                                   size_t limit = 1024) const;

  bool littleEndian() const { return bytes_.order() == ByteOrder::kLittle; }
  std::uint64_t size() const { return bytes_.size(); }
  const ByteReader& bytes() const { return bytes_; }

 private:
  ByteReader bytes_;
};

// A TIFF structure in memory that is changed in place (the EXIF block of a turned picture, an
// MPF index): the same walk, and writes in its byte order that never move anything.
class TiffEditor : public TiffStructure {
 public:
  TiffEditor(unsigned char* data, size_t size)
      : TiffStructure(
            ByteReader(ByteSource(std::span<const std::uint8_t>(data, size)), ByteOrder::kLittle)),
        data_(data) {}

  bool Write16(std::uint64_t at, std::uint16_t value);
  bool Write32(std::uint64_t at, std::uint32_t value);
  // Sets the value of a SHORT or LONG entry with one value; false when it does not fit.
  bool WriteNumber(std::uint16_t type, std::uint64_t entry, std::uint32_t value);

  unsigned char* data() const { return data_; }

 private:
  unsigned char* data_;
};

}  // namespace lumidrop
