#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "metadata/picture_time.h"

namespace lumidrop {

// What a file says about its shot beyond the quick EXIF scan: when it was taken, by which
// maker's camera, and (for JPEG pictures) how it is to be turned. Empty fields are not there.
struct CaptureFacts {
  std::optional<PictureTime> time;
  std::string maker;
  std::string model;
  std::optional<std::uint16_t> orientation;
};

// Whether a time can be a shooting time: a real calendar date from year 1 on, a real time of
// day. Blank or all-zero dates ("0000:00:00 00:00:00") are not.
bool IsCaptureTime(const PictureTime& time);

// "YYYY:MM:DD HH:MM:SS" (EXIF, also with '-' or 'T' as written by some tools); nothing when
// the text is no such date or no capture time.
std::optional<PictureTime> ParseExifStyleTime(std::string_view text);

// What kind of file the first bytes of a file show (by content, not by name).
enum class FileKind { kJpeg, kTiff, kIsoMedia, kHeifStill, kAvi, kOtherStill, kUnknown };
FileKind KindOfFile(std::span<const std::uint8_t> head);
// Whether the first bytes of a file show a movie (QuickTime or ISO movie, AVI, MPEG program or
// transport stream).
bool IsMovieFile(std::span<const std::uint8_t> head);

// The capture facts of an open file of size bytes whose first bytes are head, by the reader
// its kind has: the EXIF structure of a JPEG or TIFF (RAW formats included), the boxes of a
// movie, the chunks of an AVI, else libexiv2 (HEIC, AVIF, CR3, RAF, WebP, PNG and more).
// Never throws; a damaged file gives what could be read, often nothing.
CaptureFacts ReadCaptureFacts(int fd, std::uint64_t size, std::span<const std::uint8_t> head);

}  // namespace lumidrop
