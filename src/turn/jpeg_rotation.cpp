#include "turn/jpeg_rotation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "base/content_digest.h"
#include "base/file_ops.h"
#include "base/sha256.h"
#include "base/unique_fd.h"
#include "formats/jpeg_segments.h"
#include "turn/exif_upright.h"
#include "turn/jpeg_trailer.h"
#include "turn/pixel_turn.h"
#include "turn/thumbnail_turn.h"
#include "turn/xmp_orientation.h"

namespace lumidrop {
namespace {

struct TjHandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleCloser>;

struct TjBufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferFree>;

// Whether the transformation moves every block of the picture, as jpegtran's -perfect asks:
// the edges that it moves must be whole blocks of the picture's own block size.
bool IsPerfect(int transform, const JpegFrame& frame) {
  const bool wholeWidth = frame.width % frame.BlockWidth() == 0;
  const bool wholeHeight = frame.height % frame.BlockHeight() == 0;
  switch (transform) {
    case TJXOP_HFLIP:
    case TJXOP_ROT270:
      return wholeWidth;
    case TJXOP_VFLIP:
    case TJXOP_ROT90:
      return wholeHeight;
    case TJXOP_ROT180:
    case TJXOP_TRANSVERSE:
      return wholeWidth && wholeHeight;
    default:
      return true;
  }
}

std::uint64_t TurnMemoryOf(const JpegFrame& frame, std::uint64_t fileSize, int op) {
  // Turns and the 180-degree turn write into a second set of coefficients; mirrors work in place.
  const bool secondSet = TradesWidthAndHeight(op) || op == TJXOP_ROT180;
  return frame.CoefficientBytes() * (secondSet ? 2 : 1) + 2 * fileSize;
}

// One picture turned, or why it was not.
struct TurnedPicture {
  std::optional<std::vector<unsigned char>> jpeg;
  NotTurnedReason reason = NotTurnedReason::kNone;
};

TurnedPicture NotTurned(NotTurnedReason reason) {
  return TurnedPicture{std::nullopt, reason};
}

// One picture turned by op on its DCT coefficients, every marker copied, perfectly or not at
// all, with its EXIF and XMP made upright. Its coding is kept, in one pass: a progressive
// picture stays progressive, a baseline one stays baseline with the standard Huffman tables that
// cameras write (no second pass to fit tables to it, as jpegtran without -optimize). compact
// writes it progressive
// whatever it was: smaller, the same pixels. scans: what its scans cost, where the caller has
// walked them already.
TurnedPicture TurnOnePicture(std::span<const unsigned char> jpeg, int op, bool orientationRequired,
                             bool compact, std::optional<JpegScanCost> scans = std::nullopt) {
  const auto frame = ReadJpegFrame(jpeg);
  if (!frame)
    return NotTurned(NotTurnedReason::kUnreadable);
  if (frame->Pixels() > kMaxTurnPixels || TurnMemoryOf(*frame, jpeg.size(), op) > kTurnMemoryBudget)
    return NotTurned(NotTurnedReason::kTooLarge);
  if (!IsPerfect(op, *frame))
    return NotTurned(NotTurnedReason::kPartialBlocks);
  if (!scans)
    scans = ReadJpegScanCost(jpeg);
  if (scans && (scans->scans > kMaxTurnScans || scans->blockVisits > kMaxTurnBlockVisits))
    return NotTurned(NotTurnedReason::kTooManyScans);
  TjHandle handle(tjInitTransform());
  if (!handle)
    return NotTurned(NotTurnedReason::kDamaged);
  const bool progressive = compact || frame->progressive;
  tjtransform transform{};
  transform.op = op;
  // Perfect or not at all, no grey scale; markers are copied unless TJXOPT_COPYNONE is given.
  transform.options = TJXOPT_PERFECT | (progressive ? TJXOPT_PROGRESSIVE : 0);
  unsigned char* rawResult = nullptr;
  unsigned long resultSize = 0;
  // A warning (corrupt data, a cut-off file) stops it: a damaged picture keeps its own bytes.
  const int rc = tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &rawResult, &resultSize,
                             &transform, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS);
  TjBuffer turned(rawResult);
  if (rc != 0 || !turned || resultSize == 0)
    return NotTurned(NotTurnedReason::kDamaged);
  std::vector<unsigned char> result(turned.get(), turned.get() + resultSize);
  turned.reset();
  if (op != TJXOP_NONE) {
    if (!MakeExifUpright(result, jpeg, op, orientationRequired) ||
        !MakeJfifThumbnailsUpright(result, op))
      return NotTurned(NotTurnedReason::kThumbnail);
    MakeXmpUpright(result, TradesWidthAndHeight(op));
  }
  return TurnedPicture{std::move(result), NotTurnedReason::kNone};
}

// Writes bytes to a hidden file beside destPath, gives it the source's attributes and moves it
// over destPath.
std::error_code WriteBeside(const std::string& destPath, const std::vector<unsigned char>& bytes,
                            const struct stat& source, FileId* written, std::uint64_t* digest,
                            bool replace, Sha256* hash) {
  if (hash) {
    hash->Reset();
    hash->Add(bytes.data(), bytes.size());
  }
  if (digest) {
    ContentDigest content;
    content.Add(bytes.data(), bytes.size());
    *digest = content.Value();
  }
  return WriteThroughTemporary(
      destPath, replace,
      [&](int out) {
        if (std::error_code ec = WriteAll(out, bytes.data(), bytes.size()))
          return ec;
        return CopyFileAttributes(source, out);
      },
      written);
}

}  // namespace

