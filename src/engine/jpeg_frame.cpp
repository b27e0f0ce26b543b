/*
 * Finds a JPEG's frame header and works out the picture's size, sampling factors and coefficient
 * memory without decoding it. WalkJpegSegments does the marker walk for both memory and files,
 * getting its bytes through a reader function. The two ReadJpegFrame functions pass it a visitor
 * that stops at the first frame marker and gives the segment's body to ParseFrame.
 */
#include "engine/jpeg_frame.h"

#include <algorithm>

#include "platform/file_ops.h"

namespace lumidrop {
namespace {

bool IsFrameMarker(unsigned char marker) {
  // SOF0 to SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
  return (a + b - 1) / b;
}

// The segment starts after the two length bytes. A count larger than the bytes present is refused
// before the loop reads them.
std::optional<JpegFrame> ParseFrame(std::span<const unsigned char> segment) {
  // precision, height (2), width (2), component count, then 3 bytes per component.
  if (segment.size() < 6)
    return std::nullopt;
  JpegFrame frame;
  frame.height = segment[1] << 8 | segment[2];
  frame.width = segment[3] << 8 | segment[4];
  const size_t count = segment[5];
  if (frame.width == 0 || frame.height == 0 || count == 0 || segment.size() < 6 + 3 * count)
    return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    // The second of a component's three bytes holds both factors: 0x21 means h 2 and v 1.
    const unsigned char factors = segment[6 + 3 * i + 1];
    JpegFrame::Component component{factors >> 4, factors & 0x0F};
    if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
      return std::nullopt;
    frame.maxH = std::max(frame.maxH, component.h);
    frame.maxV = std::max(frame.maxV, component.v);
    frame.components.push_back(component);
  }
  return frame;
}

}  // namespace

// For 100 by 50 pixels with factors 2x2, 1x1 and 1x1, the first component needs 13 by 7 blocks,
// padded to 14 by 8, or 14336 bytes. The others take 7 by 4 blocks, 3584 bytes each, for a total
// of 21504.
std::uint64_t JpegFrame::CoefficientBytes() const {
  std::uint64_t bytes = 0;
  for (const Component& c : components) {
    // Blocks of the component's own plane, rounded up to whole MCUs as the library allocates.
    const std::uint64_t blocksWide =
        CeilDiv(CeilDiv(std::uint64_t(width) * c.h, std::uint64_t(maxH)), 8);
    const std::uint64_t blocksHigh =
        CeilDiv(CeilDiv(std::uint64_t(height) * c.v, std::uint64_t(maxV)), 8);
    bytes += CeilDiv(blocksWide, c.h) * c.h * CeilDiv(blocksHigh, c.v) * c.v * 64 * 2;
  }
  return bytes;
}

bool WalkJpegSegments(const JpegByteReader& readAt, std::uint64_t limit,
                      const std::function<bool(const JpegSegment&)>& visit) {
  unsigned char head[4];
  if (!readAt(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8)
    return false;
  std::uint64_t at = 2;
  // Fill bytes use up rounds of this loop too, so a long run of 0xFF also ends the walk.
  for (int segments = 0; segments < 1000; ++segments) {
    if (at + 4 > limit || !readAt(at, head, 4) || head[0] != 0xFF)
      return false;
    const unsigned char marker = head[1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7))
      return false;  // the picture data, or damage
    const size_t length = size_t{head[2]} << 8 | head[3];
    if (length < 2 || at + 2 + length > limit)
      return false;
    if (visit(JpegSegment{marker, at, length}))
      return true;
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
    // followed by one at 20.
    at += 2 + length;
  }
  return false;
}

JpegByteReader ReaderOf(std::span<const unsigned char> jpeg) {
  // The lambda copies the span, not the bytes, so the JPEG must outlive the reader.
  return [jpeg](std::uint64_t at, unsigned char* into, size_t size) {
    // Testing at first keeps the subtraction from wrapping below zero.
    if (at > jpeg.size() || jpeg.size() - at < size)
      return false;
    std::copy_n(jpeg.begin() + static_cast<std::ptrdiff_t>(at), size, into);
    return true;
  };
}

std::optional<JpegFrame> ReadJpegFrame(std::span<const unsigned char> jpeg) {
  std::optional<JpegFrame> frame;
  WalkJpegSegments(ReaderOf(jpeg), jpeg.size(), [&](const JpegSegment& segment) {
    if (!IsFrameMarker(segment.marker))
      return false;
    frame = ParseFrame(jpeg.subspan(segment.at + 4, segment.length - 2));
    // True ends the walk even if the header was damaged; frame is then empty, so the walk's own
    // result is not needed.
    return true;
  });
  return frame;
}

std::optional<JpegFrame> ReadJpegFrameOfFile(int fd) {
  const JpegByteReader readAt = [fd](std::uint64_t at, unsigned char* into, size_t size) {
    return ReadFullyAt(fd, into, size, at);
  };
  std::optional<JpegFrame> frame;
  WalkJpegSegments(readAt, kFrameSearchSize, [&](const JpegSegment& segment) {
    if (!IsFrameMarker(segment.marker))
      return false;
    // The walker has checked that length is at least 2, and its two-byte field keeps this buffer
    // under 64 KiB.
    std::vector<unsigned char> bytes(segment.length - 2);
    if (readAt(segment.at + 4, bytes.data(), bytes.size()))
      frame = ParseFrame(bytes);
    return true;
  });
  return frame;
}

}  // namespace lumidrop
