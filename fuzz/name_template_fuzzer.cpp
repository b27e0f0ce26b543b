// Template expansion with arbitrary times, templates and sorting names: whatever the names
// hold, they never bring a path separator into the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "metadata/name_template.h"
#include "metadata/path_safe_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  unsigned numbers[6] = {};
  const size_t timeBytes = sizeof numbers;
  // Input too short to fill all six time fields is skipped; exactly that many bytes leaves an
  // empty template and names.
  if (size < timeBytes)
    return 0;
  std::memcpy(numbers, data, timeBytes);
  const lumidrop::PictureTime time{numbers[0], numbers[1], numbers[2],
                                   numbers[3], numbers[4], numbers[5]};
  const std::string rest(reinterpret_cast<const char*>(data + timeBytes), size - timeBytes);
  // template \0 maker \0 camera
  const size_t first = rest.find('\0');
  const std::string nameTemplate = rest.substr(0, first);
  const size_t second = first == std::string::npos ? std::string::npos : rest.find('\0', first + 1);
  // For "a\0b\0c", first is 1 and second is 3, so the maker is 3 - 1 - 1 = 1 character, "b".
  // Without a second \0 the length comes out huge and substr stops at the end of the text.
  const std::string maker =
      first == std::string::npos ? "" : rest.substr(first + 1, second - first - 1);
  const std::string camera = second == std::string::npos ? "" : rest.substr(second + 1);
  const std::string out = lumidrop::ExpandNameTemplate(
      nameTemplate, time, lumidrop::PathSafeName(maker), lumidrop::PathSafeName(camera));
  // A separator written in the template may rightly appear in the result, so only templates
  // without one are checked.
  if (nameTemplate.find_first_of("/\\") == std::string::npos &&
      out.find_first_of("/\\") != std::string::npos)
    std::abort();
  return 0;
}