int TransformForOrientation(unsigned orientation) {
  switch (orientation) {
    case 2:
      return TJXOP_HFLIP;
    case 3:
      return TJXOP_ROT180;
    case 4:
      return TJXOP_VFLIP;
    case 5:
      return TJXOP_TRANSPOSE;
    case 6:
      return TJXOP_ROT90;
    case 7:
      return TJXOP_TRANSVERSE;
    case 8:
      return TJXOP_ROT270;
    default:
      return TJXOP_NONE;
  }
}

std::uint64_t TurnMemory(const JpegFrame& frame, std::uint64_t fileSize, unsigned orientation) {
  return TurnMemoryOf(frame, fileSize, TransformForOrientation(orientation));
}

JpegTransform TransformJpeg(unsigned orientation, std::span<const unsigned char> source) {
  JpegTransform result;
  result.status = JpegTransform::kNotTurned;
  result.reason = NotTurnedReason::kUnreadable;
  if (!ReadJpegFrame(source))
    return result;
  result.reason = NotTurnedReason::kTooLarge;
  if (!MayReadForTurn(source.size()))
    return result;
  // Stray bytes between segments are left out, as libjpeg skips them (with a warning that would
  // stop the turn).
  const auto clean = WithoutStrayBytes(source);
  const std::span<const unsigned char> jpeg =
      clean ? std::span<const unsigned char>(*clean) : source;
  const int op = TransformForOrientation(orientation);
  // The main picture alone is turned; what follows it (MPF previews, gain and depth maps, a
  // maker's trailer) is carried after it.
  const auto picture = ReadJpegScanCost(jpeg);
  const size_t mainEnd = picture ? picture->end : jpeg.size();
  const auto main = jpeg.first(mainEnd);
  const TurnStoredPicture turnStored = [op](std::span<const unsigned char> picture) {
    return op == TJXOP_NONE
               ? std::optional(std::vector<unsigned char>(picture.begin(), picture.end()))
               : TurnOnePicture(picture, op, false, false).jpeg;
  };
  // A picture whose trailer must keep its place and that has grown past it is written again
  // in its compact form.
  for (const bool compact : {false, true}) {
    TurnedPicture turned = TurnOnePicture(main, op, true, compact, picture);
    result.reason = turned.reason;
    if (!turned.jpeg)
      return result;
    result.reason = NotTurnedReason::kTrailer;
    switch (CarryTrailer(jpeg, mainEnd, *turned.jpeg, turnStored)) {
      case TrailerOutcome::kCarried:
        result.jpeg = std::move(*turned.jpeg);
        result.status = JpegTransform::kTransformed;
        result.reason = NotTurnedReason::kNone;
        return result;
      case TrailerOutcome::kNoRoom:
        continue;
      case TrailerOutcome::kCannot:
        return result;
    }
  }
  return result;
}

JpegTransform TransformJpegFile(unsigned orientation, int fd, std::uint64_t size) {
  std::vector<unsigned char> bytes;
  if (MayReadForTurn(size)) {
    if (!ReadWholeFile(fd, size, bytes))
      return {};
    JpegTransform result = TransformJpeg(orientation, bytes);
    ContentDigest digest;
    digest.Add(bytes.data(), bytes.size());
    result.sourceDigest = digest.Value();
    return result;
  }
  // Far too large to be read whole: it goes as it is.
  JpegTransform result;
  result.status = JpegTransform::kNotTurned;
  result.reason = NotTurnedReason::kTooLarge;
  return result;
}

RotationOutcome RotateJpegLossless(unsigned orientation, const std::string& sourcePath,
                                   const std::string& destPath, FileId* written,
                                   std::uint64_t* digest) {
  UniqueFd in(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!in)
    return RotationOutcome::kFailed;
  struct stat st;
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return RotationOutcome::kFailed;
  const JpegTransform result =
      TransformJpegFile(orientation, in.get(), static_cast<std::uint64_t>(st.st_size));
  return WriteTransformResult(result, in.get(), st, destPath, written, digest, true);
}

RotationOutcome WriteTransformResult(const JpegTransform& result, int sourceFd,
                                     const struct stat& st, const std::string& destPath,
                                     FileId* written, std::uint64_t* digest, bool replace,
                                     Sha256* hash) {
  const auto outcome = [&destPath](std::error_code ec, RotationOutcome done) {
    if (ec == std::errc::file_exists)
      return RotationOutcome::kNameTaken;
    if (IsNameRefused(ec, destPath))
      return RotationOutcome::kNameRefused;
    return ec ? RotationOutcome::kFailed : done;
  };
  switch (result.status) {
    case JpegTransform::kTransformed:
      return outcome(WriteBeside(destPath, result.jpeg, st, written, digest, replace, hash),
                     RotationOutcome::kTurned);
    case JpegTransform::kNotTurned:
      // Nothing half-turned is ever written: the picture goes as it is, and its orientation
      // tag still tells every viewer how to show it.
      return outcome(CopyFileReplacing(sourceFd, st, destPath, written, replace, hash),
                     RotationOutcome::kCopiedUnchanged);
    case JpegTransform::kFailed:
      break;
  }
  return RotationOutcome::kFailed;
}

}  // namespace lumidrop
