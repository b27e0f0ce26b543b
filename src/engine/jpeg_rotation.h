#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace lumidrop {

// The lossless transformation that turns a picture of the given EXIF orientation upright:
// 2 mirror left-right, 3 turn 180, 4 mirror top-bottom, 6 turn 90 clockwise, 8 turn 270;
// 1, 5, 7 and anything else none (the picture is still re-encoded losslessly).
int TransformForOrientation(unsigned orientation);

// The JPEG turned or mirrored on its DCT coefficients, every marker copied; nothing when the
// library cannot read it as a JPEG (warnings about recoverable damage do not stop it).
std::optional<std::vector<unsigned char>> TransformJpeg(unsigned orientation,
                                                        std::span<const unsigned char> jpeg);

// Writes the source JPEG, turned or mirrored on its DCT coefficients, to destPath with all its
// markers (the EXIF block unchanged) and the source's permission bits and access and write
// times. False when the source is no JPEG the library accepts or a file cannot be read or
// written; then nothing is left under destPath that was not there before.
// written, when given, receives the identity of the new file.
bool RotateJpegLossless(unsigned orientation, const std::string& sourcePath,
                        const std::string& destPath, FileId* written = nullptr);

}  // namespace lumidrop
