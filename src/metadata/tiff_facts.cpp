#include "metadata/tiff_facts.h"

#include <cstring>
#include <vector>

#include "metadata/exif_reader.h"

namespace lumidrop {
namespace {

constexpr std::uint16_t kTagMake = 0x010F;
constexpr std::uint16_t kTagModel = 0x0110;
constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;
constexpr std::uint16_t kTagDateTimeDigitized = 0x9004;
constexpr std::uint16_t kTypeAscii = 2;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kMaxEntries = 1000;
constexpr size_t kMaxText = 1024;
// How far into a JPEG its EXIF block is looked for, and over how many segments.
constexpr std::uint64_t kJpegSearchEnd = std::uint64_t{1} << 20;
constexpr int kMaxSegments = 64;

class TiffWalker {
 public:
  TiffWalker(const FileBytes& file, std::uint64_t start, std::uint64_t end)
      : file_(file), start_(start), end_(std::min(end, file.size())) {}

  bool ReadHeader(std::uint32_t& firstIfd) {
    std::uint8_t mark[2];
    if (end_ < start_ + 8 || !file_.Read(start_, mark, 2))
      return false;
    if (mark[0] == 'I' && mark[1] == 'I')
      little_ = true;
    else if (mark[0] == 'M' && mark[1] == 'M')
      little_ = false;
    else
      return false;
    const auto first = file_.Read32(start_ + 4, little_);
    if (!first)
      return false;
    firstIfd = *first;
    return true;
  }

  // Calls visit(tag, type, count, entry position) for each entry of the IFD at offset.
  template <typename Visit>
  void Walk(std::uint32_t offset, Visit visit) const {
    const auto count = Read16(offset);
    if (!count || *count > kMaxEntries)
      return;
    for (std::uint32_t i = 0; i < *count; ++i) {
      const std::uint64_t entry = std::uint64_t{offset} + 2 + 12 * i;
      const auto tag = Read16(entry), type = Read16(entry + 2);
      const auto values = Read32(entry + 4);
      if (!tag || !type || !values)
        return;
      visit(*tag, *type, *values, entry);
    }
  }

  std::optional<std::string> Ascii(std::uint32_t count, std::uint64_t entry) const {
    if (count == 0 || count > kMaxText)
      return std::nullopt;
    std::uint64_t at = entry + 8;
    if (count > 4) {
      const auto offset = Read32(entry + 8);
      if (!offset)
        return std::nullopt;
      at = *offset;
    }
    if (at > end_ - start_ || end_ - start_ - at < count)
      return std::nullopt;
    return file_.Text(start_ + at, count, kMaxText);
  }

  std::optional<std::uint16_t> Read16(std::uint64_t at) const {
    return InBounds(at, 2) ? file_.Read16(start_ + at, little_) : std::nullopt;
  }
  std::optional<std::uint32_t> Read32(std::uint64_t at) const {
    return InBounds(at, 4) ? file_.Read32(start_ + at, little_) : std::nullopt;
  }

 private:
  bool InBounds(std::uint64_t at, std::uint64_t size) const {
    return at <= end_ - start_ && end_ - start_ - at >= size;
  }

  const FileBytes& file_;
  std::uint64_t start_, end_;
  bool little_ = true;
};

std::string TextOf(const std::string& value) {
  return ExifTextValue(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

}  // namespace

CaptureFacts ReadTiffFacts(const FileBytes& file, std::uint64_t tiffStart, std::uint64_t tiffEnd) {
  CaptureFacts facts;
  if (tiffEnd < tiffStart)
    return facts;
  TiffWalker tiff(file, tiffStart, tiffEnd);
  std::uint32_t ifd0 = 0;
  if (!tiff.ReadHeader(ifd0))
    return facts;
  std::uint32_t exifIfd = 0;
  std::optional<PictureTime> original, digitized;
  const auto dates = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                         std::uint64_t entry) {
    if (type != kTypeAscii || (tag != kTagDateTimeOriginal && tag != kTagDateTimeDigitized))
      return;
    const auto text = tiff.Ascii(count, entry);
    const auto time = text ? ParseExifStyleTime(*text) : std::nullopt;
    if (tag == kTagDateTimeOriginal && !original)
      original = time;
    else if (tag == kTagDateTimeDigitized && !digitized)
      digitized = time;
  };
  tiff.Walk(ifd0,
            [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint64_t entry) {
              if ((tag == kTagMake || tag == kTagModel) && type == kTypeAscii) {
                if (const auto text = tiff.Ascii(count, entry))
                  (tag == kTagMake ? facts.maker : facts.model) = TextOf(*text);
              } else if (tag == kTagOrientation && type == kTypeShort && count == 1) {
                facts.orientation = tiff.Read16(entry + 8);
              } else if (tag == kTagExifIfd && (type == kTypeLong || type == 13) && count == 1) {
                exifIfd = tiff.Read32(entry + 8).value_or(0);
              } else {
                dates(tag, type, count, entry);
              }
            });
  if (exifIfd != 0 && exifIfd != ifd0)
    tiff.Walk(exifIfd, dates);
  facts.time = original ? original : digitized;
  return facts;
}

CaptureFacts ReadJpegExifFacts(const FileBytes& file) {
  std::uint8_t head[10];
  if (!file.Read(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8)
    return {};
  std::uint64_t at = 2;
  for (int segment = 0; segment < kMaxSegments && at < kJpegSearchEnd; ++segment) {
    if (!file.Read(at, head, 4) || head[0] != 0xFF)
      return {};
    const std::uint8_t marker = head[1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9 || marker == 0xD8)
      return {};  // the picture data: no EXIF before it
    const std::uint64_t length = std::uint64_t{head[2]} << 8 | head[3];
    if (length < 2)
      return {};
    if (marker == 0xE1 && length >= 2 + 6 + 8 && file.Read(at + 4, head, 6) &&
        std::memcmp(head, "Exif\0\0", 6) == 0)
      return ReadTiffFacts(file, at + 10, at + 2 + length);
    at += 2 + length;
  }
  return {};
}

}  // namespace lumidrop
