#include "metadata/still_facts.h"

#include "formats/bmff_boxes.h"
#include "formats/riff_chunks.h"
#include "metadata/tiff_facts.h"

namespace lumidrop {
namespace {

constexpr std::uint32_t kMaxItems = 4096;

// The item id of the first item of type "Exif" in an iinf box.
std::optional<std::uint32_t> ExifItemId(const ByteSource& file, const Box& iinf,
                                        BoxBudget& budget) {
  const ByteReader bytes(file, ByteOrder::kBig);
  const std::uint8_t version = bytes.U8(iinf.content);
  const std::uint64_t first = iinf.content + 4 + (version == 0 ? 2 : 4);
  std::optional<std::uint32_t> id;
  ForEachBox(file, first, iinf.end, budget, [&](const Box& infe) {
    if (infe.type != "infe")
      return false;
    const std::uint8_t v = bytes.U8(infe.content);
    if (v < 2)
      return false;  // versions 0 and 1 name no item type
    const std::uint64_t idSize = v == 2 ? 2 : 4;
    const std::uint64_t typeAt = infe.content + 4 + idSize + 2;
    if (typeAt + 4 > infe.end || !bytes.Matches(typeAt, "Exif"))
      return false;
    id = static_cast<std::uint32_t>(bytes.Number(infe.content + 4, static_cast<unsigned>(idSize)));
    return bytes.ok();
  });
  return id;
}

struct Extent {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The first extent of an item in the file, from an iloc box (items stored in the file itself:
// construction method 0).
std::optional<Extent> ItemExtent(const ByteSource& file, const Box& iloc, std::uint32_t item) {
  const ByteReader bytes =
      ByteReader(file, ByteOrder::kBig).Sub(iloc.content, iloc.end - iloc.content);
  const std::uint8_t version = bytes.U8(0);
  if (version > 2)
    return std::nullopt;
  const std::uint8_t sizes = bytes.U8(4), more = bytes.U8(5);
  const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
  const unsigned indexSize = version == 0 ? 0 : (more & 15);
  std::uint64_t at = 6;
  const std::uint32_t count = version < 2 ? bytes.U16(at) : bytes.U32(at);
  at += version < 2 ? 2 : 4;
  for (std::uint32_t i = 0; i < count && i < kMaxItems && bytes.ok(); ++i) {
    const unsigned idSize = version < 2 ? 2 : 4;
    const auto id = static_cast<std::uint32_t>(bytes.Number(at, idSize));
    at += idSize;
    unsigned method = 0;
    if (version >= 1) {
      method = bytes.U16(at) & 15;
      at += 2;
    }
    at += 2;  // data reference index
    const std::uint64_t base = bytes.Number(at, baseSize);
    at += baseSize;
    const std::uint16_t extents = bytes.U16(at);
    at += 2;
    // The extents as one run of bytes: a count of empty fields moves nothing, so none is
    // looped over one by one.
    const std::uint64_t extentSize = std::uint64_t{indexSize} + offsetSize + lengthSize;
    if (!bytes.ok() || !bytes.Has(at, extents * extentSize))
      return std::nullopt;
    if (id == item && extents > 0) {
      if (method != 0)
        return std::nullopt;
      const std::uint64_t offset = bytes.Number(at + indexSize, offsetSize);
      const std::uint64_t length = bytes.Number(at + indexSize + offsetSize, lengthSize);
      if (!bytes.ok() || base > UINT64_MAX - offset)
        return std::nullopt;
      return Extent{base + offset, length};
    }
    at += extents * extentSize;
  }
  return std::nullopt;
}

// Text of UTF-16LE characters from at up to a zero or end, ASCII only (X3F's property values
// are ASCII written as UTF-16).
std::string AsciiOfUtf16(const ByteReader& bytes, std::uint64_t at, std::uint64_t end) {
  std::string text;
  for (; at + 2 <= end && text.size() < 256; at += 2) {
    const std::uint16_t c = bytes.U16(at);
    if (c == 0 || !bytes.ok())
      break;
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

CaptureFacts ReadX3fProperties(const ByteReader& section) {
  CaptureFacts facts;
  const std::uint32_t count = section.U32(8), format = section.U32(12);
  const std::uint64_t chars = 24 + 8 * std::uint64_t{count};
  if (!section.ok() || format != 0 || count > kMaxItems)
    return facts;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t name = chars + 2 * std::uint64_t{section.U32(24 + 8 * i)};
    const std::uint64_t value = chars + 2 * std::uint64_t{section.U32(28 + 8 * i)};
    const std::string key = AsciiOfUtf16(section, name, section.size());
    const std::string text = AsciiOfUtf16(section, value, section.size());
    if (key == "CAMMANUF") {
      facts.maker = text;
    } else if (key == "CAMMODEL") {
      facts.model = text;
    } else if (key == "TIME" && !text.empty() && text.size() <= 12 &&
               text.find_first_not_of("0123456789") == std::string::npos) {
      // The camera's clock as written: read in UTC, so that no zone moves it.
      const auto time = UtcPictureTime(static_cast<std::time_t>(std::stoll(text)));
      if (time && IsCaptureTime(*time)) {
        facts.time = time;
        facts.timeSource = TimeSource::kExif;
      }
    }
  }
  return facts;
}

}  // namespace

CaptureFacts ReadHeifFacts(const ByteSource& file) {
  BoxBudget budget;
  const auto meta = FindTopBox(file, "meta", budget);
  if (!meta)
    return {};
  const auto iinf = FindChildBox(file, *meta, 4, "iinf", budget);
  const auto iloc = FindChildBox(file, *meta, 4, "iloc", budget);
  if (!iinf || !iloc)
    return {};
  const auto item = ExifItemId(file, *iinf, budget);
  if (!item)
    return {};
  const auto extent = ItemExtent(file, *iloc, *item);
  if (!extent || extent->offset >= file.size())
    return {};
  // The item: the offset of the TIFF header after four bytes (usually past "Exif\0\0").
  const std::uint64_t end = extent->length == 0 || extent->length > file.size() - extent->offset
                                ? file.size()
                                : extent->offset + extent->length;
  const ByteReader bytes(file, extent->offset, end, ByteOrder::kBig);
  const std::uint32_t skip = bytes.U32(0);
  if (!bytes.ok() || skip > bytes.size() - 4)
    return {};
  const std::uint64_t tiff = SkipExifMark(file, extent->offset + 4 + skip, end);
  return ReadTiffFacts(file, tiff, end);
}

CaptureFacts ReadCr3Facts(const ByteSource& file) {
  BoxBudget budget;
  const auto moov = FindTopBox(file, "moov", budget);
  if (!moov)
    return {};
  std::optional<Box> canon;
  const ByteReader bytes(file, ByteOrder::kBig);
  ForEachBox(file, moov->content, moov->end, budget, [&](const Box& box) {
    if (box.type == "uuid" && bytes.Matches(box.content, kCanonCr3Uuid))
      canon = box;
    return canon.has_value();
  });
  if (!canon)
    return {};
  CaptureFacts facts;
  ForEachBox(file, canon->content + 16, canon->end, budget, [&](const Box& box) {
    if (box.type == "CMT1") {
      const CaptureFacts ifd0 = ReadTiffFacts(file, box.content, box.end);
      facts.maker = ifd0.maker;
      facts.model = ifd0.model;
      if (!facts.time && ifd0.time) {
        facts.time = ifd0.time;
        facts.timeSource = ifd0.timeSource;
      }
    } else if (box.type == "CMT2") {
      // The Exif IFD, written as the first directory of a TIFF structure of its own.
      const CaptureFacts exif = ReadTiffFacts(file, box.content, box.end);
      if (exif.time) {
        facts.time = exif.time;
        facts.timeSource = exif.timeSource;
      }
    }
    return false;
  });
  return facts;
}

CaptureFacts ReadWebpFacts(const ByteSource& file) {
  CaptureFacts facts;
  int budget = kMaxChunksPerWalk;
  const std::uint64_t end = std::min<std::uint64_t>(
      file.size(), 8 + std::uint64_t{ByteReader(file, ByteOrder::kLittle).U32(4)});
  ForEachChunk(file, 12, end, budget, [&](const RiffChunk& chunk) {
    if (chunk.id != "EXIF")
      return false;
    const std::uint64_t chunkEnd = chunk.data + chunk.size;
    facts = ReadTiffFacts(file, SkipExifMark(file, chunk.data, chunkEnd), chunkEnd);
    return true;
  });
  return facts;
}

CaptureFacts ReadPngFacts(const ByteSource& file) {
  // Chunks after the 8-byte signature: length, type, data, CRC. eXIf stands before the picture
  // data (IDAT) by the standard, but writers put it after too.
  const ByteReader bytes(file, ByteOrder::kBig);
  std::uint64_t at = 8;
  for (int chunks = 0; chunks < kMaxChunksPerWalk && bytes.Has(at, 12); ++chunks) {
    const std::uint32_t length = bytes.U32(at);
    if (!bytes.Has(at + 8, std::uint64_t{length} + 4))
      return {};
    if (bytes.Matches(at + 4, "eXIf"))
      return ReadTiffFacts(file, SkipExifMark(file, at + 8, at + 8 + length), at + 8 + length);
    if (bytes.Matches(at + 4, "IEND"))
      return {};
    at += 12 + std::uint64_t{length};
  }
  return {};
}

CaptureFacts ReadRafFacts(const ByteSource& file) {
  // After the 84-byte header: the JPEG preview's offset and length, big-endian.
  const ByteReader bytes(file, ByteOrder::kBig);
  const std::uint32_t offset = bytes.U32(84), length = bytes.U32(88);
  if (!bytes.ok() || !bytes.Has(offset, length))
    return {};
  return ReadJpegExifFacts(file.Slice(offset, length));
}

CaptureFacts ReadMrwFacts(const ByteSource& file) {
  // "\0MRM" and the length of the blocks that follow; each block: a four-byte name, a length.
  const ByteReader bytes(file, ByteOrder::kBig);
  const std::uint64_t end = std::min<std::uint64_t>(file.size(), 8 + std::uint64_t{bytes.U32(4)});
  std::uint64_t at = 8;
  for (int blocks = 0; blocks < 64 && at + 8 <= end && bytes.ok(); ++blocks) {
    const std::uint32_t length = bytes.U32(at + 4);
    if (!bytes.ok() || length > end - at - 8)
      return {};
    if (bytes.Matches(at, std::string_view("\0TTW", 4)))
      return ReadTiffFacts(file, at + 8, at + 8 + length);
    at += 8 + std::uint64_t{length};
  }
  return {};
}

CaptureFacts ReadX3fFacts(const ByteSource& file) {
  // The directory's offset stands in the file's last four bytes; its entries: offset, length,
  // type of each section.
  const ByteReader bytes(file, ByteOrder::kLittle);
  if (file.size() < 8)
    return {};
  const std::uint32_t directory = bytes.U32(file.size() - 4);
  if (!bytes.ok() || !bytes.Matches(directory, "SECd"))
    return {};
  const std::uint32_t count = bytes.U32(directory + 8);
  CaptureFacts facts;
  for (std::uint32_t i = 0; i < count && i < 64 && bytes.ok(); ++i) {
    const std::uint64_t entry = directory + 12 + 12 * std::uint64_t{i};
    const std::uint32_t offset = bytes.U32(entry), length = bytes.U32(entry + 4);
    if (!bytes.ok() || !bytes.Has(offset, length))
      return facts;
    const ByteReader section = bytes.Sub(offset, length);
    if (bytes.Matches(entry + 8, "PROP") && section.Matches(0, "SECp")) {
      CaptureFacts properties = ReadX3fProperties(section);
      if (properties.time)
        return properties;
      facts.maker = properties.maker;
      facts.model = properties.model;
    } else if (section.Matches(0, "SECi") && section.U32(8) == 18 && length > 28) {
      // A JPEG preview (data format 18) after the image section's 28-byte header.
      CaptureFacts preview = ReadJpegExifFacts(file.Slice(offset + 28, length - 28));
      if (preview.time)
        return preview;
    }
  }
  return facts;
}

}  // namespace lumidrop
