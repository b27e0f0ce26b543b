#include "metadata/movie_facts.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "formats/bmff_boxes.h"
#include "formats/riff_chunks.h"
#include "metadata/exif_reader.h"
#include "metadata/xmp_dates.h"
#include "metadata/zoned_time.h"

namespace lumidrop {
namespace {

constexpr size_t kMaxValueBytes = 4096;
constexpr size_t kMaxXmpBytes = 256 * 1024;
constexpr std::uint32_t kMaxKeys = 1024;
// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr std::uint64_t kSeconds1904To1970 = 2082844800;
// The uuid of the box that holds an MP4's XMP packet.
constexpr char kXmpUuid[] = "\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC";

std::string Text(const ByteSource& file, std::uint64_t at, std::uint64_t end) {
  if (end <= at || end - at > kMaxValueBytes)
    return {};
  const ByteReader bytes(file, ByteOrder::kBig);
  const std::string text = bytes.Text(at, static_cast<size_t>(end - at), kMaxValueBytes);
  if (!bytes.ok())
    return {};
  return ExifTextValue(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A meta box is a full box in ISO files (four bytes of version and flags before its children)
// and a plain one in QuickTime files: told apart by where its handler box stands.
std::uint64_t MetaChildrenSkip(const ByteSource& file, const Box& meta) {
  return ByteReader(file, ByteOrder::kBig).Matches(meta.content + 4, "hdlr") ? 0 : 4;
}

// Apple's metadata: keys name the items of ilst by their index.
void ReadAppleKeys(const ByteSource& file, const Box& meta, std::string& creation,
                   CaptureFacts& facts, BoxBudget& budget) {
  const std::uint64_t skip = MetaChildrenSkip(file, meta);
  const auto keys = FindChildBox(file, meta, skip, "keys", budget);
  const auto items = FindChildBox(file, meta, skip, "ilst", budget);
  if (!keys || !items)
    return;
  const ByteReader bytes(file, ByteOrder::kBig);
  const std::uint32_t count = bytes.U32(keys->content + 4);
  if (!bytes.ok() || count > kMaxKeys)
    return;
  std::vector<std::string> names;
  std::uint64_t at = keys->content + 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t size = bytes.U32(at);
    if (!bytes.ok() || size < 8 || size > keys->end - at)
      return;
    names.push_back(Text(file, at + 8, at + size));
    at += size;
  }
  ForEachBox(file, items->content, items->end, budget, [&](const Box& item) {
    // The item's type is the index of its key.
    const std::uint32_t key = bytes.U32(item.start + 4);
    if (!bytes.ok())
      return true;
    if (key == 0 || key > names.size())
      return false;
    const auto data = FindChildBox(file, item, 0, "data", budget);
    if (!data)
      return false;
    // Type indicator and locale, then the value.
    const std::string value = Text(file, data->content + 8, data->end);
    const std::string& name = names[key - 1];
    if (name == "com.apple.quicktime.creationdate")
      creation = value;
    else if (name == "com.apple.quicktime.make")
      facts.maker = value;
    else if (name == "com.apple.quicktime.model")
      facts.model = value;
    return false;
  });
}

// The dates a movie writes besides its header, each as written (with or without its zone).
struct MovieDates {
  std::string apple;      // com.apple.quicktime.creationdate
  std::string userDay;    // user data ©day
  std::string xmp;        // XMP packet (user data XMP_ or the XMP uuid box)
  std::string threeGpp;   // user data date (3GPP)
  std::string cameraXml;  // a camera's own XML in the meta box (Sony's NonRealTimeMeta)
};

// A QuickTime user-data text: a length, a language, the text.
std::string UserDataText(const ByteSource& file, const Box& box) {
  const ByteReader bytes(file, ByteOrder::kBig);
  const std::uint16_t length = bytes.U16(box.content);
  if (!bytes.ok() || box.content + 4 + length > box.end)
    return {};
  return Text(file, box.content + 4, box.content + 4 + length);
}

std::string XmpPacket(const ByteSource& file, std::uint64_t at, std::uint64_t end) {
  if (end <= at)
    return {};
  const ByteReader bytes(file, ByteOrder::kBig);
  return bytes.Text(at, static_cast<size_t>(std::min<std::uint64_t>(end - at, kMaxXmpBytes)),
                    kMaxXmpBytes);
}

// A 3GPP date box: a full box (version and flags) or a text of its own; the text is a date
// and time, ISO or EXIF style.
std::string ThreeGppDate(const ByteSource& file, const Box& box) {
  for (std::uint64_t skip : {0, 4, 6}) {
    const std::string text = Text(file, box.content + skip, box.end);
    if (ParseZonedTime(text))
      return text;
  }
  return {};
}

// QuickTime user data: ©mak and ©mod hold a length, a language and the text; ©day a date.
void ReadUserData(const ByteSource& file, const Box& udta, CaptureFacts& facts, MovieDates& dates,
                  BoxBudget& budget) {
  ForEachBox(file, udta.content, udta.end, budget, [&](const Box& box) {
    std::optional<std::string>* into = box.type == "\xA9mak"   ? &facts.maker
                                       : box.type == "\xA9mod" ? &facts.model
                                                               : nullptr;
    if (into && !*into)
      *into = UserDataText(file, box);
    else if (box.type ==
                 "\xA9"
                 "day" &&
             dates.userDay.empty())
      dates.userDay = UserDataText(file, box);
    else if (box.type == "XMP_" && dates.xmp.empty())
      dates.xmp = XmpPacket(file, box.content, box.end);
    else if (box.type == "date" && dates.threeGpp.empty())
      dates.threeGpp = ThreeGppDate(file, box);
    return false;
  });
}

// The movie header's creation time: UTC seconds since 1904, as seconds since 1970.
std::optional<std::int64_t> MovieHeaderTime(const ByteSource& file, const Box& mvhd) {
  const ByteReader bytes(file, mvhd.content, mvhd.end, ByteOrder::kBig);
  const std::uint64_t seconds = bytes.U8(0) == 1 ? bytes.U64(4) : bytes.U32(4);
  if (!bytes.ok() || seconds <= kSeconds1904To1970 || seconds > kSeconds1904To1970 + (1ull << 40))
    return std::nullopt;  // zero (not set), or before 1970: no date
  return static_cast<std::int64_t>(seconds - kSeconds1904To1970);
}

// The XML box of a meta box (a full box), where a camera writes its own description of the
// movie.
std::string CameraXml(const ByteSource& file, const Box& meta, BoxBudget& budget) {
  const auto xml = FindChildBox(file, meta, MetaChildrenSkip(file, meta), "xml ", budget);
  return xml ? XmpPacket(file, xml->content + 4, xml->end) : std::string();
}

// A camera's XML of a movie (Sony writes <CreationDate value="2019-03-11T11:34:04+09:00"/>).
std::optional<ZonedTime> CameraXmlTime(std::string_view xml) {
  constexpr std::string_view kCreation = "<CreationDate value=\"";
  const size_t at = xml.find(kCreation);
  if (at == std::string_view::npos)
    return std::nullopt;
  const size_t from = at + kCreation.size();
  const size_t end = xml.find('"', from);
  if (end == std::string_view::npos || end - from > 64)
    return std::nullopt;
  return ParseZonedTime(xml.substr(from, end - from));
}

// The local time a movie's own dates give, in their order: Apple's creation date (its local
// part); a user-data, XMP or camera XML date that names its offset; a 3GPP date box that names
// one. A date without a zone, or in UTC, says nothing of the place.
std::optional<ZonedTime> MovieLocalTime(const MovieDates& dates) {
  if (auto apple = ParseZonedTime(dates.apple); apple && !apple->utc)
    return apple;
  for (const std::optional<ZonedTime>& zoned :
       {ParseZonedTime(dates.userDay), XmpCaptureTime(dates.xmp), CameraXmlTime(dates.cameraXml),
        ParseZonedTime(dates.threeGpp)})
    if (zoned && zoned->offsetMinutes)
      return zoned;
  return std::nullopt;
}

std::optional<PictureTime> ParseCtimeStyle(std::string_view text) {
  // "THU OCT 22 14:33:54 2009", any case, blanks between the fields.
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  char week[4] = {}, month[4] = {};
  unsigned day = 0, hour = 0, minute = 0, second = 0, year = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%3s %3s %u %u:%u:%u %u", week, month, &day, &hour, &minute,
                  &second, &year) != 7)
    return std::nullopt;
  for (unsigned m = 0; m < 12; ++m) {
    if (::strncasecmp(month, kMonths[m], 3) == 0) {
      const PictureTime time{year, m + 1, day, hour, minute, second};
      return IsCaptureTime(time) ? std::optional(time) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

CaptureFacts ReadIsoMediaFacts(const ByteSource& file) {
  CaptureFacts facts;
  BoxBudget budget;
  const std::optional<Box> moov = FindTopBox(file, "moov", budget);
  if (!moov)
    return facts;
  MovieDates dates;
  std::optional<std::int64_t> header;
  ForEachBox(file, moov->content, moov->end, budget, [&](const Box& box) {
    if (box.type == "mvhd")
      header = MovieHeaderTime(file, box);
    else if (box.type == "meta") {
      ReadAppleKeys(file, box, dates.apple, facts, budget);
      if (dates.cameraXml.empty())
        dates.cameraXml = CameraXml(file, box, budget);
    } else if (box.type == "udta")
      ReadUserData(file, box, facts, dates, budget);
    return false;
  });
  // Beside the movie box: the XMP of an MP4 in a uuid box of its own, and the camera XML that
  // some makers write in a meta box of the file's top level.
  ForEachBox(file, 0, file.size(), budget, [&](const Box& box) {
    if (box.type == "uuid" && dates.xmp.empty() &&
        ByteReader(file, ByteOrder::kBig).Matches(box.content, std::string_view(kXmpUuid, 16)))
      dates.xmp = XmpPacket(file, box.content + 16, box.end);
    else if (box.type == "meta" && dates.cameraXml.empty())
      dates.cameraXml = CameraXml(file, box, budget);
    return !dates.xmp.empty() && !dates.cameraXml.empty();
  });
  if (const auto local = MovieLocalTime(dates)) {
    facts.time = local->time;
    facts.offsetMinutes = local->offsetMinutes;
    facts.timeSource = TimeSource::kMovieLocal;
  } else if (header) {
    // UTC: this machine's zone unless the run finds the camera's (the stills of its card).
    facts.time = LocalPictureTime(static_cast<std::time_t>(*header));
    if (facts.time && !IsCaptureTime(*facts.time))
      facts.time.reset();
    if (facts.time) {
      facts.timeSource = TimeSource::kUtc;
      facts.utcSeconds = header;
    }
  }
  return facts;
}

CaptureFacts ReadAviFacts(const ByteSource& file) {
  CaptureFacts facts;
  int budget = kMaxChunksPerWalk;
  // The headers' lists, four levels deep at most; the movie data list is never walked.
  const auto visit = [&](const RiffChunk& chunk, auto& self, int depth) -> bool {
    if (chunk.id == "LIST" && depth < 4 && chunk.size >= 4) {
      const ByteReader bytes(file, ByteOrder::kLittle);
      if (!bytes.Matches(chunk.data, "movi"))
        ForEachChunk(file, chunk.data + 4, chunk.data + chunk.size, budget,
                     [&](const RiffChunk& inner) { return self(inner, self, depth + 1); });
    } else if (chunk.id == "IDIT") {
      const std::string text = Text(file, chunk.data, chunk.data + chunk.size);
      facts.time = ParseExifStyleTime(text);
      if (!facts.time)
        facts.time = ParseCtimeStyle(text);
    }
    return facts.time.has_value();
  };
  ForEachChunk(file, 12, file.size(), budget,
               [&](const RiffChunk& chunk) { return visit(chunk, visit, 0); });
  if (facts.time)
    facts.timeSource = TimeSource::kMovieLocal;
  return facts;
}

std::optional<double> ReadIsoMovieSeconds(const ByteSource& file) {
  BoxBudget budget;
  const std::optional<Box> moov = FindTopBox(file, "moov", budget);
  if (!moov)
    return std::nullopt;
  const auto mvhd = FindChildBox(file, *moov, 0, "mvhd", budget);
  if (!mvhd)
    return std::nullopt;
  // Version and flags; then creation and modification times, time scale and duration (64-bit
  // times and duration in version 1).
  const ByteReader bytes(file, mvhd->content, mvhd->end, ByteOrder::kBig);
  const bool wide = bytes.U8(0) == 1;
  const std::uint32_t scale = bytes.U32(wide ? 20 : 12);
  const std::uint64_t duration = wide ? bytes.U64(24) : bytes.U32(16);
  if (!bytes.ok() || scale == 0 || duration == 0 || duration == 0xFFFFFFFFu ||
      duration == ~std::uint64_t{0})
    return std::nullopt;
  return static_cast<double>(duration) / scale;
}

}  // namespace lumidrop
