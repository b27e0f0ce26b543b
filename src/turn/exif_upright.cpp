#include "turn/exif_upright.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "formats/jpeg_segments.h"
#include "formats/tiff_structure.h"
#include "formats/tiff_tags.h"
#include "turn/pixel_turn.h"
#include "turn/thumbnail_turn.h"

namespace lumidrop {
namespace {

constexpr size_t kMaxSegmentLength = 65535;

struct ExifBlock {
  size_t segmentStart = 0;  // the 0xFF of the APP1 marker
  size_t tiffStart = 0;     // after "Exif\0\0"
  size_t tiffSize = 0;
};

// Every APP1 segment holding EXIF before the picture data (editors and phone apps may leave
// more than one; viewers differ in which they read).
std::vector<ExifBlock> ExifBlocksOf(std::span<const unsigned char> jpeg) {
  std::vector<ExifBlock> blocks;
  for (const ExifBlockPlace& place : FindExifBlocks(ByteSource(jpeg)))
    blocks.push_back(ExifBlock{static_cast<size_t>(place.segmentAt),
                               static_cast<size_t>(place.tiffStart),
                               static_cast<size_t>(place.tiffSize)});
  return blocks;
}

// The value of a SHORT or LONG entry with one value.
std::optional<std::uint32_t> ReadNumber(const TiffStructure& tiff, std::uint16_t type,
                                        size_t entry) {
  if (type != tiff::kShort && type != tiff::kLong)
    return std::nullopt;
  return tiff.Number(type, entry);
}

bool WriteNumber(TiffEditor& tiff, std::uint16_t type, size_t entry, std::uint32_t value) {
  return tiff.WriteNumber(type, entry, value);
}

// An entry with one SHORT or LONG value, where it stands.
struct NumberEntry {
  size_t entry = 0;
  std::uint16_t type = 0;
  explicit operator bool() const { return entry != 0; }
};

void Remember(NumberEntry& into, std::uint16_t type, std::uint32_t count, size_t entry) {
  if (count == 1 && (type == tiff::kShort || type == tiff::kLong))
    into = NumberEntry{entry, type};
}

// A width and a height entry trade values (a quarter turn); false when a value no longer fits
// its entry's type.
bool TradeValues(TiffEditor& tiff, const NumberEntry& width, const NumberEntry& height) {
  if (!width || !height)
    return true;
  const auto w = ReadNumber(tiff, width.type, width.entry);
  const auto h = ReadNumber(tiff, height.type, height.entry);
  if (!w || !h)
    return true;
  return WriteNumber(tiff, width.type, width.entry, *h) &&
         WriteNumber(tiff, height.type, height.entry, *w);
}

// IFD1's uncompressed thumbnail (RGB or grey, 8 bits a sample, one strip) turned in place,
// with its width, height and rows per strip; false for any other layout.
struct RawThumbnail {
  NumberEntry width, height, compression, photometric, samplesPerPixel, rowsPerStrip, planar;
  NumberEntry stripOffsets, stripByteCounts;
  size_t subsampling = 0;  // the YCbCrSubSampling entry (two SHORTs), 0 without one
  bool bitsPerSampleEight = true;
};

bool TurnRawThumbnail(TiffEditor& tiff, const RawThumbnail& raw, int transform) {
  const auto width = ReadNumber(tiff, raw.width.type, raw.width.entry);
  const auto height = ReadNumber(tiff, raw.height.type, raw.height.entry);
  const auto offset = ReadNumber(tiff, raw.stripOffsets.type, raw.stripOffsets.entry);
  const auto bytes = ReadNumber(tiff, raw.stripByteCounts.type, raw.stripByteCounts.entry);
  const std::uint32_t samples =
      raw.samplesPerPixel
          ? ReadNumber(tiff, raw.samplesPerPixel.type, raw.samplesPerPixel.entry).value_or(0)
          : 1;
  const std::uint32_t photometric =
      raw.photometric ? ReadNumber(tiff, raw.photometric.type, raw.photometric.entry).value_or(9)
                      : 9;
  const std::uint32_t planar =
      raw.planar ? ReadNumber(tiff, raw.planar.type, raw.planar.entry).value_or(0) : 1;
  // YCbCr: TIFF's default chroma is 2 x 2; EXIF thumbnails say 2 x 1 (or 1 x 1).
  const bool ycbcr = samples == 3 && photometric == 6;
  std::uint16_t subH = 2, subV = 2;
  if (raw.subsampling) {
    subH = tiff.Read16(raw.subsampling + 8).value_or(0);
    subV = tiff.Read16(raw.subsampling + 10).value_or(0);
  }
  const bool pairs = ycbcr && subH == 2 && subV == 1;
  const bool colours = (samples == 3 && photometric == 2) || (ycbcr && subH == 1 && subV == 1);
  const bool grey = samples == 1 && photometric <= 1;
  if (!width || !height || !offset || !bytes || *width == 0 || *height == 0 || *width > 4096 ||
      *height > 4096 || !(colours || grey || pairs) || planar != 1 || !raw.bitsPerSampleEight)
    return false;
  const size_t size = size_t{*width} * *height * (pairs ? 2 : samples);
  if (*bytes < size || *offset > tiff.size() || tiff.size() - *offset < size)
    return false;
  if (raw.rowsPerStrip) {
    const auto rows = ReadNumber(tiff, raw.rowsPerStrip.type, raw.rowsPerStrip.entry);
    if (!rows || *rows < *height)
      return false;  // more than one strip
  }
  const std::span<const unsigned char> pixels(tiff.data() + *offset, size);
  const auto turned = pairs
                          ? TurnYCbCr422(pixels, *width, *height, transform)
                          : std::optional(TurnPixels(pixels, *width, *height, samples, transform));
  if (!turned)
    return false;
  std::copy(turned->begin(), turned->end(), tiff.data() + *offset);
  if (TradesWidthAndHeight(transform)) {
    if (!TradeValues(tiff, raw.width, raw.height))
      return false;
    if (raw.rowsPerStrip && !WriteNumber(tiff, raw.rowsPerStrip.type, raw.rowsPerStrip.entry,
                                         std::max(*width, *height)))
      return false;
  }
  return true;
}

// Turns IFD1's JPEG thumbnail within the block; false when it cannot be turned or fit.
bool TurnJpegThumbnail(std::vector<unsigned char>& jpeg, const ExifBlock& block, TiffEditor& tiff,
                       size_t offsetEntry, size_t lengthEntry, int transform) {
  const std::uint32_t thumbOffset = tiff.Read32(offsetEntry + 8).value_or(0);
  const std::uint32_t thumbLength = tiff.Read32(lengthEntry + 8).value_or(0);
  if (thumbOffset == 0 || thumbLength == 0)
    return true;  // no thumbnail
  if (thumbOffset > tiff.size() || tiff.size() - thumbOffset < thumbLength)
    return false;
  const size_t thumbStart = block.tiffStart + thumbOffset;
  const auto turned = TurnJpegThumbnailBytes(
      std::span<const unsigned char>(jpeg.data() + thumbStart, thumbLength), transform);
  if (!turned)
    return false;

  const size_t thumbEnd = thumbOffset + size_t{thumbLength};
  // Zeros or fill bytes after the thumbnail up to the block's end are padding it may take.
  const bool last = std::all_of(tiff.data() + thumbEnd, tiff.data() + tiff.size(),
                                [](unsigned char c) { return c == 0 || c == 0xFF; });
  const size_t room = last ? tiff.size() - thumbOffset : thumbLength;
  if (turned->size() <= room) {
    // In its place; whatever follows keeps its place too.
    std::memcpy(jpeg.data() + thumbStart, turned->data(), turned->size());
    std::memset(jpeg.data() + thumbStart + turned->size(), 0, room - turned->size());
    tiff.Write32(lengthEntry + 8, static_cast<std::uint32_t>(turned->size()));
    return true;
  }
  // The thumbnail takes the end of the block: in its place when it stands last, else appended
  // after everything (which keeps every other offset) with its old bytes cleared.
  const size_t newOffset = last ? thumbOffset : tiff.size();
  const size_t newSegmentLength = 2 + 6 + newOffset + turned->size();
  if (newSegmentLength > kMaxSegmentLength)
    return false;
  tiff.Write32(lengthEntry + 8, static_cast<std::uint32_t>(turned->size()));
  if (!last) {
    tiff.Write32(offsetEntry + 8, static_cast<std::uint32_t>(newOffset));
    std::memset(jpeg.data() + thumbStart, 0, thumbLength);
  }
  jpeg[block.segmentStart + 2] = static_cast<unsigned char>(newSegmentLength >> 8);
  jpeg[block.segmentStart + 3] = static_cast<unsigned char>(newSegmentLength & 0xFF);
  const auto at = static_cast<std::ptrdiff_t>(block.tiffStart + newOffset);
  const auto removed = static_cast<std::ptrdiff_t>(last ? room : 0);
  jpeg.erase(jpeg.begin() + at, jpeg.begin() + at + removed);
  jpeg.insert(jpeg.begin() + at, turned->begin(), turned->end());
  return true;
}

// The pixel dimensions a block of the source gives (PixelXDimension, PixelYDimension).
struct CameraDimensions {
  std::optional<std::uint32_t> pixelX, pixelY;
};

CameraDimensions DimensionsOf(std::span<const unsigned char> source, const ExifBlock& block) {
  CameraDimensions dimensions;
  TiffStructure tiff(ByteReader(ByteSource(source), block.tiffStart,
                                block.tiffStart + block.tiffSize, ByteOrder::kLittle));
  std::uint32_t ifd0 = 0, exifIfd = 0;
  if (!tiff.ReadHeader(ifd0, true))
    return dimensions;
  tiff.WalkIfd(ifd0, [&](auto tag, auto type, auto count, auto entry) {
    if (tag == tiff::kExifIfd && type == tiff::kLong && count == 1)
      exifIfd = tiff.Read32(entry + 8).value_or(0);
  });
  if (exifIfd == 0)
    return dimensions;
  tiff.WalkIfd(exifIfd, [&](auto tag, auto type, auto count, auto entry) {
    if ((tag == tiff::kPixelXDimension || tag == tiff::kPixelYDimension) && count == 1) {
      (tag == tiff::kPixelXDimension ? dimensions.pixelX : dimensions.pixelY) =
          ReadNumber(tiff, type, entry);
    }
  });
  return dimensions;
}

// One EXIF block made upright; oriented tells whether it had an Orientation entry in IFD0.
// camera holds what the same block of the source said.
bool MakeBlockUpright(std::vector<unsigned char>& jpeg, const ExifBlock& block, int transform,
                      const CameraDimensions& camera, bool& oriented) {
  TiffEditor tiff(jpeg.data() + block.tiffStart, block.tiffSize);
  std::uint32_t ifd0 = 0;
  if (!tiff.ReadHeader(ifd0, true))
    return true;  // not a structure anyone reads an orientation from
  const bool trades = TradesWidthAndHeight(transform);

  std::uint32_t exifIfd = 0;
  NumberEntry width, height;
  const std::uint32_t ifd1 = tiff.WalkIfd(ifd0, [&](auto tag, auto type, auto count, auto entry) {
    if (tag == tiff::kOrientation && type == tiff::kShort && count == 1)
      oriented = tiff.Write16(entry + 8, 1) || oriented;
    else if (tag == tiff::kExifIfd && type == tiff::kLong && count == 1)
      exifIfd = tiff.Read32(entry + 8).value_or(0);
    else if (tag == tiff::kImageWidth)
      Remember(width, type, count, entry);
    else if (tag == tiff::kImageLength)
      Remember(height, type, count, entry);
  });
  if (trades && !TradeValues(tiff, width, height))
    return false;
  if (exifIfd != 0) {
    // The library sets these to the turned picture's size in the first block: they get the
    // camera's values again, traded for a quarter turn.
    NumberEntry pixelX, pixelY;
    tiff.WalkIfd(exifIfd, [&](auto tag, auto type, auto count, auto entry) {
      if (tag == tiff::kPixelXDimension)
        Remember(pixelX, type, count, entry);
      else if (tag == tiff::kPixelYDimension)
        Remember(pixelY, type, count, entry);
    });
    if (pixelX && pixelY && camera.pixelX && camera.pixelY &&
        !(WriteNumber(tiff, pixelX.type, pixelX.entry, trades ? *camera.pixelY : *camera.pixelX) &&
          WriteNumber(tiff, pixelY.type, pixelY.entry, trades ? *camera.pixelX : *camera.pixelY)))
      return false;
  }
  if (ifd1 == 0 || ifd1 == ifd0)
    return true;

  size_t offsetEntry = 0, lengthEntry = 0;
  RawThumbnail raw;
  tiff.WalkIfd(ifd1, [&](auto tag, auto type, auto count, auto entry) {
    switch (tag) {
      case tiff::kOrientation:
        if (type == tiff::kShort && count == 1)
          tiff.Write16(entry + 8, 1);
        break;
      case tiff::kThumbnailOffset:
        if (count == 1)
          offsetEntry = entry;
        break;
      case tiff::kThumbnailLength:
        if (count == 1)
          lengthEntry = entry;
        break;
      case tiff::kImageWidth:
        Remember(raw.width, type, count, entry);
        break;
      case tiff::kImageLength:
        Remember(raw.height, type, count, entry);
        break;
      case tiff::kCompression:
        Remember(raw.compression, type, count, entry);
        break;
      case tiff::kPhotometric:
        Remember(raw.photometric, type, count, entry);
        break;
      case tiff::kSamplesPerPixel:
        Remember(raw.samplesPerPixel, type, count, entry);
        break;
      case tiff::kRowsPerStrip:
        Remember(raw.rowsPerStrip, type, count, entry);
        break;
      case tiff::kPlanarConfiguration:
        Remember(raw.planar, type, count, entry);
        break;
      case tiff::kStripOffsets:
        Remember(raw.stripOffsets, type, count, entry);
        if (count != 1)
          raw.stripOffsets = {};  // several strips: a layout of its own
        break;
      case tiff::kStripByteCounts:
        Remember(raw.stripByteCounts, type, count, entry);
        break;
      case tiff::kYCbCrSubSampling:
        if (type == tiff::kShort && count == 2)
          raw.subsampling = entry;
        break;
      case tiff::kBitsPerSample: {
        // 8 for each sample: inline for up to two, else at an offset.
        const size_t values = count <= 2 ? entry + 8 : tiff.Read32(entry + 8).value_or(0);
        for (std::uint32_t i = 0; i < count && i < 4; ++i)
          raw.bitsPerSampleEight = raw.bitsPerSampleEight && type == tiff::kShort &&
                                   tiff.Read16(values + 2 * i) == std::optional<std::uint16_t>(8);
        break;
      }
      default:
        break;
    }
  });
  if (offsetEntry != 0 && lengthEntry != 0) {
    // Its size entries first: turning it may move the block's bytes.
    if (trades && !TradeValues(tiff, raw.width, raw.height))
      return false;
    return TurnJpegThumbnail(jpeg, block, tiff, offsetEntry, lengthEntry, transform);
  }
  const auto compression = ReadNumber(tiff, raw.compression.type, raw.compression.entry);
  if (raw.stripOffsets || (compression && *compression == 1))
    return TurnRawThumbnail(tiff, raw, transform);
  return true;
}

}  // namespace

bool MakeExifUpright(std::vector<unsigned char>& jpeg, std::span<const unsigned char> source,
                     int transform, bool orientationRequired) {
  const auto blocks = ExifBlocksOf(jpeg);
  const auto sourceBlocks = ExifBlocksOf(source);
  // From the last block to the first: a block that grows moves only the ones after it.
  bool oriented = false;
  for (size_t i = blocks.size(); i-- > 0;) {
    const CameraDimensions camera =
        i < sourceBlocks.size() ? DimensionsOf(source, sourceBlocks[i]) : CameraDimensions{};
    if (!MakeBlockUpright(jpeg, blocks[i], transform, camera, oriented))
      return false;
  }
  // Without an Orientation to set, the picture would be turned twice by every viewer.
  return oriented || !orientationRequired;
}

}  // namespace lumidrop
