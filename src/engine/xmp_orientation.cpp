/*
 * Rewrites the TIFF orientation in a JPEG's XMP to 1, directly in the caller's bytes. The segment
 * walk picks out the XMP packets; for each one the code first collects the prefixes bound to the
 * TIFF namespace, then looks for the orientation under those prefixes. One digit replaces another,
 * so segment lengths and offsets stay valid.
 */
#include "engine/xmp_orientation.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "formats/jpeg_segments.h"

namespace lumidrop {
namespace {

// The explicit length 29 keeps the closing NUL, which is part of the signature; a view built from
// the literal alone would stop before it.
constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c) {
  // A colon is no name character, so a backward scan over a prefix stops right after "xmlns:". The
  // cast matters where char is signed: UTF-8 bytes would otherwise compare as negative.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// The prefixes the packet binds to the TIFF namespace (xmlns:tiff="...").
std::vector<std::string> TiffPrefixes(std::string_view packet) {
  std::vector<std::string> prefixes;
  for (size_t at = packet.find(kTiffNamespace); at != std::string_view::npos;
       at = packet.find(kTiffNamespace, at + 1)) {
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
    // A default declaration (xmlns="...") is skipped here, as no "xmlns:" precedes its name. The
    // size test comes first so that the subtraction cannot wrap.
    if (start < kXmlns.size() || packet.substr(start - kXmlns.size(), kXmlns.size()) != kXmlns ||
        start == end)
      continue;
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
    // Exactly one character between matching quotes: ="6" passes, ="16" does not.
    if (at + 2 < packet.size() && (packet[at] == '"' || packet[at] == '\'') &&
        packet[at + 2] == packet[at])
      return at + 1;
    return std::nullopt;
  }
  if (packet[at] == '>') {
    ++at;
    while (at < packet.size() && IsSpace(packet[at])) ++at;
    // When only spaces follow the bracket, end lies past the packet and nothing is read.
    size_t end = at + 1;
    while (end < packet.size() && IsSpace(packet[end])) ++end;
    if (end < packet.size() && packet[end] == '<')
      return at;
  }
  return std::nullopt;
}

void MakePacketUpright(char* data, size_t size) {
  const std::string_view packet(data, size);
  for (const std::string& prefix : TiffPrefixes(packet)) {
    const std::string name = prefix + ":Orientation";
    for (size_t at = packet.find(name); at != std::string_view::npos;
         at = packet.find(name, at + 1)) {
      // The whole name, not the end of a longer one.
      if (at > 0 && IsNameChar(packet[at - 1]))
        continue;
      const auto value = ValueAfterName(packet, at + name.size());
      // ValueAfterName checks only the shape, so the range is tested here; 1 and anything outside
      // 2 to 8 stay as they are.
      if (value && packet[*value] >= '2' && packet[*value] <= '8')
        data[*value] = '1';
    }
  }
}

}  // namespace

void MakeXmpUpright(std::vector<unsigned char>& jpeg) {
  WalkJpegSegments(std::span<const unsigned char>(jpeg), [&](const JpegSegment& segment) {
    const size_t header = static_cast<size_t>(segment.at) + 4;
    // The segment length counts its own two bytes: 100 leaves 98, of which 69 are packet.
    const size_t length = segment.length - 2;
    if (segment.marker == 0xE1 && length > kXmpHeader.size() &&
        std::memcmp(jpeg.data() + header, kXmpHeader.data(), kXmpHeader.size()) == 0)
      MakePacketUpright(reinterpret_cast<char*>(jpeg.data()) + header + kXmpHeader.size(),
                        length - kXmpHeader.size());
    return false;
  });
}

}  // namespace lumidrop
