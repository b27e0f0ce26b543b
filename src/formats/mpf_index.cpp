/*
 * Finds the MPF index among a JPEG's segments and patches single entries of it in place.
 * ReadMpfIndex turns the 16-byte entries into structs that remember their offset in the file, and
 * WriteMpfEntry goes back through that offset. An index therefore fits only the bytes it was read
 * from: once bytes before or within it are inserted or removed, it must be read again before a
 * write.
 */
#include "formats/mpf_index.h"

#include "formats/jpeg_segments.h"
#include "formats/tiff_structure.h"
#include "formats/tiff_tags.h"

namespace lumidrop {
namespace {

constexpr size_t kEntryBytes = 16;

}  // namespace

std::optional<MpfIndex> ReadMpfIndex(const ByteSource& jpeg) {
  std::optional<MpfIndex> index;
  const ByteReader bytes(jpeg, ByteOrder::kBig);
  WalkJpegSegments(jpeg, [&](const JpegSegment& segment) {
    const size_t at = static_cast<size_t>(segment.at);
    // The length counts its own two bytes, then the four of the mark and a TIFF header of eight,
    // so anything under 14 holds no index.
    if (segment.marker != 0xE2 || segment.length < 2 + 4 + 8 ||
        !bytes.Matches(at + 4, std::string_view("MPF\0", 4)))
      return false;
    MpfIndex found;
    found.headerAt = at + 8;
    // The window ends with the segment: one at 20 with length 100 has its header at 28 and ends at
    // 122.
    TiffStructure tiff(
        ByteReader(jpeg, found.headerAt, found.headerAt + segment.length - 6, ByteOrder::kLittle));
    std::uint32_t first = 0;
    if (!tiff.ReadHeader(first, true))
      return true;
    found.littleEndian = tiff.littleEndian();
    std::uint32_t entriesAt = 0, entriesBytes = 0;
    tiff.WalkIfd(first, [&](auto tag, auto type, auto count, auto entry) {
      if (tag == tiff::kMpfEntries && type == tiff::kUndefined && count % kEntryBytes == 0) {
        entriesBytes = count;
        entriesAt =
            count <= 4 ? static_cast<std::uint32_t>(entry + 8) : tiff.Read32(entry + 8).value_or(0);
      }
    });
    // Comparing entriesAt with the size first keeps the subtraction from wrapping; past this test
    // each Read32 in the loop below has a value.
    if (entriesBytes == 0 || entriesAt == 0 || entriesAt > tiff.size() ||
        tiff.size() - entriesAt < entriesBytes)
      return true;
    for (std::uint32_t e = 0; e < entriesBytes / kEntryBytes; ++e) {
      const size_t entry = entriesAt + e * kEntryBytes;
      found.entries.push_back(MpfIndex::Entry{*tiff.Read32(entry), *tiff.Read32(entry + 4),
                                              *tiff.Read32(entry + 8), found.headerAt + entry});
    }
    index = std::move(found);
    return true;
  });
  return index;
}

void WriteMpfEntry(std::vector<unsigned char>& jpeg, const MpfIndex& index, size_t i,
                   std::uint32_t size, std::uint32_t offset) {
  const MpfIndex::Entry& entry = index.entries.at(i);
  TiffEditor tiff(jpeg.data() + index.headerAt, jpeg.size() - index.headerAt);
  std::uint32_t first = 0;
  if (!tiff.ReadHeader(first, true))
    return;
  const size_t at = entry.at - index.headerAt;
  tiff.Write32(at + 4, size);
  tiff.Write32(at + 8, offset);
}

}  // namespace lumidrop
