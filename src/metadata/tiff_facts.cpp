#include "metadata/tiff_facts.h"

#include "formats/jpeg_segments.h"
#include "formats/tiff_structure.h"
#include "formats/tiff_tags.h"
#include "metadata/exif_reader.h"

namespace lumidrop {
namespace {

std::string TextOf(const std::string& value) {
  return ExifTextValue(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

}  // namespace

CaptureFacts ReadTiffFacts(const ByteSource& file, std::uint64_t tiffStart, std::uint64_t tiffEnd) {
  CaptureFacts facts;
  if (tiffEnd < tiffStart)
    return facts;
  TiffStructure tiff(ByteReader(file, tiffStart, tiffEnd, ByteOrder::kLittle));
  std::uint32_t ifd0 = 0;
  if (!tiff.ReadHeader(ifd0))
    return facts;
  std::uint32_t exifIfd = 0;
  std::optional<PictureTime> original, digitized;
  const auto dates = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                         std::uint64_t entry) {
    if (type != tiff::kAscii || (tag != tiff::kDateTimeOriginal && tag != tiff::kDateTimeDigitized))
      return;
    const auto text = tiff.Ascii(count, entry);
    const auto time = text ? ParseExifStyleTime(*text) : std::nullopt;
    if (tag == tiff::kDateTimeOriginal && !original)
      original = time;
    else if (tag == tiff::kDateTimeDigitized && !digitized)
      digitized = time;
  };
  tiff.WalkIfd(ifd0, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                         std::uint64_t entry) {
    if ((tag == tiff::kMake || tag == tiff::kModel) && type == tiff::kAscii) {
      if (const auto text = tiff.Ascii(count, entry))
        (tag == tiff::kMake ? facts.maker : facts.model) = TextOf(*text);
    } else if (tag == tiff::kOrientation && type == tiff::kShort && count == 1) {
      facts.orientation = tiff.Read16(entry + 8);
    } else if (tag == tiff::kExifIfd && (type == tiff::kLong || type == tiff::kIfd) && count == 1) {
      exifIfd = tiff.Read32(entry + 8).value_or(0);
    } else {
      dates(tag, type, count, entry);
    }
  });
  if (exifIfd != 0 && exifIfd != ifd0)
    tiff.WalkIfd(exifIfd, dates);
  facts.time = original ? original : digitized;
  if (facts.time)
    facts.timeSource = TimeSource::kExif;
  return facts;
}

CaptureFacts ReadJpegExifFacts(const ByteSource& file) {
  const auto blocks = FindExifBlocks(file, true);
  if (blocks.empty())
    return {};
  return ReadTiffFacts(file, blocks.front().tiffStart,
                       blocks.front().tiffStart + blocks.front().tiffSize);
}

std::uint64_t SkipExifMark(const ByteSource& file, std::uint64_t at, std::uint64_t end) {
  const ByteReader bytes(file, at, end, ByteOrder::kBig);
  return bytes.Matches(0, std::string_view("Exif\0\0", 6)) ? at + 6 : at;
}

}  // namespace lumidrop
