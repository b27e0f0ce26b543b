#pragma once

#include <vector>

namespace lumidrop {

// Makes the EXIF block of a JPEG that has just been turned upright agree with its picture:
// the Orientation becomes 1 (its two bytes changed in place), the thumbnail of IFD1 is turned
// by the same transformation (its own partial edge blocks trimmed) with the APP1 length and the
// thumbnail's length entry following its new size, and the EXIF pixel dimensions become those
// of the turned picture. Nothing else in the block changes. False when the picture cannot be
// made to agree: no Orientation entry to set, or a thumbnail that cannot be turned (damaged,
// forged) or no longer fits in the block; the picture is then not to be written turned.
// transform is a TurboJPEG transformation (TJXOP_*); width and height are the turned picture's.
bool MakeExifUpright(std::vector<unsigned char>& jpeg, int transform, int width, int height);

}  // namespace lumidrop
