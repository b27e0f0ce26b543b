#pragma once

#include <cstdint>
#include <vector>

namespace lumidrop::testing {

// A valid progressive grey JPEG of one flat shade whose scan script has the given number of
// scans (2 to 505): the DC scan, then AC scans of one coefficient each, refined a bit at a time.
// Nearly every scan is empty, yet a decoder passes over every block for each: the kind of file
// crafted to cost minutes of CPU in a few hundred kilobytes.
std::vector<std::uint8_t> MakeManyScanJpeg(int width, int height, int scans);

}  // namespace lumidrop::testing
