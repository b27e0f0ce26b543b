#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace lumidrop {

// What the frame header (SOFn) of a JPEG declares: the picture's size and each component's
// sampling factors.
struct JpegFrame {
  struct Component {
    int h = 1;  // horizontal sampling factor, 1 to 4
    int v = 1;  // vertical sampling factor, 1 to 4
  };
  int width = 0;
  int height = 0;
  std::vector<Component> components;
  int maxH = 1;
  int maxV = 1;

  // The size of the picture's blocks in pixels (the MCU of an interleaved scan): a lossless
  // transformation moves whole blocks of this size only.
  int BlockWidth() const { return 8 * maxH; }
  int BlockHeight() const { return 8 * maxV; }
  std::uint64_t Pixels() const { return std::uint64_t(width) * std::uint64_t(height); }
  // The bytes the library's coefficient buffers take for the whole picture (two bytes per
  // sample, each component padded to whole blocks as the library pads it).
  std::uint64_t CoefficientBytes() const;
};

// One marker segment before a JPEG's picture data: its marker, the offset of its 0xFF and the
// length its header gives (the two length bytes included, the marker not).
struct JpegSegment {
  unsigned char marker = 0;
  std::uint64_t at = 0;
  size_t length = 0;
};

// Reads size bytes at an offset of the JPEG into into; false when they are not all there.
using JpegByteReader = std::function<bool(std::uint64_t at, unsigned char* into, size_t size)>;

// Calls visit for each segment from SOI up to the picture data, reading only the segment heads
// through readAt, until visit returns true; each segment lies wholly before limit. Stops at
// damage (no marker where one belongs, a segment past limit) and after 1000 segments, far more
// than any camera writes. False when visit never returned true.
bool WalkJpegSegments(const JpegByteReader& readAt, std::uint64_t limit,
                      const std::function<bool(const JpegSegment&)>& visit);
// A reader over bytes in memory.
JpegByteReader ReaderOf(std::span<const unsigned char> jpeg);

// How far into a file its frame header is looked for when the file is not read whole.
inline constexpr std::uint64_t kFrameSearchSize = std::uint64_t{1} << 20;

// The frame header of the JPEG in these bytes, found by walking its markers from SOI; nothing
// when the bytes are no JPEG or its frame header is damaged (no size, no components, a sampling
// factor out of range). Reads only up to the frame header.
std::optional<JpegFrame> ReadJpegFrame(std::span<const unsigned char> jpeg);

// The same from an open file (pread, its offset untouched), reading only the marker heads on
// the way to the frame header.
std::optional<JpegFrame> ReadJpegFrameOfFile(int fd);

}  // namespace lumidrop
