/*
 * Gathers maker, model, orientation and capture time from a TIFF structure, or from a JPEG that
 * embeds one. IFD0 is walked first because it holds the offsets of the Exif and GPS directories;
 * dates from IFD0 and the Exif directory collect in a ranked table, and the choice falls only
 * after both walks. A GPS instant becomes the time only when no such date could be parsed, and for
 * a JPEG an IPTC or XMP date may then replace it. timeSource records which kind of date won.
 */
#include "metadata/tiff_facts.h"

#include "formats/iptc_records.h"
#include "formats/jpeg_segments.h"
#include "formats/tiff_structure.h"
#include "formats/tiff_tags.h"
#include "metadata/exif_reader.h"
#include "metadata/iptc_dates.h"
#include "metadata/xmp_dates.h"
#include "metadata/zoned_time.h"

namespace lumidrop {
namespace {

std::string TextOf(const std::string& value) {
  return ExifTextValue(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

// The UTC instant of a GPS fix: GPSDateStamp "YYYY:MM:DD" and GPSTimeStamp (hours, minutes,
// seconds as rationals; whole seconds kept).
std::optional<std::int64_t> GpsTime(const TiffStructure& tiff, std::uint32_t gpsIfd) {
  std::optional<PictureTime> day;
  // Date and time of day are separate entries, so both are collected during the walk and joined
  // only after it; one without the other gives nothing.
  std::optional<std::int64_t> secondOfDay;
  tiff.WalkIfd(
      gpsIfd, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint64_t entry) {
        if (tag == tiff::kGpsDateStamp && type == tiff::kAscii) {
          // Midnight is appended so that the EXIF date parser can read a bare date: "2024:05:03"
          // becomes "2024:05:03 00:00:00".
          if (const auto text = tiff.Ascii(count, entry))
            day = ParseExifStyleTime(TextOf(*text).substr(0, 10) + " 00:00:00");
        } else if (tag == tiff::kGpsTimeStamp && type == tiff::kRational && count == 3) {
          const auto at = tiff.ValuesAt(type, count, entry);
          if (!at)
            return;
          std::int64_t parts[3] = {};
          for (int i = 0; i < 3; ++i) {
            const auto numerator = tiff.Read32(*at + 8 * i);
            const auto denominator = tiff.Read32(*at + 8 * i + 4);
            // One unreadable or zero-denominator part drops the whole time of day, which also
            // keeps the division below defined.
            if (!numerator || !denominator || *denominator == 0)
              return;
            // Integer division drops the fraction: 4599/100 seconds become 45.
            parts[i] = *numerator / *denominator;
          }
          // Second 60 is let through for a leap second: 23:59:60 gives 86400, the first second of
          // the next day.
          if (parts[0] < 24 && parts[1] < 60 && parts[2] < 61)
            secondOfDay = parts[0] * 3600 + parts[1] * 60 + parts[2];
        }
      });
  if (!day || !secondOfDay)
    return std::nullopt;
  return SecondsSinceEpoch(*day) + *secondOfDay;
}

// A GPS fix alone: a UTC time, which the run may place in the zone of the card's stills. The
// last of a still's dates: after every local time it states.
void WithGpsTime(CaptureFacts& facts) {
  if (!facts.utcSeconds)
    return;
  facts.time = LocalPictureTime(static_cast<std::time_t>(*facts.utcSeconds));
  if (facts.time && IsCaptureTime(*facts.time)) {
    facts.timeSource = TimeSource::kUtc;
  } else {
    // A refused GPS time leaves no time and no source, though utcSeconds keeps the instant.
    facts.time.reset();
    facts.timeSource = TimeSource::kNone;
  }
}

// The local time a JPEG states besides its EXIF dates, in their order: IPTC's DateCreated (an
// APP13 segment of Photoshop's image resources), then an XMP date (an APP1 segment of its own).
// An XMP date in UTC ("Z") is a UTC time the run may place in a zone.
void WithIptcOrXmpDate(const ByteSource& file, CaptureFacts& facts) {
  // The explicit length keeps the closing zero in the mark; a view built from the literal alone
  // would end before it.
  constexpr std::string_view kXmpMark("http://ns.adobe.com/xap/1.0/\0", 29);
  const ByteReader bytes(file, ByteOrder::kBig);
  std::optional<ZonedTime> iptc;
  std::string packet;
  WalkJpegSegments(file, [&](const JpegSegment& segment) {
    // A segment's length counts its own two bytes, so a smaller one is damaged and has no payload
    // to take at length - 2.
    if (segment.length < 2)
      return false;
    const ByteReader payload = bytes.Sub(segment.at + 4, segment.length - 2);
    if (segment.marker == 0xED && !iptc) {
      if (const auto resources = PhotoshopResourcesOfApp13(payload))
        if (const auto block = FindIptcResource(*resources))
          iptc = IptcCaptureTime(*block);
    } else if (segment.marker == 0xE1 && packet.empty() && payload.Matches(0, kXmpMark)) {
      const size_t size = static_cast<size_t>(payload.size() - kXmpMark.size());
      packet = payload.Text(kXmpMark.size(), size, size);
    }
    // A found XMP packet does not settle the search: a later segment may still hold an IPTC date,
    // which outranks it.
    return iptc.has_value();
  });
  if (iptc) {
    facts.time = iptc->time;
    // Overwritten together with the time, so that no offset of another date stays beside it.
    facts.offsetMinutes = iptc->offsetMinutes;
    facts.timeSource = TimeSource::kWrittenLocal;
    return;
  }
  if (const auto zoned = XmpCaptureTime(packet))
    TakeXmpTime(*zoned, facts);
}

}  // namespace

CaptureFacts ReadTiffFacts(const ByteSource& file, std::uint64_t tiffStart, std::uint64_t tiffEnd) {
  CaptureFacts facts;
  if (tiffEnd < tiffStart)
    return facts;
  TiffStructure tiff(ByteReader(file, tiffStart, tiffEnd, ByteOrder::kLittle));
  std::uint32_t ifd0 = 0;
  if (!tiff.ReadHeader(ifd0))
    return facts;
  std::uint32_t exifIfd = 0, gpsIfd = 0;
  // The dates in their order, each with the offset EXIF 2.31 gives it.
  struct StatedTime {
    std::uint16_t tag, offsetTag;
    TimeSource source;
    std::optional<PictureTime> time;
    std::optional<int> offset;
  };
  // The order is the rank: the first row with a time wins, wherever its tag stood.
  StatedTime dates[] = {
      {tiff::kDateTimeOriginal, tiff::kOffsetTimeOriginal, TimeSource::kExif, {}, {}},
      {tiff::kDateTimeDigitized, tiff::kOffsetTimeDigitized, TimeSource::kExif, {}, {}},
      {tiff::kDateTime, tiff::kOffsetTime, TimeSource::kWrittenLocal, {}, {}},
  };
  // Serves IFD0 and then the Exif directory. The first value that parses is kept, so a date in
  // IFD0 beats the same tag in the Exif directory, while an unreadable one leaves its place open.
  const auto readDate = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                            std::uint64_t entry) {
    if (type != tiff::kAscii)
      return;
    for (StatedTime& date : dates) {
      if (tag == date.tag && !date.time) {
        const auto text = tiff.Ascii(count, entry);
        date.time = text ? ParseExifStyleTime(*text) : std::nullopt;
      } else if (tag == date.offsetTag && !date.offset) {
        if (const auto text = tiff.Ascii(count, entry))
          date.offset = ParseUtcOffset(TextOf(*text));
      }
    }
  };
  tiff.WalkIfd(ifd0, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                         std::uint64_t entry) {
    if ((tag == tiff::kMake || tag == tiff::kModel) && type == tiff::kAscii) {
      if (const auto text = tiff.Ascii(count, entry))
        (tag == tiff::kMake ? facts.maker : facts.model) = TextOf(*text);
    } else if (tag == tiff::kOrientation && type == tiff::kShort && count == 1) {
      // An entry is tag (2 bytes), type (2) and count (4); a value of up to four bytes stands in
      // the entry itself, at + 8.
      facts.orientation = tiff.Read16(entry + 8);
    } else if (tag == tiff::kExifIfd && (type == tiff::kLong || type == tiff::kIfd) && count == 1) {
      // 0 stands for no Exif directory, whether the entry is absent or unreadable.
      exifIfd = tiff.Read32(entry + 8).value_or(0);
    } else if (tag == tiff::kGpsIfd && (type == tiff::kLong || type == tiff::kIfd) && count == 1) {
      gpsIfd = tiff.Read32(entry + 8).value_or(0);
    } else {
      readDate(tag, type, count, entry);
    }
  });
  // An offset that leads back to IFD0 would only walk the same entries again.
  if (exifIfd != 0 && exifIfd != ifd0)
    tiff.WalkIfd(exifIfd, readDate);
  for (const StatedTime& date : dates) {
    if (date.time) {
      facts.time = date.time;
      facts.timeSource = date.source;
      // Only the winner's own offset counts: an OffsetTimeOriginal without a readable
      // DateTimeOriginal is dropped.
      facts.offsetMinutes = date.offset;
      break;
    }
  }
  // Kept beside a local date too, not only when it has to supply the time.
  if (gpsIfd != 0 && gpsIfd != ifd0 && gpsIfd != exifIfd)
    facts.utcSeconds = GpsTime(tiff, gpsIfd);
  if (!facts.time)
    WithGpsTime(facts);
  return facts;
}

CaptureFacts ReadJpegExifFacts(const ByteSource& file) {
  const auto blocks = FindExifBlocks(file, true);
  CaptureFacts facts;
  // Only the first EXIF block is read; without one the facts stay empty and IPTC or XMP may still
  // give a time.
  if (!blocks.empty())
    facts = ReadTiffFacts(file, blocks.front().tiffStart,
                          blocks.front().tiffStart + blocks.front().tiffSize);
  // IPTC and XMP come before a GPS fix alone.
  if (!facts.time || facts.timeSource == TimeSource::kUtc)
    WithIptcOrXmpDate(file, facts);
  return facts;
}

std::uint64_t SkipExifMark(const ByteSource& file, std::uint64_t at, std::uint64_t end) {
  const ByteReader bytes(file, at, end, ByteOrder::kBig);
  // The length of 6 keeps both zeros in the comparison.
  return bytes.Matches(0, std::string_view("Exif\0\0", 6)) ? at + 6 : at;
}

}  // namespace lumidrop
