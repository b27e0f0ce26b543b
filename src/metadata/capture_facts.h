#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "metadata/picture_time.h"

namespace lumidrop {

// What kind of file its first bytes show (by content, not by name).
enum class FileKind {
  kJpeg,
  kTiff,  // TIFF and the RAW formats built on it (DNG, CR2, NEF, ARW, ORF, RW2, PEF...)
  kHeif,  // HEIF, HEIC, HIF, AVIF
  kCr3,   // Canon CR3
  kWebp,
  kPng,
  kRaf,           // Fujifilm RAF
  kMrw,           // Minolta MRW
  kX3f,           // Sigma X3F
  kLibraryStill,  // stills only libexiv2 reads here (CRW, JPEG 2000, JPEG XL, PSD, GIF)
  kIsoMovie,      // QuickTime, MP4, M4V, 3GP, 3G2
  kAvi,
  kMpegMovie,  // MPEG program and transport streams (MPG, MTS, M2TS)
  kXmp,        // an XMP packet of its own: a sidecar
  kUnknown,
};

// Where a capture time came from.
enum class TimeSource {
  kNone,
  kExif,          // a DateTimeOriginal or DateTimeDigitized (or an XMP capture date): the
                  // camera's local time
  kWrittenLocal,  // a still's other local time: IFD0's DateTime, IPTC's DateCreated
  kMovieLocal,    // a movie's own local time (Apple's creation date, a user-data or XMP date
                  // with its offset, a 3GPP date box, an AVI's IDIT)
  kStillsZone,    // a UTC time placed in the zone of the card's stills of the same camera
  kUtc,           // a UTC time (a movie header's, a still's GPS fix alone), in this machine's zone
  kLibrary,       // libexiv2's reading of a rarer still
  kFileTime,      // none of these: the file's last-write time, in this machine's zone
};

bool IsMovieKind(FileKind kind);

// Everything a file says about its shot: its kind, when it was taken and where that came from,
// by which maker's camera, and (JPEG pictures only) how it is to be turned. Empty fields are
// not there; a maker or model the file states as blank is an empty text.
struct CaptureFacts {
  FileKind kind = FileKind::kUnknown;
  std::optional<PictureTime> time;
  TimeSource timeSource = TimeSource::kNone;
  std::optional<std::string> maker;
  std::optional<std::string> model;
  std::optional<std::uint16_t> orientation;
  // Where the file names them: time's offset from UTC (minutes east), and the instant in UTC
  // (seconds since 1970) of a time written in UTC, as a movie header's.
  std::optional<int> offsetMinutes;
  std::optional<std::int64_t> utcSeconds;

  // Whether time is the shooting time the file holds, not its write time.
  bool CaptureDated() const { return time && timeSource != TimeSource::kFileTime; }
  bool IsMovie() const { return IsMovieKind(kind); }
  // Whether the file names its camera by a maker or a model that is more than blank.
  bool NamesCamera() const { return !maker.value_or("").empty() || !model.value_or("").empty(); }
};

// Whether a time can be a shooting time: a real calendar date from year 1000 on, a real time
// of day. Blank, all-zero and damaged dates ("0000:00:00 00:00:00", "0006:...") are not.
bool IsCaptureTime(const PictureTime& time);

// "YYYY:MM:DD HH:MM:SS" (EXIF, also with '-' or 'T' as written by some tools); nothing when
// the text is no such date or no capture time.
std::optional<PictureTime> ParseExifStyleTime(std::string_view text);

// The kind of a file by its first bytes (fileSize: the whole file's, where head is less).
FileKind KindOfFile(std::span<const std::uint8_t> head, std::uint64_t fileSize = 0);
// Whether the first bytes of a file show a movie.
inline bool IsMovieFile(std::span<const std::uint8_t> head) {
  return IsMovieKind(KindOfFile(head));
}

}  // namespace lumidrop
