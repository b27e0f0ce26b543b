#include "metadata/capture_facts.h"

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

// No camera has written a date before this year: an earlier one is damage.
constexpr unsigned kEarliestCaptureYear = 1000;

bool IsLeapYear(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool StartsWith(std::span<const std::uint8_t> head, size_t at, std::string_view text) {
  return head.size() >= at + text.size() &&
         std::memcmp(head.data() + at, text.data(), text.size()) == 0;
}

FileKind KindOfIsoFile(std::span<const std::uint8_t> head) {
  const std::string_view brand(reinterpret_cast<const char*>(head.data()) + 8, 4);
  if (brand == "crx ")
    return FileKind::kCr3;
  for (std::string_view still :
       {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis", "MiHE"})
    if (brand == still)
      return FileKind::kHeif;
  return FileKind::kIsoMovie;
}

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

}  // namespace

bool IsCaptureTime(const PictureTime& t) {
  return t.Year >= kEarliestCaptureYear && t.Year <= 9999 && t.Month >= 1 && t.Month <= 12 &&
         t.Day >= 1 && t.Day <= DaysInMonth(t.Year, t.Month) && t.Hour <= 23 && t.Minute <= 59 &&
         t.Second <= 60;
}

std::optional<PictureTime> ParseExifStyleTime(std::string_view text) {
  // Fields of fixed width: YYYY?MM?DD?HH?MM?SS.
  if (text.size() < 19)
    return std::nullopt;
  unsigned fields[6] = {};
  const size_t starts[6] = {0, 5, 8, 11, 14, 17};
  const size_t widths[6] = {4, 2, 2, 2, 2, 2};
  for (int f = 0; f < 6; ++f) {
    for (size_t i = 0; i < widths[f]; ++i) {
      const char c = text[starts[f] + i];
      if (c < '0' || c > '9')
        return std::nullopt;
      fields[f] = fields[f] * 10 + static_cast<unsigned>(c - '0');
    }
  }
  const PictureTime time{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  return IsCaptureTime(time) ? std::optional(time) : std::nullopt;
}

FileKind KindOfFile(std::span<const std::uint8_t> head) {
  if (head.size() < 12)
    return FileKind::kUnknown;
  if (head[0] == 0xFF && head[1] == 0xD8)
    return FileKind::kJpeg;
  if (StartsWith(head, 0, "RIFF") && StartsWith(head, 8, "AVI "))
    return FileKind::kAvi;
  if (StartsWith(head, 0, "RIFF") && StartsWith(head, 8, "WEBP"))
    return FileKind::kWebp;
  if (StartsWith(head, 4, "ftyp"))
    return KindOfIsoFile(head);
  // TIFF and the RAW formats built on it (ORF and RW2 with magic numbers of their own).
  if ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 'R' || head[2] == 'U') &&
       (head[3] == 0 || head[3] == 'O' || head[3] == 'S')) ||
      (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42))
    return FileKind::kTiff;
  if (StartsWith(head, 0, "\x89PNG"))
    return FileKind::kPng;
  if (StartsWith(head, 0, "FUJIFILMCCD-RAW"))
    return FileKind::kRaf;
  if (StartsWith(head, 0, std::string_view("\0MRM", 4)))
    return FileKind::kMrw;
  if (StartsWith(head, 0, "FOVb"))
    return FileKind::kX3f;
  // Canon CRW, JPEG XL (bare and boxed), JPEG 2000, Photoshop, GIF.
  static constexpr std::string_view kJxlBox("\0\0\0\x0CJXL ", 8), kJp2("\0\0\0\x0CjP  ", 8);
  if (StartsWith(head, 6, "HEAPCCDR") || (head[0] == 0xFF && head[1] == 0x0A) ||
      StartsWith(head, 0, kJxlBox) || StartsWith(head, 0, kJp2) || StartsWith(head, 0, "8BPS") ||
      StartsWith(head, 0, "GIF8"))
    return FileKind::kLibraryStill;
  // A QuickTime movie without a file type box, by the box it begins with.
  if (StartsWithQuickTimeBox(ByteSource(head)))
    return FileKind::kIsoMovie;
  const bool programStream = head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA;
  // Transport packets of 188 bytes, or of 192 with a time code first (AVCHD's .MTS).
  const bool transport = (head.size() > 188 && head[0] == 0x47 && head[188] == 0x47) ||
                         (head.size() > 196 && head[4] == 0x47 && head[196] == 0x47);
  if (programStream || transport)
    return FileKind::kMpegMovie;
  if (IsXmpPacket(std::string_view(reinterpret_cast<const char*>(head.data()), head.size())))
    return FileKind::kXmp;
  return FileKind::kUnknown;
}

bool IsMovieKind(FileKind kind) {
  return kind == FileKind::kIsoMovie || kind == FileKind::kAvi || kind == FileKind::kMpegMovie;
}

namespace {

// What the one reader of the file's kind finds.
CaptureFacts ReadStructureFacts(int fd, std::uint64_t size, std::span<const std::uint8_t> head) {
  const ByteSource file(fd, size);
  const FileKind kind = KindOfFile(head);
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
  facts.kind = KindOfFile(head);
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
  const FileKind kind = KindOfFile(head);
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
