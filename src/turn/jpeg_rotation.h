#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/file_identity.h"
#include "formats/jpeg_segments.h"

namespace lumidrop {

class Sha256;

// The lossless transformation (TJXOP_*) that turns a picture of the given EXIF orientation
// upright: 2 mirror left-right, 3 turn 180, 4 mirror top-bottom, 5 transpose, 6 turn 90
// clockwise, 7 transverse, 8 turn 270; 1 and anything else none (the picture is still
// re-encoded losslessly).
int TransformForOrientation(unsigned orientation);

// A picture is turned only within these bounds; beyond them (no camera gets there, a forged or
// damaged frame header does) it is copied unchanged. The memory is what the library's
// coefficient buffers and the bytes in and out take together.
inline constexpr std::uint64_t kMaxTurnPixels = 200'000'000;
inline constexpr std::uint64_t kTurnMemoryBudget = std::uint64_t{512} << 20;
// Decoding a picture costs a pass over the blocks of each of its scans, however few bytes a
// scan holds. Cameras write 1 to about 12 scans; beyond these bounds (hundreds of nearly empty
// scans, crafted to take minutes of CPU) a picture is copied unchanged. The block visits allow
// 30 passes over a picture of the largest size turned, a few seconds of CPU.
inline constexpr int kMaxTurnScans = 100;
inline constexpr std::uint64_t kMaxTurnBlockVisits = 30 * (kMaxTurnPixels / 64);

// The memory a turn of this picture takes: its coefficients (twice where the transformation
// needs a second set), the file read in and the result written out.
std::uint64_t TurnMemory(const JpegFrame& frame, std::uint64_t fileSize, unsigned orientation);
// Whether a file of this size may be read whole for a turn at all.
inline bool MayReadForTurn(std::uint64_t fileSize) {
  return fileSize <= kTurnMemoryBudget / 2;
}

// Why a picture was copied unchanged instead of turned.
enum class NotTurnedReason {
  kNone,
  kPartialBlocks,  // its size is no whole number of the blocks this turn moves
  kTooLarge,       // beyond the bounds above
  kTooManyScans,   // more scans, or passes over its blocks, than the bounds above allow
  kDamaged,        // the library refuses it or warns about its data (damaged, cut off)
  kUnreadable,     // no frame header where a JPEG has one: cut off early, or no JPEG at all
  kThumbnail,      // its EXIF thumbnail cannot be turned with it
  kTrailer,        // what follows the picture (previews, a maker's data) cannot follow it turned
};

struct JpegTransform {
  enum Status {
    kTransformed,  // jpeg holds the result
    kNotTurned,    // to be copied unchanged (reason says why)
    kFailed,       // the source could not be read
  };
  Status status = kFailed;
  NotTurnedReason reason = NotTurnedReason::kNone;
  std::vector<unsigned char> jpeg;
  // The digest (ContentDigest) of the source's bytes as they were read for the turn, when they
  // were read whole: the deletion finds by it a source changed since (its time put back).
  std::optional<std::uint64_t> sourceDigest;
};

// The JPEG turned or mirrored upright on its DCT coefficients, every marker copied, perfectly
// or not at all; the EXIF block of the result says Orientation 1, with a thumbnail turned the
// same way and the turned picture's pixel dimensions; its coding is kept (progressive stays
// progressive, baseline gets Huffman tables of its own). Stray bytes between segments are left
// out. Anything that cannot be turned so (NotTurnedReason) is not turned: to be copied as it is.
JpegTransform TransformJpeg(unsigned orientation, std::span<const unsigned char> jpeg);

// The same for an open file of this size, read from its start (pread): a file too large to
// be read whole is not turned.
JpegTransform TransformJpegFile(unsigned orientation, int fd, std::uint64_t size);

enum class RotationOutcome {
  kTurned,           // the picture was turned upright
  kCopiedUnchanged,  // it could not be turned perfectly: copied as it is, its tag telling viewers
  kFailed,           // nothing was written
  kNameTaken,        // nothing was written: the name was taken meanwhile (replace false)
  kNameRefused,      // nothing was written: the save folder's filesystem refuses the name
};

// Writes what TransformJpeg made of the source (open as sourceFd, its status st): the turned
// picture, or for one that is not turned the source's own bytes, with the source's permission
// bits and times, through a hidden file renamed over destPath. kFailed for a source that could
// not be read or a failed write; then nothing is left under destPath that was not there before.
// With replace false a name that exists when the result is committed is never replaced.
RotationOutcome WriteTransformResult(const JpegTransform& result, int sourceFd,
                                     const struct stat& st, const std::string& destPath,
                                     FileId* written = nullptr, std::uint64_t* digest = nullptr,
                                     bool replace = true, Sha256* hash = nullptr);

// Writes the source JPEG turned upright (TransformJpeg) to destPath with the source's
// permission bits and access and write times; a picture that cannot be turned perfectly is
// copied unchanged instead. kFailed when a file cannot be read or written; then nothing is left
// under destPath that was not there before. written, when given, receives the identity of the new
// file and digest the digest of its bytes (ContentDigest), by which a later read-back recognises
// them.
RotationOutcome RotateJpegLossless(unsigned orientation, const std::string& sourcePath,
                                   const std::string& destPath, FileId* written = nullptr,
                                   std::uint64_t* digest = nullptr);

}  // namespace lumidrop
