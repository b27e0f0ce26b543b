#include "engine/exif_upright.h"

#include <turbojpeg.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "engine/jpeg_frame.h"

namespace lumidrop {
namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagPixelX = 0xA002;
constexpr std::uint16_t kTagPixelY = 0xA003;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint16_t kTagThumbnailLength = 0x0202;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr size_t kMaxSegmentLength = 65535;
// 4096 x 4096 pixels without subsampling: far beyond any thumbnail.
constexpr std::uint64_t kMaxThumbnailCoefficientBytes = std::uint64_t{96} << 20;

// The TIFF structure inside an APP1 block, read and written in its own byte order. Every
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

 private:
  unsigned char* data_;
  size_t size_;
  bool little_ = true;
};

struct ExifBlock {
  size_t segmentStart = 0;  // the 0xFF of the APP1 marker
  size_t tiffStart = 0;     // after "Exif\0\0"
  size_t tiffSize = 0;
};

// The first APP1 segment holding EXIF before the picture data.
std::optional<ExifBlock> FindExifBlock(const std::vector<unsigned char>& jpeg) {
  std::optional<ExifBlock> block;
  WalkJpegSegments(ReaderOf(jpeg), jpeg.size(), [&](const JpegSegment& segment) {
    const size_t at = static_cast<size_t>(segment.at);
    if (segment.marker != 0xE1 || segment.length < 2 + 6 + 8 ||
        std::memcmp(jpeg.data() + at + 4, "Exif\0\0", 6) != 0)
      return false;
    block = ExifBlock{at, at + 10, segment.length - 8};
    return true;
  });
  return block;
}

struct TjHandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
struct TjBufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// The thumbnail turned by the transformation, its partial edge blocks trimmed.
std::optional<std::vector<unsigned char>> TurnThumbnail(const unsigned char* data, size_t size,
                                                        int transform) {
  // A thumbnail lives in a 64 KiB block: one that declares more pixels than a block could
  // hold in any sensible way is forged or damaged.
  const auto frame = ReadJpegFrame(std::span<const unsigned char>(data, size));
  if (!frame || frame->CoefficientBytes() > kMaxThumbnailCoefficientBytes)
    return std::nullopt;
  std::unique_ptr<void, TjHandleCloser> handle(tjInitTransform());
  if (!handle)
    return std::nullopt;
  tjtransform options{};
  options.op = transform;
  options.options = TJXOPT_TRIM;
  unsigned char* raw = nullptr;
  unsigned long rawSize = 0;
  const int rc = tjTransform(handle.get(), data, size, 1, &raw, &rawSize, &options,
                             TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS);
  std::unique_ptr<unsigned char, TjBufferFree> result(raw);
  if (rc != 0 || !result || rawSize == 0)
    return std::nullopt;
  return std::vector<unsigned char>(result.get(), result.get() + rawSize);
}

}  // namespace

bool MakeExifUpright(std::vector<unsigned char>& jpeg, int transform, int width, int height) {
  const auto block = FindExifBlock(jpeg);
  if (!block)
    return false;
  TiffView tiff(jpeg.data() + block->tiffStart, block->tiffSize);
  std::uint32_t ifd0 = 0;
  if (!tiff.ReadHeader(ifd0))
    return false;

  std::uint32_t exifIfd = 0;
  bool upright = false;
  const std::uint32_t ifd1 = tiff.WalkIfd(ifd0, [&](auto tag, auto type, auto count, auto entry) {
    if (tag == kTagOrientation && type == kTypeShort && count == 1)
      upright = tiff.Write16(entry + 8, 1);
    else if (tag == kTagExifIfd && type == kTypeLong && count == 1)
      exifIfd = tiff.Read32(entry + 8).value_or(0);
  });
  if (exifIfd != 0) {
    tiff.WalkIfd(exifIfd, [&](auto tag, auto type, auto count, auto entry) {
      if ((tag != kTagPixelX && tag != kTagPixelY) || count != 1)
        return;
      const int value = tag == kTagPixelX ? width : height;
      if (type == kTypeShort && value <= 0xFFFF)
        tiff.Write16(entry + 8, static_cast<std::uint16_t>(value));
      else if (type == kTypeLong)
        tiff.Write32(entry + 8, static_cast<std::uint32_t>(value));
    });
  }
  if (!upright)
    return false;  // the picture would be turned twice by every viewer
  if (ifd1 == 0)
    return true;

  std::uint32_t thumbOffset = 0, thumbLength = 0;
  size_t offsetEntry = 0, lengthEntry = 0;
  tiff.WalkIfd(ifd1, [&](auto tag, auto, auto count, auto entry) {
    if (tag == kTagThumbnailOffset && count == 1) {
      thumbOffset = tiff.Read32(entry + 8).value_or(0);
      offsetEntry = entry;
    } else if (tag == kTagThumbnailLength && count == 1) {
      thumbLength = tiff.Read32(entry + 8).value_or(0);
      lengthEntry = entry;
    }
  });
  if (thumbOffset == 0 || thumbLength == 0 || offsetEntry == 0 || lengthEntry == 0)
    return true;  // no thumbnail
  if (thumbOffset > tiff.size() || tiff.size() - thumbOffset < thumbLength)
    return false;
  const size_t thumbStart = block->tiffStart + thumbOffset;
  const auto turned = TurnThumbnail(jpeg.data() + thumbStart, thumbLength, transform);
  if (!turned)
    return false;

  const size_t thumbEnd = thumbOffset + size_t{thumbLength};
  if (turned->size() <= thumbLength && thumbEnd < tiff.size()) {
    // Something follows the thumbnail inside the block: it keeps its place.
    std::memcpy(jpeg.data() + thumbStart, turned->data(), turned->size());
    std::memset(jpeg.data() + thumbStart + turned->size(), 0, thumbLength - turned->size());
    tiff.Write32(lengthEntry + 8, static_cast<std::uint32_t>(turned->size()));
    return true;
  }
  // The thumbnail takes the end of the block: in its place when it stands last, else appended
  // after everything (which keeps every other offset) with its old bytes cleared.
  const bool last = thumbEnd == tiff.size();
  const size_t newOffset = last ? thumbOffset : tiff.size();
  const size_t newSegmentLength = 2 + 6 + newOffset + turned->size();
  if (newSegmentLength > kMaxSegmentLength)
    return false;
  tiff.Write32(lengthEntry + 8, static_cast<std::uint32_t>(turned->size()));
  if (!last) {
    tiff.Write32(offsetEntry + 8, static_cast<std::uint32_t>(newOffset));
    std::memset(jpeg.data() + thumbStart, 0, thumbLength);
  }
  jpeg[block->segmentStart + 2] = static_cast<unsigned char>(newSegmentLength >> 8);
  jpeg[block->segmentStart + 3] = static_cast<unsigned char>(newSegmentLength & 0xFF);
  const auto at = static_cast<std::ptrdiff_t>(block->tiffStart + newOffset);
  const auto removed = static_cast<std::ptrdiff_t>(last ? thumbLength : 0);
  jpeg.erase(jpeg.begin() + at, jpeg.begin() + at + removed);
  jpeg.insert(jpeg.begin() + at, turned->begin(), turned->end());
  return true;
}

}  // namespace lumidrop
