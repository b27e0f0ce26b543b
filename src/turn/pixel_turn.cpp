/*
 * Turns uncompressed pixels held in memory by a TurboJPEG transformation, without calling the
 * library itself. TurnPixels does the moving for interleaved samples; TurnYCbCr422 widens its
 * shared chroma to one value per pixel, passes the result through TurnPixels and packs it again.
 * Both return new buffers and leave the input untouched.
 */
#include "turn/pixel_turn.h"

#include <turbojpeg.h>

#include <algorithm>

namespace lumidrop {

bool TradesWidthAndHeight(int transform) {
  return transform == TJXOP_TRANSPOSE || transform == TJXOP_TRANSVERSE ||
         transform == TJXOP_ROT90 || transform == TJXOP_ROT270;
}

// Walks the output and looks up each source pixel, so every output position is filled exactly
// once. Rows are packed without padding, and pixels must hold at least width * height * samples
// bytes, as the size is not checked here.
std::vector<unsigned char> TurnPixels(std::span<const unsigned char> pixels, size_t width,
                                      size_t height, size_t samples, int transform) {
  std::vector<unsigned char> turned(width * height * samples);
  const bool trades = TradesWidthAndHeight(transform);
  const size_t outWidth = trades ? height : width, outHeight = trades ? width : height;
  for (size_t y = 0; y < outHeight; ++y) {
    for (size_t x = 0; x < outWidth; ++x) {
      // The source pixel that lands at (x, y).
      size_t sx = x, sy = y;
      switch (transform) {
        case TJXOP_HFLIP:
          sx = width - 1 - x;
          break;
        case TJXOP_VFLIP:
          sy = height - 1 - y;
          break;
        case TJXOP_ROT180:
          sx = width - 1 - x;
          sy = height - 1 - y;
          break;
        case TJXOP_TRANSPOSE:
          sx = y;
          sy = x;
          break;
        case TJXOP_TRANSVERSE:
          sx = width - 1 - y;
          sy = height - 1 - x;
          break;
        // For a 3x2 picture the output is 2x3, and its (0, 0) comes from source (0, 1), the bottom
        // left corner.
        case TJXOP_ROT90:
          sx = y;
          sy = height - 1 - x;
          break;
        case TJXOP_ROT270:
          sx = width - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((sy * width + sx) * samples),
                  samples,
                  turned.begin() + static_cast<std::ptrdiff_t>((y * outWidth + x) * samples));
    }
  }
  return turned;
}

}  // namespace lumidrop

namespace lumidrop {

std::optional<std::vector<unsigned char>> TurnYCbCr422(std::span<const unsigned char> pixels,
                                                       size_t width, size_t height, int transform) {
  const size_t outWidth = TradesWidthAndHeight(transform) ? height : width;
  // A pair must not straddle two rows, before or after the turn: 4x3 can be mirrored, but a
  // quarter turn would give rows of 3.
  if (width % 2 != 0 || outWidth % 2 != 0 || pixels.size() < width * height * 2)
    return std::nullopt;
  // Each pair of pixels is Y0 Y1 Cb Cr: spread to three samples a pixel, turned, paired again.
  std::vector<unsigned char> full(width * height * 3);
  for (size_t pair = 0; pair < width * height / 2; ++pair) {
    const unsigned char* unit = pixels.data() + 4 * pair;
    for (size_t i = 0; i < 2; ++i) {
      unsigned char* pixel = full.data() + 3 * (2 * pair + i);
      pixel[0] = unit[i];
      pixel[1] = unit[2];
      pixel[2] = unit[3];
    }
  }
  const std::vector<unsigned char> turned = TurnPixels(full, width, height, 3, transform);
  std::vector<unsigned char> paired(width * height * 2);
  for (size_t pair = 0; pair < width * height / 2; ++pair) {
    const unsigned char* a = turned.data() + 3 * (2 * pair);
    const unsigned char* b = a + 3;
    unsigned char* unit = paired.data() + 4 * pair;
    unit[0] = a[0];
    unit[1] = b[0];
    // Mirrors and the half turn keep pairs together, so equal chroma averages to itself. A quarter
    // turn or transpose joins pixels of two source rows: 100 and 103 give 102, rounded up.
    unit[2] = static_cast<unsigned char>((a[1] + b[1] + 1) / 2);
    unit[3] = static_cast<unsigned char>((a[2] + b[2] + 1) / 2);
  }
  return paired;
}

}  // namespace lumidrop
