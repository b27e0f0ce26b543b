/*
 * Tells a file's kind from its first bytes, and parses and checks capture times. KindOfFile tries
 * one signature after another and returns at the first match; it hands files with an ftyp box to
 * KindOfIsoFile and asks IsXmpPacket last. ParseExifStyleTime only picks out digits and leaves the
 * ranges to IsCaptureTime, which also serves dates read in other ways.
 */
#include "metadata/capture_facts.h"

#include <cstring>
#include <vector>

#include "formats/bmff_boxes.h"
#include "formats/byte_reader.h"
#include "formats/xmp_packet.h"

namespace lumidrop {
namespace {

// No camera has written a date before this year: an earlier one is damage.
constexpr unsigned kEarliestCaptureYear = 1000;

bool IsLeapYear(unsigned year) {
  // 2000 is a leap year, 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12, or the index leaves the table.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool StartsWith(std::span<const std::uint8_t> head, size_t at, std::string_view text) {
  // The length test comes first, so memcmp stays within head; zero bytes in text are compared like
  // others.
  return head.size() >= at + text.size() &&
         std::memcmp(head.data() + at, text.data(), text.size()) == 0;
}

FileKind KindOfIsoFile(std::span<const std::uint8_t> head) {
  // Needs 12 bytes of head, which KindOfFile has made sure of. The major brand stands at 8, after
  // the box's size and type.
  const std::string_view brand(reinterpret_cast<const char*>(head.data()) + 8, 4);
  if (brand == "crx ")
    return FileKind::kCr3;
  for (std::string_view still :
       {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis", "MiHE"})
    if (brand == still)
      return FileKind::kHeif;
  // A brand not listed above counts as a movie.
  return FileKind::kIsoMovie;
}

}  // namespace

bool IsCaptureTime(const PictureTime& t) {
  // The tests run left to right, so DaysInMonth is called only with a month from 1 to 12. Second
  // 60 lets a leap second through.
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
      // Separators are not looked at, so "2024:05:01 10:20:30" and "2024-05-01T10:20:30" give the
      // same time; text after the first 19 characters is ignored.
      const char c = text[starts[f] + i];
      if (c < '0' || c > '9')
        return std::nullopt;
      fields[f] = fields[f] * 10 + static_cast<unsigned>(c - '0');
    }
  }
  const PictureTime time{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  // A date of 2023:02:29 passes the digit test but fails here, as does one of all zeros.
  return IsCaptureTime(time) ? std::optional(time) : std::nullopt;
}

FileKind KindOfFile(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  // Lets the code below index head[0] to head[3] without further tests.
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
  if (StartsWithQuickTimeBox(ByteSource(head), fileSize))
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

}  // namespace lumidrop
