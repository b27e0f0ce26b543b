#pragma once

#include <string>
#include <string_view>

namespace lumidrop {

bool IsValidUtf8(std::string_view bytes);

// Decodes code page 932 bytes to UTF-8. Bytes that do not form a CP932 character become
// U+FFFD, one per byte, so decoding never fails.
std::string Cp932ToUtf8(std::string_view bytes);

// Encodes UTF-8 text as code page 932; false when some character has no CP932 form.
bool Utf8ToCp932(std::string_view text, std::string& out);

// Text found in a file: UTF-8 when it is valid UTF-8, otherwise CP932.
std::string DecodeForeignText(std::string_view bytes);

// Whether two texts are equal when the ASCII letters A-Z are taken as a-z; every other byte
// must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Number of bytes of the UTF-8 character that starts with the given lead byte (1 for a byte
// that cannot start one), so that scans can step over whole characters.
size_t Utf8CharLength(unsigned char lead);

}  // namespace lumidrop
