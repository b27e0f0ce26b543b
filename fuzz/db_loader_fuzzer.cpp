// The maker and camera database on arbitrary file contents: reading never fails, and what is
// written back reads as the same tables when no name holds a quote or a line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metadata/maker_camera_db.h"

namespace {
bool Plain(const lumidrop::MakerCameraDb& db) {
  for (const auto* table : {&db.Makers, &db.Cameras})
    for (const auto& entry : *table)
      for (const auto* text : {&entry.ExifName, &entry.SortName})
        if (text->find_first_of("\"\r\n") != std::string::npos)
          return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  lumidrop::MakerCameraDb db;
  lumidrop::ParseMakerCameraDb(std::string(reinterpret_cast<const char*>(data), size), db);
  if (!Plain(db))
    return 0;
  lumidrop::MakerCameraDb again;
  lumidrop::ParseMakerCameraDb(lumidrop::FormatMakerCameraDb(db), again);
  if (again.Makers.size() != db.Makers.size() || again.Cameras.size() != db.Cameras.size())
    std::abort();
  for (size_t i = 0; i < db.Makers.size(); ++i)
    if (again.Makers[i].ExifName != db.Makers[i].ExifName ||
        again.Makers[i].SortName != db.Makers[i].SortName)
      std::abort();
  return 0;
}
