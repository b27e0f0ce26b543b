#include "metadata/exiv2_facts.h"

#include <exiv2/exiv2.hpp>

#include <mutex>
#include <string>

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

std::string ValueOf(const Exiv2::ExifData& data, const char* key) {
  const auto found = data.findKey(Exiv2::ExifKey(key));
  return found == data.end() ? std::string() : found->toString();
}

std::string ValueOf(const Exiv2::XmpData& data, const char* key) {
  const auto found = data.findKey(Exiv2::XmpKey(key));
  return found == data.end() ? std::string() : found->toString();
}

std::optional<PictureTime> FirstTime(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts)
    if (const auto time = ParseExifStyleTime(text))
      return time;
  return std::nullopt;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '_';
  return text;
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
    facts.time = FirstTime(
        {ValueOf(exif, "Exif.Photo.DateTimeOriginal"),
         ValueOf(exif, "Exif.Photo.DateTimeDigitized"), ValueOf(xmp, "Xmp.exif.DateTimeOriginal"),
         ValueOf(xmp, "Xmp.photoshop.DateCreated"), ValueOf(xmp, "Xmp.xmp.CreateDate")});
    facts.maker = Trimmed(ValueOf(exif, "Exif.Image.Make"));
    facts.model = Trimmed(ValueOf(exif, "Exif.Image.Model"));
  } catch (...) {
    return CaptureFacts{};
  }
  return facts;
}

}  // namespace lumidrop
