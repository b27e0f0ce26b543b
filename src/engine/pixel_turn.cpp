/*
 * Turns or mirrors raw pixels by visiting each output position and copying the source pixel that
 * belongs there. TradesWidthAndHeight decides the output's shape, which the index arithmetic in
 * TurnPixels relies on.
 */
#include "engine/pixel_turn.h"

#include <turbojpeg.h>

#include <algorithm>

namespace lumidrop {

bool TradesWidthAndHeight(int transform) {
  return transform == TJXOP_TRANSPOSE || transform == TJXOP_TRANSVERSE ||
         transform == TJXOP_ROT90 || transform == TJXOP_ROT270;
}

std::vector<unsigned char> TurnPixels(std::span<const unsigned char> pixels, size_t width,
                                      size_t height, size_t samples, int transform) {
  // pixels must hold at least width * height * samples bytes, with no padding between rows.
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
        // For a picture 3 wide and 2 high, the output is 2 by 3, and its (0, 0) comes from (0, 1),
        // the bottom left pixel.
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
      // Source rows are width pixels long, output rows outWidth. In that example with 3 samples,
      // the first copy starts at byte 9.
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((sy * width + sx) * samples),
                  samples,
                  turned.begin() + static_cast<std::ptrdiff_t>((y * outWidth + x) * samples));
    }
  }
  return turned;
}

}  // namespace lumidrop
