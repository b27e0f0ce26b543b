#include "metadata/movie_facts.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "metadata/exif_reader.h"

namespace lumidrop {
namespace {

constexpr int kMaxBoxes = 4096;  // over the whole walk
constexpr size_t kMaxValueBytes = 4096;
constexpr std::uint32_t kMaxKeys = 1024;
// Seconds from 1904-01-01 to 1970-01-01, both UTC.
constexpr std::uint64_t kSeconds1904To1970 = 2082844800;

struct Box {
  std::uint64_t start = 0;    // the box's first byte
  std::uint64_t content = 0;  // after its header
  std::uint64_t end = 0;
  std::string type;
};

// Calls visit for each box between from and to; stops at damage or when visit returns true.
// budget counts the boxes of the whole walk.
void ForEachBox(const FileBytes& file, std::uint64_t from, std::uint64_t to, int& budget,
                const std::function<bool(const Box&)>& visit) {
  std::uint64_t at = from;
  while (at + 8 <= to && budget-- > 0) {
    const auto size32 = file.Read32(at, false);
    const auto type = file.Text(at + 4, 4);
    if (!size32 || !type)
      return;
    Box box{at, at + 8, 0, *type};
    if (*size32 == 1) {
      const auto large = file.Read64BigEndian(at + 8);
      if (!large || *large < 16)
        return;
      box.content = at + 16;
      box.end = at + *large;
    } else if (*size32 == 0) {
      box.end = to;  // to the end of what holds it
    } else {
      if (*size32 < 8)
        return;
      box.end = at + *size32;
    }
    if (box.end > to || box.end <= at)
      return;
    if (visit(box))
      return;
    at = box.end;
  }
}

std::optional<Box> FindChild(const FileBytes& file, const Box& parent, std::uint64_t skip,
                             std::string_view type, int& budget) {
  std::optional<Box> found;
  ForEachBox(file, parent.content + skip, parent.end, budget, [&](const Box& box) {
    if (box.type != type)
      return false;
    found = box;
    return true;
  });
  return found;
}

std::string Text(const FileBytes& file, std::uint64_t at, std::uint64_t end) {
  if (end <= at || end - at > kMaxValueBytes)
    return {};
  const auto text = file.Text(at, static_cast<size_t>(end - at), kMaxValueBytes);
  if (!text)
    return {};
  return ExifTextValue(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
}

// A meta box is a full box in ISO files (four bytes of version and flags before its children)
// and a plain one in QuickTime files: told apart by where its handler box stands.
std::uint64_t MetaChildrenSkip(const FileBytes& file, const Box& meta) {
  const auto type = file.Text(meta.content + 4, 4);
  return type && *type == "hdlr" ? 0 : 4;
}

// Apple's metadata: keys name the items of ilst by their index.
void ReadAppleKeys(const FileBytes& file, const Box& meta, std::string& creation,
                   CaptureFacts& facts, int& budget) {
  const std::uint64_t skip = MetaChildrenSkip(file, meta);
  const auto keys = FindChild(file, meta, skip, "keys", budget);
  const auto items = FindChild(file, meta, skip, "ilst", budget);
  if (!keys || !items)
    return;
  const auto count = file.Read32(keys->content + 4, false);
  if (!count || *count > kMaxKeys)
    return;
  std::vector<std::string> names;
  std::uint64_t at = keys->content + 8;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto size = file.Read32(at, false);
    if (!size || *size < 8 || at + *size > keys->end)
      return;
    names.push_back(Text(file, at + 8, at + *size));
    at += *size;
  }
  ForEachBox(file, items->content, items->end, budget, [&](const Box& item) {
    std::uint8_t index[4];
    if (!file.Read(item.start + 4, index, 4))
      return true;
    const std::uint32_t key = std::uint32_t(index[0]) << 24 | std::uint32_t(index[1]) << 16 |
                              std::uint32_t(index[2]) << 8 | index[3];
    if (key == 0 || key > names.size())
      return false;
    const auto data = FindChild(file, item, 0, "data", budget);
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
void ReadUserData(const FileBytes& file, const Box& udta, CaptureFacts& facts, int& budget) {
  ForEachBox(file, udta.content, udta.end, budget, [&](const Box& box) {
    std::string* into = box.type == "\xA9mak"   ? &facts.maker
                        : box.type == "\xA9mod" ? &facts.model
                                                : nullptr;
    if (into && into->empty()) {
      const auto length = file.Read16(box.content, false);
      if (length && box.content + 4 + *length <= box.end)
        *into = Text(file, box.content + 4, box.content + 4 + *length);
    }
    return false;
  });
}

std::optional<PictureTime> MovieHeaderTime(const FileBytes& file, const Box& mvhd) {
  const auto version = file.Byte(mvhd.content);
  if (!version)
    return std::nullopt;
  std::optional<std::uint64_t> seconds;
  if (*version == 1)
    seconds = file.Read64BigEndian(mvhd.content + 4);
  else if (const auto s32 = file.Read32(mvhd.content + 4, false))
    seconds = *s32;
  if (!seconds || *seconds <= kSeconds1904To1970)
    return std::nullopt;  // zero (not set), or before 1970: no date
  const auto time = LocalPictureTime(static_cast<std::time_t>(*seconds - kSeconds1904To1970));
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

CaptureFacts ReadIsoMediaFacts(const FileBytes& file) {
  CaptureFacts facts;
  int budget = kMaxBoxes;
  std::optional<Box> moov;
  ForEachBox(file, 0, file.size(), budget, [&](const Box& box) {
    if (box.type != "moov")
      return false;
    moov = box;
    return true;
  });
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
  if (!facts.time)
    facts.time = header;
  return facts;
}

CaptureFacts ReadAviFacts(const FileBytes& file) {
  CaptureFacts facts;
  int budget = kMaxBoxes;
  // RIFF chunks: a four-letter id, a little-endian size, the data padded to an even length;
  // LIST chunks hold a list type and chunks of their own.
  std::function<void(std::uint64_t, std::uint64_t, int)> walk = [&](std::uint64_t at,
                                                                    std::uint64_t end, int depth) {
    while (!facts.time && at + 8 <= end && budget-- > 0) {
      const auto id = file.Text(at, 4);
      const auto size = file.Read32(at + 4, true);
      if (!id || !size || *size > end - at - 8)
        return;
      if (*id == "LIST" && depth < 4) {
        const auto type = file.Text(at + 8, 4);
        // Only the headers: the movie data list is never walked.
        if (type && *type != "movi")
          walk(at + 12, at + 8 + *size, depth + 1);
      } else if (*id == "IDIT") {
        const std::string text = Text(file, at + 8, at + 8 + *size);
        facts.time = ParseExifStyleTime(text);
        if (!facts.time)
          facts.time = ParseCtimeStyle(text);
      }
      at += 8 + *size + (*size & 1);
    }
  };
  walk(12, file.size(), 0);
  return facts;
}

}  // namespace lumidrop
