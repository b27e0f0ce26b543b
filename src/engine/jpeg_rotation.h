#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace lumidrop {

// The lossless transformation (TJXOP_*) that turns a picture of the given EXIF orientation
// upright: 2 mirror left-right, 3 turn 180, 4 mirror top-bottom, 5 transpose, 6 turn 90
// clockwise, 7 transverse, 8 turn 270; 1 and anything else none (the picture is still
// re-encoded losslessly).
int TransformForOrientation(unsigned orientation);

struct JpegTransform {
  enum Status {
    kTransformed,  // jpeg holds the result
    kImperfect,    // the picture's size is no whole number of blocks for this transformation
    kFailed,       // not a JPEG the library accepts
  };
  Status status = kFailed;
  std::vector<unsigned char> jpeg;
};

// The JPEG turned or mirrored upright on its DCT coefficients, every marker copied, perfectly
// or not at all; the EXIF block of the result says Orientation 1, with a thumbnail turned the
// same way and the turned picture's pixel dimensions. Warnings about recoverable damage do not
// stop it.
JpegTransform TransformJpeg(unsigned orientation, std::span<const unsigned char> jpeg);

enum class RotationOutcome {
  kTurned,           // the picture was turned upright
  kCopiedUnchanged,  // it could not be turned perfectly: copied as it is, its tag telling viewers
  kFailed,           // nothing was written
};

// Writes what TransformJpeg made of the source (its bytes given, its status st): the turned
// picture, or for an imperfect one the source unchanged, with the source's permission bits and
// times, through a hidden file renamed over destPath. kFailed for a failed transformation or
// write; then nothing is left under destPath that was not there before.
RotationOutcome WriteTransformResult(const JpegTransform& result,
                                     const std::vector<unsigned char>& source,
                                     const struct stat& st, const std::string& destPath,
                                     FileId* written = nullptr, std::uint64_t* digest = nullptr);

// Writes the source JPEG turned upright (TransformJpeg) to destPath with the source's
// permission bits and access and write times; a picture that cannot be turned perfectly is
// copied unchanged instead. kFailed when the source is no JPEG the library accepts or a file
// cannot be read or written; then nothing is left under destPath that was not there before.
// written, when given, receives the identity of the new file and digest the digest of its bytes
// (ContentDigest), by which a later read-back recognises them.
RotationOutcome RotateJpegLossless(unsigned orientation, const std::string& sourcePath,
                                   const std::string& destPath, FileId* written = nullptr,
                                   std::uint64_t* digest = nullptr);

}  // namespace lumidrop
