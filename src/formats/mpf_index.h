#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/byte_reader.h"

namespace lumidrop {

// The index of a Multi-Picture Format file (an APP2 "MPF" segment of the first picture): where
// each of its pictures (the main one, previews, gain and depth maps) stands in the file.
struct MpfIndex {
  struct Entry {
    std::uint32_t attribute = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;  // from headerAt; 0 for the first picture
    size_t at = 0;             // where the entry's 16 bytes stand in the file
  };
  size_t headerAt = 0;  // the offset of the index's TIFF header in the file
  bool littleEndian = true;
  std::vector<Entry> entries;

  // Where entry i's picture starts in the file.
  std::uint64_t StartOf(const Entry& entry) const { return std::uint64_t{headerAt} + entry.offset; }
};

// The MPF index among the marker segments before the first picture's data; nothing when there
// is none or it cannot be read whole.
std::optional<MpfIndex> ReadMpfIndex(const ByteSource& jpeg);
inline std::optional<MpfIndex> ReadMpfIndex(std::span<const unsigned char> jpeg) {
  return ReadMpfIndex(ByteSource(jpeg));
}

// Rewrites entry i's size and offset in jpeg, whose index is index.
void WriteMpfEntry(std::vector<unsigned char>& jpeg, const MpfIndex& index, size_t i,
                   std::uint32_t size, std::uint32_t offset);

}  // namespace lumidrop
