#include "metadata/sidecar_names.h"

#include "metadata/text_encoding.h"

namespace lumidrop {
namespace {

// Whether extension (no dot) is one of the comma-separated list.
bool Listed(std::string_view list, std::string_view extension) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (EqualsIgnoringAsciiCase(list.substr(0, comma), extension))
      return true;
    if (comma == std::string_view::npos)
      break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::string_view NameOnly(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsSidecarName(std::string_view name) {
  name = NameOnly(name);
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 &&
         Listed(kSidecarExtensions, name.substr(dot + 1));
}

std::string_view KeptExtension(std::string_view name) {
  name = NameOnly(name);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return {};
  if (dot > 0 && IsSidecarName(name)) {
    // A sidecar of one file names that file's extension too: only a picture's or a movie's,
    // so that "Trip.v2.xmp" keeps ".xmp" alone.
    const size_t inner = name.rfind('.', dot - 1);
    if (inner != std::string_view::npos && inner > 0 &&
        Listed(kMediaExtensions, name.substr(inner + 1, dot - inner - 1)))
      return name.substr(inner);
  }
  return name.substr(dot);
}

std::string_view ShotStem(std::string_view name) {
  name = NameOnly(name);
  return name.substr(0, name.size() - KeptExtension(name).size());
}

}  // namespace lumidrop
