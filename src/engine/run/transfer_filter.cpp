#include "engine/run/transfer_filter.h"

#include "metadata/text_encoding.h"

namespace lumidrop {
namespace {

// The last count characters of a name (whole UTF-8 characters), or nothing when it is
// shorter.
std::string_view Tail(std::string_view name, size_t count) {
  size_t start = name.size();
  for (size_t taken = 0; taken < count; ++taken) {
    if (start == 0)
      return {};
    --start;
    while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
  }
  return name.substr(start);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool MatchesTransferExtension(std::string_view exts, std::string_view fileName) {
  const std::string_view tail3 = Tail(fileName, 3);
  // The file's own extension, after its last dot.
  const size_t dot = fileName.rfind('.');
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
  std::string entry;
  for (size_t i = 0; i <= exts.size(); ++i) {
    if (i == exts.size() || exts[i] == ',') {
      // An entry of any length names an extension ("JPEG", "HEIC", "3GP"); one of three
      // letters also matches the last three characters of any name.
      if (!entry.empty() && (EqualsIgnoringAsciiCase(entry, extension) ||
                             (!tail3.empty() && EqualsIgnoringAsciiCase(entry, tail3))))
        return true;
      entry.clear();
    } else if (!IsBlank(exts[i])) {
      entry += exts[i];
    }
  }
  const std::string_view tail4 = Tail(fileName, 4);
  return EqualsIgnoringAsciiCase(tail4, ".jpg") || EqualsIgnoringAsciiCase(tail4, ".tif");
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  if (path.empty() || path.back() != '/')
    path += '/';
  path += name;
  return path;
}

}  // namespace lumidrop
