#include "metadata/path_safe_name.h"

namespace lumidrop {

std::string PathSafeName(std::string_view name) {
  if (name == "." || name == "..")
    return "_";
  std::string safe;
  safe.reserve(name.size());
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool unsafe = c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    safe += unsafe ? '_' : c;
  }
  return safe;
}

}  // namespace lumidrop
