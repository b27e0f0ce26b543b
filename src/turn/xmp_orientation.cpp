/*
 * Edits the XMP packets of a JPEG as plain text, without an XML parser, so that they match a
 * picture already turned upright. For each APP1 segment with the XMP header, the width and height
 * values are first exchanged if the turn was a quarter, then orientation digits are set to 1. Both
 * steps look up the prefixes bound to a namespace and search for prefix plus property name. Every
 * write keeps the packet's length, which is what allows editing the buffer while its segments are
 * being walked.
 */
#include "turn/xmp_orientation.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "formats/jpeg_segments.h"

namespace lumidrop {
namespace {

// The length is given because the header ends in a NUL, which a string_view made from the bare
// literal would leave out: 28 characters and the NUL make 29.
constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExifNamespace = "http://ns.adobe.com/exif/1.0/";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// The prefixes the packet binds to a namespace (xmlns:tiff="...").
std::vector<std::string> PrefixesOf(std::string_view packet, std::string_view space) {
  std::vector<std::string> prefixes;
  for (size_t at = packet.find(space); at != std::string_view::npos;
       at = packet.find(space, at + 1)) {
    // Back over the quote, the equals sign and spaces to the name: xmlns:PREFIX.
    size_t end = at;
    if (end == 0 || (packet[end - 1] != '"' && packet[end - 1] != '\''))
      continue;
    --end;
    while (end > 0 && IsSpace(packet[end - 1])) --end;
    if (end == 0 || packet[end - 1] != '=')
      continue;
    --end;
    while (end > 0 && IsSpace(packet[end - 1])) --end;
    size_t start = end;
    while (start > 0 && IsNameChar(packet[start - 1])) --start;
    constexpr std::string_view kXmlns = "xmlns:";
    // The size test comes first: with fewer than six characters before the name, the subtraction
    // would wrap and substr would throw.
    if (start < kXmlns.size() || packet.substr(start - kXmlns.size(), kXmlns.size()) != kXmlns ||
        start == end)
      continue;
    // Copied out as a string, since callers change the packet's bytes while they go through the
    // prefixes.
    prefixes.emplace_back(packet.substr(start, end - start));
  }
  return prefixes;
}

// The offset of the orientation digit after a name that ends at at: an attribute (="6") or an
// element (>6<); nothing when what follows is neither.
std::optional<size_t> ValueAfterName(std::string_view packet, size_t at) {
  while (at < packet.size() && IsSpace(packet[at])) ++at;
  if (at >= packet.size())
    return std::nullopt;
  if (packet[at] == '=') {
    ++at;
    while (at < packet.size() && IsSpace(packet[at])) ++at;
    if (at + 2 < packet.size() && (packet[at] == '"' || packet[at] == '\'') &&
        packet[at + 2] == packet[at])
      return at + 1;
    return std::nullopt;
  }
  if (packet[at] == '>') {
    ++at;
    while (at < packet.size() && IsSpace(packet[at])) ++at;
    size_t end = at + 1;
    while (end < packet.size() && IsSpace(packet[end])) ++end;
    if (end < packet.size() && packet[end] == '<')
      return at;
  }
  return std::nullopt;
}

// Where the decimal value of the first property name (an attribute or an element) stands.
struct Digits {
  size_t at = 0;
  size_t count = 0;
};
// For tiff:ImageWidth="4000" the result is the offset of the 4 and a count of 4. An occurrence
// inside a longer name, or without one to nine digits after it, is skipped and the search goes on.
std::optional<Digits> NumberOf(std::string_view packet, const std::string& name) {
  for (size_t at = packet.find(name); at != std::string_view::npos;
       at = packet.find(name, at + 1)) {
    if ((at > 0 && IsNameChar(packet[at - 1])) ||
        (at + name.size() < packet.size() && IsNameChar(packet[at + name.size()])))
      continue;
    size_t value = at + name.size();
    while (value < packet.size() && IsSpace(packet[value])) ++value;
    if (value >= packet.size() || (packet[value] != '=' && packet[value] != '>'))
      continue;
    ++value;
    while (value < packet.size() &&
           (IsSpace(packet[value]) || packet[value] == '"' || packet[value] == '\''))
      ++value;
    size_t end = value;
    while (end < packet.size() && packet[end] >= '0' && packet[end] <= '9') ++end;
    if (end > value && end - value <= 9)
      return Digits{value, end - value};
  }
  return std::nullopt;
}

// Swaps two numbers in place: the text between them moves by the difference of their lengths,
// so that the packet keeps its size and nothing after them moves.
void SwapNumbers(char* data, Digits first, Digits second) {
  // The properties can stand in either order in the packet; the code below needs the earlier one
  // first.
  if (first.at > second.at)
    std::swap(first, second);
  // Overlapping ranges would make the length of the middle text wrap around.
  if (first.at + first.count > second.at)
    return;
  const std::string a(data + first.at, first.count), b(data + second.at, second.count);
  const std::string middle(data + first.at + first.count, second.at - first.at - first.count);
  // With 4000 and 800 the text 4000, middle, 800 becomes 800, middle, 4000: the middle moves one
  // byte to the left and the total stays the same. Building it apart is needed because old and new
  // text overlap.
  const std::string swapped = b + middle + a;
  std::memcpy(data + first.at, swapped.data(), swapped.size());
}

void TradeDimensions(char* data, size_t size) {
  const std::string_view packet(data, size);
  const std::pair<std::string_view, std::pair<const char*, const char*>> pairs[] = {
      {kTiffNamespace, {":ImageWidth", ":ImageLength"}},
      {kExifNamespace, {":PixelXDimension", ":PixelYDimension"}},
  };
  for (const auto& [space, names] : pairs) {
    for (const std::string& prefix : PrefixesOf(packet, space)) {
      // Both numbers are located before either is changed, because the swap can shift the text
      // between them. If one is missing, the other is left alone.
      const auto width = NumberOf(packet, prefix + names.first);
      const auto height = NumberOf(packet, prefix + names.second);
      if (width && height)
        SwapNumbers(data, *width, *height);
    }
  }
}

void MakePacketUpright(char* data, size_t size, bool quarterTurn) {
  const std::string_view packet(data, size);
  // Done before the orientation search, since it can move an Orientation property that stands
  // between the two numbers and make its offset stale.
  if (quarterTurn)
    TradeDimensions(data, size);
  for (const std::string& prefix : PrefixesOf(packet, kTiffNamespace)) {
    const std::string name = prefix + ":Orientation";
    for (size_t at = packet.find(name); at != std::string_view::npos;
         at = packet.find(name, at + 1)) {
      // The whole name, not the end of a longer one.
      if (at > 0 && IsNameChar(packet[at - 1]))
        continue;
      const auto value = ValueAfterName(packet, at + name.size());
      // One digit replaces another, so nothing moves; a value outside 2 to 8 stays as it is.
      if (value && packet[*value] >= '2' && packet[*value] <= '8')
        data[*value] = '1';
    }
  }
}

}  // namespace

void MakeXmpUpright(std::vector<unsigned char>& jpeg, bool quarterTurn) {
  WalkJpegSegments(std::span<const unsigned char>(jpeg), [&](const JpegSegment& segment) {
    // Skips the two marker bytes and the two length bytes; the length field counts itself, hence
    // the 2 taken off below.
    const size_t header = static_cast<size_t>(segment.at) + 4;
    const size_t length = segment.length - 2;
    if (segment.marker == 0xE1 && length > kXmpHeader.size() &&
        std::memcmp(jpeg.data() + header, kXmpHeader.data(), kXmpHeader.size()) == 0)
      MakePacketUpright(reinterpret_cast<char*>(jpeg.data()) + header + kXmpHeader.size(),
                        length - kXmpHeader.size(), quarterTurn);
    return false;
  });
}

}  // namespace lumidrop
