#include "formats/jpeg_segments.h"

#include <algorithm>

namespace lumidrop {
namespace {

bool IsFrameMarker(unsigned char marker) {
  // SOF0 to SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressiveFrame(unsigned char marker) {
  return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
  return (a + b - 1) / b;
}

struct Marker {
  std::uint64_t at = 0;  // its 0xFF (the last of a run of fill bytes)
  unsigned char code = 0;
  std::uint64_t stray = 0;
};

// The next marker from at on, as libjpeg's next_marker finds it: bytes other than 0xFF are
// skipped, fill bytes too, and a 0xFF 0x00 pair is no marker. Reads the source in small chunks.
std::optional<Marker> NextMarker(const ByteSource& jpeg, std::uint64_t at,
                                 std::uint64_t strayAllowed) {
  Marker found;
  std::vector<unsigned char> chunk;
  bool afterFF = false;
  while (at < jpeg.size()) {
    const size_t count = static_cast<size_t>(std::min<std::uint64_t>(jpeg.size() - at, 512));
    chunk.resize(count);
    if (!jpeg.Read(at, chunk.data(), count))
      return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
      const unsigned char byte = chunk[i];
      if (afterFF && byte != 0xFF && byte != 0x00) {
        found.at = at + i - 1;
        found.code = byte;
        return found;
      }
      if (afterFF && byte == 0x00)
        found.stray += 2;  // a stuffed zero outside a scan: skipped as libjpeg skips it
      else if (byte != 0xFF)
        ++found.stray;
      afterFF = byte == 0xFF;
      if (found.stray > strayAllowed)
        return std::nullopt;
    }
    at += count;
  }
  return std::nullopt;
}

std::optional<JpegFrame> ParseFrame(std::span<const unsigned char> segment, unsigned char marker) {
  // precision, height (2), width (2), component count, then 3 bytes per component.
  if (segment.size() < 6)
    return std::nullopt;
  JpegFrame frame;
  frame.progressive = IsProgressiveFrame(marker);
  frame.marker = marker;
  frame.height = segment[1] << 8 | segment[2];
  frame.width = segment[3] << 8 | segment[4];
  const size_t count = segment[5];
  if (frame.width == 0 || frame.height == 0 || count == 0 || segment.size() < 6 + 3 * count)
    return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char factors = segment[6 + 3 * i + 1];
    JpegFrame::Component component{factors >> 4, factors & 0x0F, segment[6 + 3 * i]};
    if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
      return std::nullopt;
    frame.maxH = std::max(frame.maxH, component.h);
    frame.maxV = std::max(frame.maxV, component.v);
    frame.components.push_back(component);
  }
  return frame;
}

struct WalkResult {
  JpegWalkEnd end = JpegWalkEnd::kDamaged;
  std::uint64_t scanAt = 0;           // the first scan header's 0xFF
  std::uint64_t strayBeforeScan = 0;  // stray bytes between the last segment and it
};

// Walks the segments and also tells where the first scan header stands.
WalkResult Walk(const ByteSource& jpeg, const std::function<bool(const JpegSegment&)>& visit) {
  WalkResult result;
  unsigned char head[4];
  if (!jpeg.Read(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8)
    return result;
  std::uint64_t at = 2;
  std::uint64_t strayLeft = kMaxJpegStrayBytes;
  for (int segments = 0; segments < kMaxJpegSegments; ++segments) {
    const auto marker = NextMarker(jpeg, at, strayLeft);
    if (!marker)
      return result;
    strayLeft -= marker->stray;
    if (marker->code == 0xDA || marker->code == 0xD9) {
      result = {JpegWalkEnd::kPictureData, marker->at, marker->stray};
      return result;
    }
    if (marker->code == 0xD8 || (marker->code >= 0xD0 && marker->code <= 0xD7) ||
        marker->code == 0x01)
      return result;  // markers without a length where segments belong
    if (!jpeg.Read(marker->at + 2, head, 2))
      return result;
    const size_t length = size_t{head[0]} << 8 | head[1];
    if (length < 2 || marker->at + 2 + length > jpeg.size())
      return result;
    if (visit(JpegSegment{marker->code, marker->at, length, marker->stray})) {
      result.end = JpegWalkEnd::kStopped;
      return result;
    }
    at = marker->at + 2 + length;
  }
  return result;
}

}  // namespace

std::uint64_t JpegFrame::ComponentBlocks(const Component& c) const {
  // Blocks of the component's own plane, rounded up to whole MCUs as the library allocates.
  const std::uint64_t blocksWide =
      CeilDiv(CeilDiv(std::uint64_t(width) * c.h, std::uint64_t(maxH)), 8);
  const std::uint64_t blocksHigh =
      CeilDiv(CeilDiv(std::uint64_t(height) * c.v, std::uint64_t(maxV)), 8);
  return CeilDiv(blocksWide, c.h) * c.h * CeilDiv(blocksHigh, c.v) * c.v;
}

std::uint64_t JpegFrame::CoefficientBytes() const {
  std::uint64_t bytes = 0;
  for (const Component& c : components) bytes += ComponentBlocks(c) * 64 * 2;
  return bytes;
}

JpegWalkEnd WalkJpegSegments(const ByteSource& jpeg,
                             const std::function<bool(const JpegSegment&)>& visit) {
  return Walk(jpeg, visit).end;
}

