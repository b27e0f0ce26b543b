#pragma once

#include <vector>

namespace lumidrop {

// Makes the XMP of a JPEG that has just been turned upright agree with it: every
// tiff:Orientation (whatever prefix the packet binds to the TIFF namespace, as an attribute or
// an element) that says 2 to 8 says 1, and after a quarter turn the width and height properties
// (tiff:ImageWidth and tiff:ImageLength, exif:PixelXDimension and exif:PixelYDimension) trade
// values; changed in place, so that the packet keeps its size and nothing else in the file moves.
void MakeXmpUpright(std::vector<unsigned char>& jpeg, bool quarterTurn);

}  // namespace lumidrop
