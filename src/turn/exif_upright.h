#pragma once

#include <span>
#include <vector>

namespace lumidrop {

// Makes every EXIF block of a JPEG that has just been turned upright agree with its picture:
// the Orientation of IFD0 and of IFD1 becomes 1 (changed in place), the thumbnail of IFD1 is
// turned by the same transformation (a JPEG thumbnail with its partial edge blocks trimmed,
// the APP1 length and the thumbnail's length entry following its new size; an uncompressed
// one in place), and for a quarter turn the width and height entries (ImageWidth and
// ImageLength of IFD0 and IFD1, PixelXDimension and PixelYDimension as the same block of the
// source, the picture before its turn, gives them) trade values. Nothing else changes. False when
// the picture cannot be made to agree: no Orientation entry where orientationRequired, or a
// thumbnail that cannot be turned (damaged, forged, a layout of its own) or no longer fits in its
// block; the picture is then not to be written turned. transform is a TurboJPEG transformation
// (TJXOP_*).
bool MakeExifUpright(std::vector<unsigned char>& jpeg, std::span<const unsigned char> source,
                     int transform, bool orientationRequired);

}  // namespace lumidrop
