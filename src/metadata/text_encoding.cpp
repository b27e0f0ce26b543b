/*
 * Converts text between UTF-8 and code page 932 with iconv and checks UTF-8 by hand. Text of
 * unknown encoding is first tested as UTF-8, and what fails goes to the CP932 decoder. Both
 * directions open a descriptor for the one call and run ConvertSome, which reports why it stopped:
 * decoding puts in a replacement character and resumes, encoding gives up.
 */
#include "metadata/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace lumidrop {
namespace {

// Owns one iconv conversion descriptor.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (ok())
      iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  // iconv_open signals failure with -1 cast to iconv_t, not with null.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

enum class ConvertStop { kDone, kInvalid, kFailed };

// Converts as much of in as possible, appending to out; in is advanced past what was used. The
// output goes through a buffer of a fixed size, so converting a text takes time in proportion
// to its length however often it stops at an invalid byte.
ConvertStop ConvertSome(iconv_t cd, std::string_view& in, std::string& out,
                        std::vector<char>& buffer) {
  while (!in.empty()) {
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Saved before the append below, whose allocation could change errno.
    const int error = errno;
    out.append(buffer.data(), buffer.size() - outLeft);
    in.remove_prefix(in.size() - inLeft);
    if (rc != static_cast<size_t>(-1))
      return ConvertStop::kDone;
    // E2BIG only means the buffer is full: its content is already in out, so the next round starts
    // with it empty.
    if (error == E2BIG)
      continue;
    // An invalid sequence or, with EINVAL, a character cut off at the end; either way in now
    // starts at that character.
    if (error == EILSEQ || error == EINVAL)
      return ConvertStop::kInvalid;
    return ConvertStop::kFailed;
  }
  return ConvertStop::kDone;
}

constexpr size_t kConvertBuffer = 65536;

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

size_t Utf8CharLength(unsigned char lead) {
  if (lead < 0xC0)
    return 1;
  if (lead < 0xE0)
    return 2;
  if (lead < 0xF0)
    return 3;
  if (lead < 0xF8)
    return 4;
  return 1;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    unsigned int codePoint;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte characters begin at C2 and
    // need no check below.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      codePoint = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      codePoint = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      codePoint = c & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size())
      return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80)
        return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 80 has the right bit
    // pattern but yields 0, below 0x800.
    if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
        codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

std::string Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  IconvHandle cd("UTF-8", "CP932");
  if (!cd.ok()) {
    // Without a converter keep ASCII and mark everything else as undecodable.
    for (unsigned char c : bytes) out += c < 0x80 ? std::string(1, char(c)) : "\xEF\xBF\xBD";
    return out;
  }
  std::vector<char> buffer(kConvertBuffer);
  out.reserve(bytes.size() * 3 / 2);
  while (!bytes.empty()) {
    const ConvertStop stop = ConvertSome(cd.get(), bytes, out, buffer);
    if (stop == ConvertStop::kDone)
      break;
    out += "\xEF\xBF\xBD";
    bytes.remove_prefix(1);
    // Returns the descriptor to its initial state before it resumes one byte further on.
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

bool Utf8ToCp932(std::string_view text, std::string& out) {
  out.clear();
  IconvHandle cd("CP932", "UTF-8");
  if (!cd.ok())
    return false;
  std::vector<char> buffer(kConvertBuffer);
  // A failed call leaves in out what was converted before the stop.
  return ConvertSome(cd.get(), text, out, buffer) == ConvertStop::kDone;
}

std::string DecodeForeignText(std::string_view bytes) {
  if (IsValidUtf8(bytes))
    return std::string(bytes);
  return Cp932ToUtf8(bytes);
}

}  // namespace lumidrop
