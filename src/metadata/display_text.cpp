#include "metadata/display_text.h"

#include <cstdio>

namespace lumidrop {
namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

}  // namespace

std::string EscapedForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscape(out, "\\x%02X", byte);
      continue;
    }
    // C1 controls: U+0080 to U+009F, in UTF-8 C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        AppendEscape(out, "\\u%04X", next);
        ++i;
        continue;
      }
    }
    // Embeddings and overrides U+202A to U+202E (E2 80 AA..AE), isolates U+2066 to U+2069
    // (E2 81 A6..A9).
    if (byte == 0xE2 && i + 2 < text.size()) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const auto third = static_cast<unsigned char>(text[i + 2]);
      const bool override = second == 0x80 && third >= 0xAA && third <= 0xAE;
      const bool isolate = second == 0x81 && third >= 0xA6 && third <= 0xA9;
      if (override || isolate) {
        AppendEscape(out, "\\u%04X", 0x2000u + ((second & 0x3Fu) << 6) + (third & 0x3Fu));
        i += 2;
        continue;
      }
    }
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace lumidrop
