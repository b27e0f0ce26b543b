/*
 * Holds the start folder and the database path for the whole process, each in a function-local
 * static built on first use; while no database path is set, it is derived from the start folder.
 */
#include "settings/shell_state.h"

namespace lumidrop {
namespace {
std::string& StartFolderValue() {
  static std::string value;
  return value;
}
std::string& DbPathValue() {
  static std::string value;
  return value;
}
}  // namespace

std::string MakerCameraDbPath() {
  return DbPathValue().empty() ? StartFolder() + "MakerAndCameraDB.txt" : DbPathValue();
}

void SetMakerCameraDbPath(const std::string& path) {
  DbPathValue() = path;
}

const std::string& StartFolder() {
  return StartFolderValue();
}

void SetStartFolder(const std::string& folder) {
  std::string value = folder;
  // Callers append file names directly, so "/data" is stored as "/data/".
  if (value.empty() || value.back() != '/')
    value += '/';
  StartFolderValue() = value;
}

}  // namespace lumidrop
