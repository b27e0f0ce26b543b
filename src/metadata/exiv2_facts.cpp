#include "metadata/exiv2_facts.h"

#include <exiv2/exiv2.hpp>

#include <mutex>
#include <span>
#include <string>

#include "metadata/exif_reader.h"

namespace lumidrop {
namespace {

void InitializeOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // HEIF, AVIF and CR3 are read only when asked for; warnings about odd files are no
    // business of the user's terminal.
    Exiv2::enableBMFF(true);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

// A maker or model as every reader gives it (see ExifTextValue).
std::string NameOf(const std::string& value) {
  return ExifTextValue(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

std::string ValueOf(const Exiv2::ExifData& data, const char* key) {
  const auto found = data.findKey(Exiv2::ExifKey(key));
  return found == data.end() ? std::string() : found->toString();
}

std::string ValueOf(const Exiv2::XmpData& data, const char* key) {
  const auto found = data.findKey(Exiv2::XmpKey(key));
  return found == data.end() ? std::string() : found->toString();
}

std::string ValueOf(const Exiv2::IptcData& data, const char* key) {
  const auto found = data.findKey(Exiv2::IptcKey(key));
  return found == data.end() ? std::string() : found->toString();
}

// A name the file states, blank or not; nothing when it has none.
std::optional<std::string> StatedName(const Exiv2::ExifData& data, const char* key) {
  const auto found = data.findKey(Exiv2::ExifKey(key));
  if (found == data.end())
    return std::nullopt;
  return NameOf(found->toString());
}

// IPTC's day ("YYYY-MM-DD" as the library writes it) with its time of day ("HH:MM:SS+HH:MM"),
// midnight without one.
std::string IptcDateTime(const Exiv2::IptcData& iptc) {
  const std::string day = ValueOf(iptc, "Iptc.Application2.DateCreated");
  const std::string time = ValueOf(iptc, "Iptc.Application2.TimeCreated");
  if (day.empty())
    return {};
  return day + " " + (time.size() >= 8 ? time.substr(0, 8) : std::string("00:00:00"));
}

std::optional<PictureTime> FirstTime(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts)
    if (const auto time = ParseExifStyleTime(text))
      return time;
  return std::nullopt;
}

}  // namespace

CaptureFacts ReadExiv2Facts(int fd) {
  // The codec threads read files ahead at once; the library's XMP toolkit is not made for
  // that, so one file is read at a time (only stills other than JPEG come here).
  static std::mutex oneAtATime;
  const std::lock_guard<std::mutex> lock(oneAtATime);
  CaptureFacts facts;
  try {
    InitializeOnce();
    // The open file by its descriptor's name: the same file even if renamed meanwhile.
    auto image = Exiv2::ImageFactory::open("/proc/self/fd/" + std::to_string(fd));
    if (!image.get())
      return facts;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    const Exiv2::XmpData& xmp = image->xmpData();
    // The stills' order of dates (see capture_facts.h); GPS alone is no date here.
    facts.time = FirstTime(
        {ValueOf(exif, "Exif.Photo.DateTimeOriginal"),
         ValueOf(exif, "Exif.Photo.DateTimeDigitized"), ValueOf(exif, "Exif.Image.DateTime"),
         IptcDateTime(image->iptcData()), ValueOf(xmp, "Xmp.exif.DateTimeOriginal"),
         ValueOf(xmp, "Xmp.photoshop.DateCreated"), ValueOf(xmp, "Xmp.xmp.CreateDate")});
    facts.maker = StatedName(exif, "Exif.Image.Make");
    facts.model = StatedName(exif, "Exif.Image.Model");
  } catch (...) {
    return CaptureFacts{};
  }
  return facts;
}

}  // namespace lumidrop
