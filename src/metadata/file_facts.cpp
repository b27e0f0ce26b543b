#include "metadata/file_facts.h"

#include <cstring>
#include <vector>

#include "formats/bmff_boxes.h"
#include "formats/byte_reader.h"
#include "metadata/avchd_facts.h"
#include "metadata/exif_reader.h"
#include "metadata/library_facts.h"
#include "metadata/movie_facts.h"
#include "metadata/still_facts.h"
#include "metadata/tiff_facts.h"
#include "metadata/xmp_dates.h"

namespace lumidrop {

namespace {

// Whatever the own reader of a kind could not date, libexiv2 may.
CaptureFacts WithLibraryDate(CaptureFacts facts, int fd) {
  if (facts.time)
    return facts;
  CaptureFacts library = ReadLibraryFacts(fd);
  if (!library.time)
    return facts;
  facts.time = library.time;
  facts.timeSource = TimeSource::kLibrary;
  if (!facts.maker)
    facts.maker = library.maker;
  if (!facts.model)
    facts.model = library.model;
  return facts;
}

// What the one reader of the file's kind finds.
CaptureFacts ReadStructureFacts(int fd, std::uint64_t size, std::span<const std::uint8_t> head) {
  const ByteSource file(fd, size);
  const FileKind kind = KindOfFile(head, size);
  CaptureFacts facts;
  switch (kind) {
    case FileKind::kJpeg:
      facts = ReadJpegExifFacts(file);
      break;
    case FileKind::kTiff:
      // Some RAW formats keep their dates where only the library looks.
      facts = WithLibraryDate(ReadTiffFacts(file, 0, size), fd);
      break;
    case FileKind::kHeif:
      facts = ReadHeifFacts(file);
      break;
    case FileKind::kCr3:
      facts = ReadCr3Facts(file);
      break;
    case FileKind::kWebp:
      facts = ReadWebpFacts(file);
      break;
    case FileKind::kPng:
      facts = ReadPngFacts(file);
      break;
    case FileKind::kRaf:
      facts = WithLibraryDate(ReadRafFacts(file), fd);
      break;
    case FileKind::kMrw:
      facts = WithLibraryDate(ReadMrwFacts(file), fd);
      break;
    case FileKind::kLibraryStill:
      facts = WithLibraryDate({}, fd);
      break;
    case FileKind::kIsoMovie:
      facts = ReadIsoMediaFacts(file);
      break;
    case FileKind::kAvi:
      facts = ReadAviFacts(file);
      break;
    case FileKind::kX3f:
      facts = ReadX3fFacts(file);
      break;
    case FileKind::kMpegMovie:
      facts = ReadAvchdFacts(file);
      break;
    case FileKind::kXmp:
      facts = ReadXmpSidecarFacts(file);
      break;
    case FileKind::kUnknown:
      break;
  }
  facts.kind = kind;
  return facts;
}

}  // namespace

CaptureFacts ReadCaptureFacts(int fd, const struct stat& status) {
  // One read of the file's head serves the kind and the quick scan of date, maker, model and
  // orientation.
  std::vector<std::uint8_t> head;
  ReadExifHead(fd, head);
  CaptureFacts facts;
  facts.kind = KindOfFile(head, static_cast<std::uint64_t>(status.st_size));
  // A blank, zero or impossible date names nothing.
  facts.time = ParseExifDateTime(head);
  if (facts.time && !IsCaptureTime(*facts.time))
    facts.time.reset();
  if (facts.time)
    facts.timeSource = TimeSource::kExif;
  ExifInfo scanned;
  ParseExifInfo(head, scanned);
  // A Make or Model the scan found stays as written, a blank one as an empty text.
  const bool namedByScan = scanned.Maker != kUnknownMaker || scanned.Camera != kUnknownCamera;
  if (namedByScan) {
    if (scanned.Maker != kUnknownMaker)
      facts.maker = scanned.Maker;
    if (scanned.Camera != kUnknownCamera)
      facts.model = scanned.Camera;
    facts.orientation = scanned.Orientation;
  }
  if (!facts.time || !namedByScan) {
    // The quick scan has no answer: the reader of the file's own structure.
    const CaptureFacts structure =
        ReadStructureFacts(fd, static_cast<std::uint64_t>(status.st_size), head);
    // The sorting names come from whichever reader gave the date.
    const bool dateFromStructure = !facts.time && structure.time;
    if (dateFromStructure) {
      facts.time = structure.time;
      facts.timeSource = structure.timeSource;
      facts.offsetMinutes = structure.offsetMinutes;
      facts.utcSeconds = structure.utcSeconds;
    }
    if (dateFromStructure || !namedByScan) {
      if (structure.maker)
        facts.maker = structure.maker;
      if (structure.model)
        facts.model = structure.model;
    }
    // An orientation counts without a maker or a model (an edited or exported picture): the
    // structure's reading of IFD0, where the scan named nothing.
    if (!namedByScan)
      facts.orientation = structure.orientation;
  }
  // Only JPEG pictures are turned: any other file keeps its orientation as written.
  if (facts.kind != FileKind::kJpeg)
    facts.orientation.reset();
  if (!facts.time) {
    facts.time = LocalPictureTime(status.st_mtime);
    facts.timeSource = TimeSource::kFileTime;
  }
  return facts;
}

CaptureFacts ReadStillZoneFacts(int fd, const struct stat& status) {
  std::vector<std::uint8_t> head;
  ReadExifHead(fd, head);
  const FileKind kind = KindOfFile(head, static_cast<std::uint64_t>(status.st_size));
  // The kinds whose writers note a zone (EXIF 2.31 offsets, GPS times): a camera's or a phone's
  // JPEG, HEIF, CR3 and TIFF-based RAW. TIFF is read by its own walker alone: the library's
  // date, which its reader would ask for, notes no zone.
  const auto size = static_cast<std::uint64_t>(status.st_size);
  CaptureFacts facts;
  if (kind == FileKind::kTiff)
    facts = ReadTiffFacts(ByteSource(fd, size), 0, size);
  else if (kind == FileKind::kJpeg || kind == FileKind::kHeif || kind == FileKind::kCr3)
    facts = ReadStructureFacts(fd, size, head);
  else
    return {};
  facts.kind = kind;
  return facts;
}

}  // namespace lumidrop
