/*
 * Finds the JPEGs inside a picture file and notes where they lie, without decoding them. The
 * file's kind, judged from its first bytes, picks one reader, and the readers build on each other:
 * RAF runs the JPEG reader on its inner JPEG, while JPEG and CR3 pass their EXIF blocks to the
 * TIFF reader. Candidates are checked by JpegAt and collected by Add in the order found. The final
 * sort by long edge is what Best relies on.
 */
#include "metadata/embedded_preview.h"

#include <algorithm>
#include <string_view>

#include "formats/bmff_boxes.h"
#include "formats/jpeg_segments.h"
#include "formats/mpf_index.h"
#include "formats/tiff_structure.h"
#include "formats/tiff_tags.h"
#include "metadata/capture_facts.h"

namespace lumidrop {
namespace {

constexpr std::uint16_t kSubIfds = 0x014A;
constexpr std::uint16_t kRw2JpegFromRaw = 0x002E;
constexpr int kMaxIfds = 16;    // across the chain and the SubIFDs: cameras write a few
constexpr int kMaxSubIfds = 8;  // per directory
constexpr std::uint32_t kMpfLargeThumbnailMask = 0x00FFFFFF;
constexpr std::uint32_t kMpfLargeThumbnailVga = 0x010001, kMpfLargeThumbnailFullHd = 0x010002;

// The JPEG at [offset, offset + length) of the file, where it is one libjpeg decodes.
std::optional<EmbeddedJpeg> JpegAt(const ByteSource& file, std::uint64_t offset,
                                   std::uint64_t length) {
  // The offset is compared first so that the subtraction cannot wrap, and offset + length is never
  // formed because it could overflow. With 1000 bytes, offset 900 and length 200, only 100 bytes
  // remain and the JPEG is refused.
  if (length < 4 || offset > file.size() || file.size() - offset < length)
    return std::nullopt;
  const auto frame = ReadJpegFrame(file.Slice(offset, length));
  if (!frame || !frame->Decodable())
    return std::nullopt;
  return EmbeddedJpeg{offset, length, frame->width, frame->height};
}

// Takes JpegAt's result unchecked and drops an empty one. Several entries may point to the same
// JPEG, so the first one at an offset wins, even if a later one gives another length.
void Add(EmbeddedPreviews& previews, std::optional<EmbeddedJpeg> jpeg) {
  if (!jpeg)
    return;
  for (const EmbeddedJpeg& known : previews.jpegs)
    if (known.offset == jpeg->offset)
      return;
  previews.jpegs.push_back(*jpeg);
}

// The previews of a TIFF structure that starts at base in the file (offsets counted from base):
// its directories' thumbnails, JPEG strips and RW2's full JPEG, and IFD0's orientation.
void ReadTiffPreviews(const ByteSource& file, std::uint64_t base, std::uint64_t end,
                      EmbeddedPreviews& previews, bool takeOrientation) {
  TiffStructure tiff(ByteReader(file, base, end, ByteOrder::kLittle));
  std::uint32_t first = 0;
  if (!tiff.ReadHeader(first))
    return;
  // Taken from the back: SubIFDs are pushed there, while the next directory of the chain goes to
  // the front and waits. IFD0 at 8 with SubIFDs 100 and 200 and next 300 is visited as 8, 200,
  // 100, 300, if those lead no further.
  std::vector<std::uint32_t> pending{first};
  std::vector<std::uint32_t> seen;
  bool ifd0 = true;
  while (!pending.empty() && static_cast<int>(seen.size()) < kMaxIfds) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    // A damaged file can link directories in a circle; one already visited is not walked again.
    if (at == 0 || std::find(seen.begin(), seen.end(), at) != seen.end())
      continue;
    seen.push_back(at);
    // Offset and length are separate entries, so they are paired only after the walk. Fresh
    // variables for each directory keep one's offset from meeting another's length.
    std::optional<std::uint32_t> thumbAt, thumbLength, stripAt, stripLength, compression;
    const std::uint32_t next = tiff.WalkIfd(at, [&](auto tag, auto type, auto count, auto entry) {
      switch (tag) {
        case tiff::kThumbnailOffset:
          thumbAt = tiff.Number(type, entry);
          break;
        case tiff::kThumbnailLength:
          thumbLength = tiff.Number(type, entry);
          break;
        case tiff::kStripOffsets:
          // With several strips the data need not lie in one piece, so only a single strip is
          // considered.
          if (count == 1)
            stripAt = tiff.Number(type, entry);
          break;
        case tiff::kStripByteCounts:
          if (count == 1)
            stripLength = tiff.Number(type, entry);
          break;
        case tiff::kCompression:
          compression = tiff.Number(type, entry);
          break;
        case tiff::kOrientation:
          if (ifd0 && takeOrientation)
            if (const auto o = tiff.Number(type, entry); o && *o >= 1 && *o <= 8)
              previews.orientation = static_cast<std::uint16_t>(*o);
          break;
        case kRw2JpegFromRaw:
          // An UNDEFINED value has one byte per element, so count is also the JPEG's length.
          if (type == tiff::kUndefined)
            if (const auto values = tiff.ValuesAt(type, count, entry))
              Add(previews, JpegAt(file, base + *values, count));
          break;
        case kSubIfds:
          // A longer list is ignored as a whole, not cut to its first entries. Both types take 4
          // bytes per offset, hence the step below.
          if ((type == tiff::kLong || type == tiff::kIfd) && count <= kMaxSubIfds) {
            const auto values = tiff.ValuesAt(type, count, entry);
            for (std::uint32_t i = 0; values && i < count; ++i)
              if (const auto sub = tiff.Read32(*values + 4 * i))
                pending.push_back(*sub);
          }
          break;
        default:
          break;
      }
    });
    if (thumbAt && thumbLength)
      Add(previews, JpegAt(file, base + *thumbAt, *thumbLength));
    // JPEG strips (old-style 6 or 7); a lossless sensor strip is no JPEG libjpeg decodes.
    if (stripAt && stripLength && compression && (*compression == 6 || *compression == 7))
      Add(previews, JpegAt(file, base + *stripAt, *stripLength));
    if (next != 0)
      pending.insert(pending.begin(), next);
    // From here on, orientation tags of later directories can't replace IFD0's.
    ifd0 = false;
  }
}

void ReadJpegPreviews(const ByteSource& file, EmbeddedPreviews& previews) {
  if (const auto frame = ReadJpegFrame(file); frame && frame->Decodable())
    previews.whole = EmbeddedJpeg{0, file.size(), frame->width, frame->height};
  for (const ExifBlockPlace& exif : FindExifBlocks(file, /*firstOnly=*/true))
    ReadTiffPreviews(file, exif.tiffStart, exif.tiffStart + exif.tiffSize, previews, true);
  if (const auto mpf = ReadMpfIndex(file))
    for (size_t i = 1; i < mpf->entries.size(); ++i) {
      // Only the low 24 bits tell the type: an attribute of 0x20010002 becomes 0x010002 and
      // matches.
      const std::uint32_t type = mpf->entries[i].attribute & kMpfLargeThumbnailMask;
      if (type == kMpfLargeThumbnailVga || type == kMpfLargeThumbnailFullHd)
        Add(previews, JpegAt(file, mpf->StartOf(mpf->entries[i]), mpf->entries[i].size));
    }
}

// A JPEG that starts within the first bytes of a box's content and runs to its end.
std::optional<EmbeddedJpeg> JpegInBox(const ByteSource& file, const Box& box) {
  const ByteReader bytes(file, ByteOrder::kBig);
  // Tries at most 32 starting positions, and at + 3 < box.end keeps the three bytes read inside
  // the box. Looking for the 0xFF of the following marker as well makes a chance match less
  // likely.
  for (std::uint64_t at = box.content; at < box.content + 32 && at + 3 < box.end; ++at)
    if (bytes.U8(at) == 0xFF && bytes.U8(at + 1) == 0xD8 && bytes.U8(at + 2) == 0xFF)
      return JpegAt(file, at, box.end - at);
  return std::nullopt;
}

constexpr std::string_view kCanonPreviewUuid(
    "\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16", 16);

void ReadCr3Previews(const ByteSource& file, EmbeddedPreviews& previews) {
  // Shared by the walks at all levels instead of a new one for each.
  BoxBudget budget;
  const ByteReader bytes(file, ByteOrder::kBig);
  ForEachBox(file, 0, file.size(), budget, [&](const Box& top) {
    if (top.type == "moov") {
      ForEachBox(file, top.content, top.end, budget, [&](const Box& box) {
        if (box.type != "uuid" || !bytes.Matches(box.content, kCanonCr3Uuid))
          return false;
        // The children start after the 16 bytes of the uuid just matched.
        ForEachBox(file, box.content + 16, box.end, budget, [&](const Box& inner) {
          if (inner.type == "THMB")
            Add(previews, JpegInBox(file, inner));
          else if (inner.type == "CMT1")
            ReadTiffPreviews(file, inner.content, inner.end, previews, true);
          return false;
        });
        return true;
      });
    } else if (top.type == "uuid" && bytes.Matches(top.content, kCanonPreviewUuid)) {
      // An 8-byte field, then the PRVW box.
      ForEachBox(file, top.content + 24, top.end, budget, [&](const Box& inner) {
        if (inner.type == "PRVW")
          Add(previews, JpegInBox(file, inner));
        return false;
      });
    }
    return false;
  });
}

void ReadRafPreviews(const ByteSource& file, EmbeddedPreviews& previews) {
  // After the 84-byte header: the JPEG's offset and length, big-endian.
  const ByteReader bytes(file, ByteOrder::kBig);
  const std::uint32_t offset = bytes.U32(84), length = bytes.U32(88);
  if (!bytes.ok())
    return;
  // This check also guarantees that the slice taken below lies within the file.
  const auto jpeg = JpegAt(file, offset, length);
  if (!jpeg)
    return;
  Add(previews, jpeg);
  // The RAF's orientation is the one its JPEG's EXIF notes; its thumbnail comes too.
  EmbeddedPreviews inner;
  // The slice makes the inner offsets count from the JPEG's start. Its whole picture is left out,
  // being the JPEG added just above.
  ReadJpegPreviews(file.Slice(offset, length), inner);
  previews.orientation = inner.orientation;
  for (EmbeddedJpeg thumbnail : inner.jpegs) {
    // Back to file positions: with the JPEG at 148, a thumbnail at 600 inside it lies at 748.
    thumbnail.offset += offset;
    Add(previews, thumbnail);
  }
}

}  // namespace