std::optional<std::vector<unsigned char>> WithoutStrayBytes(std::span<const unsigned char> jpeg) {
  std::vector<unsigned char> clean(jpeg.begin(), jpeg.begin() + std::min<size_t>(2, jpeg.size()));
  bool stray = false;
  const WalkResult walk = Walk(ByteSource(jpeg), [&](const JpegSegment& segment) {
    stray = stray || segment.strayBefore > 0;
    const auto from = jpeg.begin() + static_cast<std::ptrdiff_t>(segment.at);
    clean.insert(clean.end(), from, from + 2 + static_cast<std::ptrdiff_t>(segment.length));
    return false;
  });
  // Fill bytes are no stray bytes: only a picture with bytes libjpeg warns about is rewritten.
  if (walk.end != JpegWalkEnd::kPictureData || !(stray || walk.strayBeforeScan > 0))
    return std::nullopt;
  clean.insert(clean.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(walk.scanAt), jpeg.end());
  return clean;
}

std::vector<ExifBlockPlace> FindExifBlocks(const ByteSource& jpeg, bool firstOnly) {
  std::vector<ExifBlockPlace> blocks;
  const ByteReader bytes(jpeg, ByteOrder::kBig);
  WalkJpegSegments(jpeg, [&](const JpegSegment& segment) {
    // A TIFF header at least after the mark.
    if (segment.marker != 0xE1 || segment.length < 2 + 6 + 8 ||
        !bytes.Matches(segment.at + 4, std::string_view("Exif\0\0", 6)))
      return false;
    blocks.push_back(ExifBlockPlace{segment.at, segment.at + 10, segment.length - 8});
    return firstOnly;
  });
  return blocks;
}

std::optional<JpegFrame> ReadJpegFrame(const ByteSource& jpeg) {
  std::optional<JpegFrame> frame;
  WalkJpegSegments(jpeg, [&](const JpegSegment& segment) {
    if (!IsFrameMarker(segment.marker))
      return false;
    std::vector<unsigned char> bytes(segment.length - 2);
    if (jpeg.Read(segment.at + 4, bytes.data(), bytes.size()))
      frame = ParseFrame(bytes, segment.marker);
    return true;
  });
  return frame;
}

namespace {

// Walks a JPEG's first picture: its segments, then every scan header (scan is called with the
// offset of its 0xFF and its length) and the entropy-coded data after it, up to EOI. Returns
// where the picture ends: just after its EOI; nothing when it holds no complete picture.
std::optional<size_t> WalkPicture(std::span<const unsigned char> jpeg,
                                  const std::function<bool(size_t, size_t)>& scan) {
  // The segments before the first scan as the walk finds them, stray bytes included; then the
  // scans, whose entropy-coded data runs up to the next marker.
  const WalkResult walk = Walk(ByteSource(jpeg), [](const JpegSegment&) { return false; });
  if (walk.end != JpegWalkEnd::kPictureData)
    return std::nullopt;
  const size_t size = jpeg.size();
  size_t at = static_cast<size_t>(walk.scanAt);
  bool inScan = false;
  while (at + 1 < size) {
    if (jpeg[at] != 0xFF) {
      if (!inScan)
        return std::nullopt;  // no marker where one belongs
      ++at;
      continue;
    }
    const unsigned char marker = jpeg[at + 1];
    // Inside a scan: a stuffed zero, a restart marker or a fill byte is picture data.
    if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
      if (!inScan && marker != 0xFF)
        return std::nullopt;
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9)
      return at + 2;
    if (marker == 0xD8 || marker == 0x01)
      return std::nullopt;
    if (at + 4 > size)
      return std::nullopt;
    const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (length < 2 || at + 2 + length > size)
      return std::nullopt;
    // After a scan header comes its entropy-coded data, up to the next marker.
    inScan = marker == 0xDA;
    if (inScan && !scan(at, length))
      return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<size_t> JpegImageEnd(std::span<const unsigned char> jpeg) {
  return WalkPicture(jpeg, [](size_t, size_t) { return true; });
}

std::optional<JpegScanCost> ReadJpegScanCost(std::span<const unsigned char> jpeg) {
  const auto frame = ReadJpegFrame(jpeg);
  if (!frame)
    return std::nullopt;
  std::uint64_t largest = 0;
  for (const JpegFrame::Component& c : frame->components)
    largest = std::max(largest, frame->ComponentBlocks(c));
  JpegScanCost cost;
  const auto end = WalkPicture(jpeg, [&](size_t at, size_t length) {
    // The scan header: the count of its components, then two bytes for each.
    const size_t count = length >= 3 ? jpeg[at + 4] : 0;
    if (length < 2 + 1 + 2 * count)
      return false;
    ++cost.scans;
    for (size_t i = 0; i < count; ++i) {
      const int id = jpeg[at + 5 + 2 * i];
      const auto named = std::find_if(frame->components.begin(), frame->components.end(),
                                      [id](const JpegFrame::Component& c) { return c.id == id; });
      cost.blockVisits +=
          named == frame->components.end() ? largest : frame->ComponentBlocks(*named);
    }
    return true;
  });
  if (!end)
    return std::nullopt;
  cost.end = *end;
  return cost;
}

}  // namespace lumidrop
