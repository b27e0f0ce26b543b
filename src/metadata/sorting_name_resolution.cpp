#include "metadata/sorting_name_resolution.h"

#include <string_view>

#include "base/text_translation.h"
#include "metadata/maker_camera_db_update.h"

namespace lumidrop {
namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The characters that cannot stand in a sorting name, as the database file's header lists them.
bool IsForbiddenInSortName(char c) {
  return std::string_view("\\/:,;*?\"<>|").find(c) != std::string_view::npos;
}

// What the first step of naming looks up and stores: the EXIF name with what would break its
// line in the file (a quote ends the field, a line break ends the line) made "_".
std::string StorableExifName(std::string name) {
  for (char& c : name)
    if (c == '"' || IsControl(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

void ResolveOne(NewNamePrompt& prompt, NewNameKind kind, const std::string& dbPath,
                const std::string& sourcePath, std::string& name,
                std::vector<MakerCameraEntry>& table, const MakerCameraDb& db,
                const std::function<void(const std::string&)>& notice) {
  // A blank name (a Model the camera left blank) stays blank: nothing to sort by, nothing to
  // store.
  if (name.empty())
    return;
  const std::string exifName = StorableExifName(name);
  if (auto sortName = FindSortName(table, exifName)) {
    name = *sortName;
    return;
  }
  prompt.NotifyNewName(kind);
  prompt.HideProgressWindow();
  name = StorableSortName(prompt.AskSortName(kind, sourcePath, exifName));
  prompt.ShowProgressWindow();
  AppendEntry(table, exifName, name);
  // An unwritable file only means asking again next time.
  const DbUpdate update =
      AddMakerCameraDbEntry(dbPath, kind == NewNameKind::kMaker, table.back(), db);
  if (!update.keptCopy.empty() && notice)
    notice(FillText(UiText("Database",
                           "振り分けデータベースをそのまま書き換えられないため、"
                           "元の内容を %1 に残しました."),
                    {update.keptCopy}));
}

}  // namespace

std::string StorableSortName(std::string name) {
  for (char& c : name)
    if (IsForbiddenInSortName(c) || IsControl(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

void ResolveSortingNames(NewNamePrompt& prompt, const std::string& dbPath,
                         const std::string& sourcePath, ExifInfo& info, MakerCameraDb& db,
                         const std::function<void(const std::string&)>& notice) {
  ResolveOne(prompt, NewNameKind::kMaker, dbPath, sourcePath, info.Maker, db.Makers, db, notice);
  ResolveOne(prompt, NewNameKind::kCamera, dbPath, sourcePath, info.Camera, db.Cameras, db, notice);
}

}  // namespace lumidrop
