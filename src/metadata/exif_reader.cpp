#include "metadata/exif_reader.h"

#include <unistd.h>

#include <cctype>
#include <cstring>

#include "base/file_ops.h"
#include "formats/tiff_tags.h"
#include "metadata/text_encoding.h"

namespace lumidrop {
namespace {

constexpr size_t kExifMarkSearchEnd = 100;  // "Exif" must begin before this byte
constexpr size_t kEntrySearchEnd = 1000;    // an entry must begin before this byte
constexpr size_t kDateFieldSize = 100;
constexpr size_t kDatePartMaxChars = 9;

// The TIFF header found after "Exif" and the byte order it announces; positions count from
// the start of the file's head, as the scan counts them.
struct ExifBlock {
  std::span<const std::uint8_t> bytes;
  size_t tiffStart = 0;
  bool littleEndian = false;

  // Callers check the bounds: the scan tests every position, so this stays a plain load.
  std::uint16_t Read16(size_t at) const {
    return littleEndian ? std::uint16_t(bytes[at] | bytes[at + 1] << 8)
                        : std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
  }
  bool HasHeadAt(size_t at, std::uint16_t tag, std::uint16_t type) const {
    return at + 4 <= bytes.size() && Read16(at) == tag && Read16(at + 2) == type;
  }
  // The value bytes of the entry at the given position; empty when they lie outside the
  // bytes read.
  std::optional<std::span<const std::uint8_t>> ValueOf(size_t entry) const {
    if (entry + 12 > bytes.size())
      return std::nullopt;
    // Count and offset are 32-bit fields of which only the low 16 bits are used.
    const size_t count = littleEndian ? Read16(entry + 4) : Read16(entry + 6);
    const size_t offset = littleEndian ? Read16(entry + 8) : Read16(entry + 10);
    const size_t start = count <= 4 ? entry + 8 : tiffStart + offset;
    if (start + count > bytes.size())
      return std::nullopt;
    return bytes.subspan(start, count);
  }
};

std::optional<ExifBlock> FindExifBlock(std::span<const std::uint8_t> head) {
  static constexpr std::uint8_t kMark[] = {'E', 'x', 'i', 'f'};
  for (size_t p = 0; p < kExifMarkSearchEnd && p + 4 <= head.size(); ++p) {
    if (std::memcmp(head.data() + p, kMark, 4) != 0)
      continue;
    ExifBlock block;
    block.bytes = head;
    block.tiffStart = p + 6;
    block.littleEndian = block.tiffStart + 1 < head.size() && head[block.tiffStart] == 'I' &&
                         head[block.tiffStart + 1] == 'I';
    return block;
  }
  return std::nullopt;
}

// atoi of one date part: leading blanks, a sign, then digits; anything else ends it.
unsigned ParseDatePart(const std::string& part) {
  size_t i = 0;
  while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-'))
    negative = part[i++] == '-';
  long long value = 0;
  for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
    value = value * 10 + (part[i] - '0');
  return static_cast<unsigned>(negative ? -value : value);
}

}  // namespace

std::string ExifTextValue(std::span<const std::uint8_t> value) {
  std::string text(value.begin(), value.end());
  const size_t zero = text.find('\0');
  if (zero != std::string::npos)
    text.resize(zero);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Control characters have no place in a maker or model name; they would break the lines of
  // the database file and the dialogs.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '_';
  return DecodeForeignText(text);
}

void ReadExifHead(int fd, std::vector<std::uint8_t>& head) {
  head.resize(kExifHeadSize);
  head.resize(ReadAt(fd, head.data(), head.size(), 0));
}

std::optional<PictureTime> ParseExifDateTime(std::span<const std::uint8_t> head) {
  const auto block = FindExifBlock(head);
  if (!block)
    return std::nullopt;
  for (size_t i = block->tiffStart; i < kEntrySearchEnd; ++i) {
    if (!block->HasHeadAt(i, tiff::kDateTimeOriginal, tiff::kAscii))
      continue;
    auto value = block->ValueOf(i);
    if (!value)
      return std::nullopt;
    if (value->size() > kDateFieldSize)
      value = value->first(kDateFieldSize);
    // Every ':' and ' ' ends a part; the zero byte belongs to the part and ends its number.
    std::vector<std::string> parts(1);
    for (std::uint8_t byte : *value) {
      if (byte == ':' || byte == ' ') {
        parts.emplace_back();
      } else if (parts.back().size() < kDatePartMaxChars) {
        parts.back() += static_cast<char>(byte == 0 ? '\x01' : byte);
      }
    }
    unsigned numbers[6] = {};
    for (size_t k = 0; k < 6 && k < parts.size(); ++k) numbers[k] = ParseDatePart(parts[k]);
    return PictureTime{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
  }
  return std::nullopt;
}

void ParseExifInfo(std::span<const std::uint8_t> head, ExifInfo& info) {
  info.Orientation = 1;
  const auto block = FindExifBlock(head);
  if (!block)
    return;
  std::optional<size_t> make, model, orientation;
  for (size_t i = block->tiffStart; i < kEntrySearchEnd && !(make && model && orientation); ++i) {
    if (block->HasHeadAt(i, tiff::kMake, tiff::kAscii))
      make = i;
    if (block->HasHeadAt(i, tiff::kModel, tiff::kAscii))
      model = i;
    if (block->HasHeadAt(i, tiff::kOrientation, tiff::kShort))
      orientation = i;
  }
  if (!make && !model)
    return;
  if (make) {
    if (auto value = block->ValueOf(*make))
      info.Maker = ExifTextValue(*value);
  }
  if (model) {
    if (auto value = block->ValueOf(*model))
      info.Camera = ExifTextValue(*value);
  }
  if (orientation && *orientation + 10 <= head.size())
    info.Orientation = block->Read16(*orientation + 8);
}

}  // namespace lumidrop
