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

namespace lumidrop {
namespace {

constexpr size_t kMaxValueBytes = 4096;
constexpr std::uint32_t kMaxKeys = 1024;
// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr std::uint64_t kSeconds1904To1970 = 2082844800;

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

// QuickTime user data: ©mak and ©mod hold a length, a language and the text.
void ReadUserData(const ByteSource& file, const Box& udta, CaptureFacts& facts, BoxBudget& budget) {
  ForEachBox(file, udta.content, udta.end, budget, [&](const Box& box) {
    std::string* into = box.type == "\xA9mak"   ? &facts.maker
                        : box.type == "\xA9mod" ? &facts.model
                                                : nullptr;
    if (into && into->empty()) {
      const ByteReader bytes(file, ByteOrder::kBig);
      const std::uint16_t length = bytes.U16(box.content);
      if (bytes.ok() && box.content + 4 + length <= box.end)
        *into = Text(file, box.content + 4, box.content + 4 + length);
    }
    return false;
  });
}

std::optional<PictureTime> MovieHeaderTime(const ByteSource& file, const Box& mvhd) {
  const ByteReader bytes(file, mvhd.content, mvhd.end, ByteOrder::kBig);
  const std::uint64_t seconds = bytes.U8(0) == 1 ? bytes.U64(4) : bytes.U32(4);
  if (!bytes.ok() || seconds <= kSeconds1904To1970)
    return std::nullopt;  // zero (not set), or before 1970: no date
  const auto time = LocalPictureTime(static_cast<std::time_t>(seconds - kSeconds1904To1970));
  return time && IsCaptureTime(*time) ? time : std::nullopt;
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
  std::string creation;
  std::optional<PictureTime> header;
  ForEachBox(file, moov->content, moov->end, budget, [&](const Box& box) {
    if (box.type == "mvhd")
      header = MovieHeaderTime(file, box);
    else if (box.type == "meta")
      ReadAppleKeys(file, box, creation, facts, budget);
    else if (box.type == "udta")
      ReadUserData(file, box, facts, budget);
    return false;
  });
  facts.time = ParseExifStyleTime(creation);
  facts.timeSource = facts.time ? TimeSource::kMovieLocal : TimeSource::kNone;
  if (!facts.time && header) {
    facts.time = header;
    facts.timeSource = TimeSource::kMovieUtc;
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

}  // namespace lumidrop
