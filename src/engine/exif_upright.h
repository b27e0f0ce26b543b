#pragma once

#include <vector>

namespace lumidrop {

// Makes the EXIF block of a JPEG that has just been turned upright agree with its picture:
// the Orientation becomes 1 (its two bytes changed in place), the thumbnail of IFD1 is turned
// by the same transformation (its own partial edge blocks trimmed) with the APP1 length and the
// thumbnail's length entry following its new size, and the EXIF pixel dimensions become those
// of the turned picture. Nothing else in the block changes. A block that cannot be read, or a
// thumbnail that cannot be turned or no longer fits, is left as it is.
// transform is a TurboJPEG transformation (TJXOP_*); width and height are the turned picture's.
void MakeExifUpright(std::vector<unsigned char>& jpeg, int transform, int width, int height);

}  // namespace lumidrop
