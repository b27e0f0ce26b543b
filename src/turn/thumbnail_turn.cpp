/*
 * Turns the small pictures embedded in a JPEG's APP0 segments by the same TJXOP_* operation as its
 * main picture. Raw pixels and palette indices keep their byte count, so they are rewritten in
 * place during the segment walk. A JPEG thumbnail goes through TurboJPEG and can change length, so
 * its new segment is queued as a SegmentEdit and spliced in after the walk, when moving bytes can
 * no longer disturb it.
 */
#include "turn/thumbnail_turn.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "formats/jpeg_segments.h"
#include "turn/pixel_turn.h"

namespace lumidrop {
namespace {

// 4096 x 4096 pixels without subsampling: far beyond any thumbnail.
constexpr std::uint64_t kMaxThumbnailCoefficientBytes = std::uint64_t{96} << 20;
// The length field has 16 bits and counts its own two bytes, so after the 6 bytes of JFXX tag and
// code a JPEG thumbnail can take at most 65535 - 2 - 6 = 65527 bytes.
constexpr size_t kMaxSegmentLength = 65535;

struct TjHandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
struct TjBufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// An edit of one segment: its bytes from at (the marker) for oldSize bytes become bytes.
struct SegmentEdit {
  size_t at = 0;
  size_t oldSize = 0;
  std::vector<unsigned char> bytes;
};

// Pixels of w x h with samples bytes each at data, turned in place; the sizes at sizeAt (two
// bytes: width, height) traded for a quarter turn.
void TurnPixelsInPlace(unsigned char* data, size_t w, size_t h, size_t samples, int transform,
                       unsigned char* sizeAt) {
  // The result goes to a separate vector first: writing into data while turning would overwrite
  // pixels not yet read.
  const auto turned =
      TurnPixels(std::span<const unsigned char>(data, w * h * samples), w, h, samples, transform);
  std::memcpy(data, turned.data(), turned.size());
  if (TradesWidthAndHeight(transform))
    std::swap(sizeAt[0], sizeAt[1]);
}

}  // namespace

std::optional<std::vector<unsigned char>> TurnJpegThumbnailBytes(
    std::span<const unsigned char> thumbnail, int transform) {
  const auto frame = ReadJpegFrame(thumbnail);
  // Checked before TurboJPEG gets the data, because a few header bytes can declare a picture that
  // needs far more memory than the thumbnail's own size suggests.
  if (!frame || frame->CoefficientBytes() > kMaxThumbnailCoefficientBytes)
    return std::nullopt;
  std::unique_ptr<void, TjHandleCloser> handle(tjInitTransform());
  if (!handle)
    return std::nullopt;
  tjtransform options{};
  options.op = transform;
  unsigned char* raw = nullptr;
  unsigned long rawSize = 0;
  // With raw null and rawSize 0 the library allocates the output itself. TJFLAG_STOPONWARNING
  // makes damaged data a failure instead of a patched-up picture.
  const int rc = tjTransform(handle.get(), thumbnail.data(), thumbnail.size(), 1, &raw, &rawSize,
                             &options, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS);
  // Takes ownership before rc is looked at, so that a buffer left by a failed transform is
  // released too.
  std::unique_ptr<unsigned char, TjBufferFree> result(raw);
  if (rc != 0 || !result || rawSize == 0)
    return std::nullopt;
  return std::vector<unsigned char>(result.get(), result.get() + rawSize);
}

bool MakeJfifThumbnailsUpright(std::vector<unsigned char>& jpeg, int transform) {
  std::vector<SegmentEdit> edits;
  bool ok = true;
  const bool quarter = TradesWidthAndHeight(transform);
  WalkJpegSegments(std::span<const unsigned char>(jpeg), [&](const JpegSegment& segment) {
    // The length counts its own two bytes, so 8 leaves six bytes of data: the five of the tag and
    // the code at data[5].
    if (segment.marker != 0xE0 || segment.length < 2 + 5 + 1)
      return false;
    unsigned char* data = jpeg.data() + segment.at + 4;
    const size_t size = segment.length - 2;
    if (std::memcmp(data, "JFIF\0", 5) == 0 && size >= 14) {
      // version (2), units, X and Y density (2 each), thumbnail width and height, RGB pixels.
      if (quarter) {
        // Each density is two bytes, high byte first, and both move: 300 by 200 (01 2C 00 C8)
        // becomes 200 by 300 (00 C8 01 2C).
        std::swap(data[8], data[10]);
        std::swap(data[9], data[11]);
      }
      const size_t w = data[12], h = data[13];
      if (w * h > 0 && size >= 14 + 3 * w * h)
        TurnPixelsInPlace(data + 14, w, h, 3, transform, data + 12);
    } else if (std::memcmp(data, "JFXX\0", 5) == 0 && size >= 6) {
      const unsigned char code = data[5];
      if (code == 0x10) {
        const auto turned =
            TurnJpegThumbnailBytes(std::span<const unsigned char>(data + 6, size - 6), transform);
        if (!turned || 2 + 6 + turned->size() > kMaxSegmentLength) {
          // Edits queued by earlier segments are still applied below, so jpeg can have changed
          // even when the result is false.
          ok = false;
          return true;
        }
        SegmentEdit edit{static_cast<size_t>(segment.at),
                         2 + segment.length,
                         {0xFF, 0xE0, 0, 0, 'J', 'F', 'X', 'X', 0, 0x10}};
        // The marker is not counted: a turned thumbnail of 5000 bytes gives length 5008, stored as
        // 13 90, in a segment of 5010 bytes.
        const size_t length = 2 + 6 + turned->size();
        edit.bytes[2] = static_cast<unsigned char>(length >> 8);
        edit.bytes[3] = static_cast<unsigned char>(length & 0xFF);
        edit.bytes.insert(edit.bytes.end(), turned->begin(), turned->end());
        edits.push_back(std::move(edit));
      } else if ((code == 0x11 || code == 0x13) && size >= 8) {
        const size_t w = data[6], h = data[7];
        const size_t samples = code == 0x11 ? 1 : 3;
        // A palette of 256 RGB entries (768 bytes) precedes the one-byte indices. Only the indices
        // are turned; the palette holds no positions.
        const size_t pixelsAt = code == 0x11 ? 8 + 768 : 8;
        if (w * h > 0 && size >= pixelsAt + samples * w * h)
          TurnPixelsInPlace(data + pixelsAt, w, h, samples, transform, data + 6);
      }
    }
    return false;
  });
  // From the last to the first: an edit moves only what follows it.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    // The erase invalidates this iterator, so the insert below computes its position afresh from
    // the offset.
    const auto at = jpeg.begin() + static_cast<std::ptrdiff_t>(edit->at);
    jpeg.erase(at, at + static_cast<std::ptrdiff_t>(edit->oldSize));
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(edit->at), edit->bytes.begin(),
                edit->bytes.end());
  }
  return ok;
}

}  // namespace lumidrop
