/*
 * Makes names fit for the file system byte by byte: one function replaces bytes that would change
 * a path, the other two cut to a byte limit through a shared helper that keeps UTF-8 characters
 * whole.
 */
#include "metadata/path_safe_name.h"

namespace lumidrop {

std::string PathSafeName(std::string_view name) {
  if (name == "." || name == "..")
    return "_";
  std::string safe;
  safe.reserve(name.size());
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they pass unchanged.
    const bool unsafe = c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    safe += unsafe ? '_' : c;
  }
  return safe;
}

namespace {

// The first bytes of text, at most max, ending on a whole UTF-8 character.
std::string_view ShortenToBytes(std::string_view text, size_t max) {
  if (text.size() <= max)
    return text;
  // text[end] is the first byte dropped; while it continues a character, the cut moves back: a
  // character on bytes 254 to 256 with max 255 gives 254.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string FitFolderLevels(std::string_view folder) {
  std::string out;
  out.reserve(folder.size());
  size_t start = 0;
  for (;;) {
    const size_t slash = folder.find('/', start);
    const std::string_view level = folder.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    out += ShortenToBytes(level, kMaxNameBytes);
    if (slash == std::string_view::npos)
      return out;
    out += '/';
    start = slash + 1;
  }
}

std::string FitFileName(std::string_view name, size_t reserve) {
  const size_t limit = kMaxNameBytes > reserve ? kMaxNameBytes - reserve : 1;
  if (name.size() <= limit)
    return std::string(name);
  const size_t dot = name.rfind('.');
  // An extension that leaves the stem no byte is cut as part of it, so the subtraction below
  // cannot wrap. Reserve 5 gives limit 250, and ".jpg" leaves 246.
  const std::string_view extension = dot == std::string_view::npos || name.size() - dot >= limit
                                         ? std::string_view()
                                         : name.substr(dot);
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  return std::string(ShortenToBytes(stem, limit - extension.size())) + std::string(extension);
}

}  // namespace lumidrop