// Needs jpegs in ascending order, so that the first to reach edge is the smallest that does. With
// long edges 160, 1620 and 6000, an edge of 1000 gives 1620; an edge of 8000 gives the whole
// picture if allowed and present, else 6000.
std::optional<EmbeddedJpeg> EmbeddedPreviews::Best(int edge, bool allowWhole) const {
  for (const EmbeddedJpeg& jpeg : jpegs)
    if (jpeg.LongEdge() >= edge)
      return jpeg;
  if (allowWhole && whole)
    return whole;
  if (!jpegs.empty())
    return jpegs.back();
  // With no previews at all, the whole picture is given whatever allowWhole says, or nothing if
  // there is none.
  return whole;
}

EmbeddedPreviews FindEmbeddedPreviews(const ByteSource& file) {
  EmbeddedPreviews previews;
  // A shorter file gives a shorter head; the real size is passed to KindOfFile beside it.
  std::vector<std::uint8_t> head(static_cast<size_t>(std::min<std::uint64_t>(file.size(), 256)));
  if (!file.Read(0, head.data(), head.size()))
    return previews;
  switch (KindOfFile(head, file.size())) {
    case FileKind::kJpeg:
      ReadJpegPreviews(file, previews);
      break;
    case FileKind::kTiff:
      ReadTiffPreviews(file, 0, file.size(), previews, true);
      break;
    case FileKind::kCr3:
      ReadCr3Previews(file, previews);
      break;
    case FileKind::kRaf:
      ReadRafPreviews(file, previews);
      break;
    default:
      break;
  }
  // Must come after all readers have added their finds. Previews with equal long edges may end up
  // in either order.
  std::sort(
      previews.jpegs.begin(), previews.jpegs.end(),
      [](const EmbeddedJpeg& a, const EmbeddedJpeg& b) { return a.LongEdge() < b.LongEdge(); });
  return previews;
}

}  // namespace lumidrop
