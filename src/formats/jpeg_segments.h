#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "formats/byte_reader.h"

namespace lumidrop {

// One marker segment before a JPEG's picture data: its marker, the offset of its 0xFF and the
// length its header gives (the two length bytes included, the marker not). strayBefore counts
// the bytes that are no marker and were skipped on the way to it, as libjpeg skips them with a
// warning (a writer's stray bytes between segments).
struct JpegSegment {
  unsigned char marker = 0;
  std::uint64_t at = 0;
  size_t length = 0;
  std::uint64_t strayBefore = 0;
};

// The walk's one set of limits: far more than any camera writes.
inline constexpr int kMaxJpegSegments = 1000;
inline constexpr std::uint64_t kMaxJpegStrayBytes = 65536;

// What the walk of a JPEG's marker segments found where it stopped.
enum class JpegWalkEnd {
  kStopped,      // visit returned true
  kPictureData,  // the first scan header (SOS) or EOI: every segment before it was visited
  kDamaged,      // no SOI, a length that is no length or passes the end, too many segments or
                 // stray bytes, or the end of the bytes
};

// Calls visit for each segment after SOI up to the picture data (the SOS segment itself is not
// visited), reading only what it needs of the source (segment heads), until visit returns true.
// Fill bytes (0xFF) and stray bytes between segments are skipped as libjpeg skips them.
JpegWalkEnd WalkJpegSegments(const ByteSource& jpeg,
                             const std::function<bool(const JpegSegment&)>& visit);
inline JpegWalkEnd WalkJpegSegments(std::span<const unsigned char> jpeg,
                                    const std::function<bool(const JpegSegment&)>& visit) {
  return WalkJpegSegments(ByteSource(jpeg), visit);
}

// The same bytes with the stray bytes before the picture data left out (segments and
// everything from the first scan on unchanged); nothing when there are none or the walk finds
// damage.
std::optional<std::vector<unsigned char>> WithoutStrayBytes(std::span<const unsigned char> jpeg);

// Where an EXIF block (an APP1 segment of "Exif\0\0" and a TIFF structure) stands in a JPEG.
struct ExifBlockPlace {
  std::uint64_t segmentAt = 0;  // the 0xFF of its marker
  std::uint64_t tiffStart = 0;  // after "Exif\0\0"
  std::uint64_t tiffSize = 0;
};
// The EXIF blocks before the picture data, in file order (editors and phone apps may leave more
// than one; viewers differ in which they read); with firstOnly the walk stops at the first.
std::vector<ExifBlockPlace> FindExifBlocks(const ByteSource& jpeg, bool firstOnly = false);

// What the frame header (SOFn) of a JPEG declares: the picture's size, each component's
// sampling factors and whether its scans are progressive.
struct JpegFrame {
  struct Component {
    int h = 1;   // horizontal sampling factor, 1 to 4
    int v = 1;   // vertical sampling factor, 1 to 4
    int id = 0;  // the identifier scan headers name it by
  };
  int width = 0;
  int height = 0;
  std::vector<Component> components;
  int maxH = 1;
  int maxV = 1;
  bool progressive = false;
  unsigned char marker = 0;  // SOF0 to SOF15
  // Whether the coding is one libjpeg decodes (baseline, extended or progressive Huffman), not
  // lossless (a RAW's sensor data) or arithmetic.
  bool Decodable() const { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }

  // The size of the picture's blocks in pixels (the MCU of an interleaved scan): a lossless
  // transformation moves whole blocks of this size only.
  int BlockWidth() const { return 8 * maxH; }
  int BlockHeight() const { return 8 * maxV; }
  std::uint64_t Pixels() const { return std::uint64_t(width) * std::uint64_t(height); }
  // The bytes the library's coefficient buffers take for the whole picture (two bytes per
  // sample, each component padded to whole blocks as the library pads it).
  std::uint64_t CoefficientBytes() const;
  // The blocks of one component's plane as the library allocates them (whole MCUs).
  std::uint64_t ComponentBlocks(const Component& component) const;
};

// The frame header of a JPEG, found by walking its segments; nothing when the bytes are no JPEG
// or its frame header is damaged (no size, no components, a sampling factor out of range).
std::optional<JpegFrame> ReadJpegFrame(const ByteSource& jpeg);
inline std::optional<JpegFrame> ReadJpegFrame(std::span<const unsigned char> jpeg) {
  return ReadJpegFrame(ByteSource(jpeg));
}

// Where the first picture of a JPEG ends: the offset just after its EOI marker, found by
// walking its marker segments and the entropy-coded data of every scan. Whatever follows
// (MPF previews, gain and depth maps, a maker's trailer) is not part of it. Nothing when the
// bytes hold no complete picture (no SOI, damage, or cut off before EOI).
std::optional<size_t> JpegImageEnd(std::span<const unsigned char> jpeg);

// What decoding a JPEG's first picture costs, from its scan headers: each scan is a pass over
// every block of the components it names, however few bytes it holds (a progressive picture
// can have hundreds of nearly empty scans).
struct JpegScanCost {
  int scans = 0;
  std::uint64_t blockVisits = 0;  // the blocks all scans pass over together
  size_t end = 0;                 // where the picture ends, as JpegImageEnd finds it
};
// Nothing when the bytes hold no frame header or no complete picture. A scan that names a
// component the frame does not have is counted as a pass over the largest one.
std::optional<JpegScanCost> ReadJpegScanCost(std::span<const unsigned char> jpeg);

}  // namespace lumidrop
