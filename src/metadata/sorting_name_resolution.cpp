#include "metadata/sorting_name_resolution.h"

namespace lumidrop {
namespace {

void ResolveOne(NewNamePrompt& prompt, NewNameKind kind, const std::string& dbPath,
                const std::string& sourcePath, std::string& name,
                std::vector<MakerCameraEntry>& table, const MakerCameraDb& db) {
  if (auto sortName = FindSortName(table, name)) {
    name = *sortName;
    return;
  }
  prompt.NotifyNewName(kind);
  const std::string exifName = name;
  prompt.HideProgressWindow();
  name = prompt.AskSortName(kind, sourcePath, exifName);
  prompt.ShowProgressWindow();
  AppendEntry(table, exifName, name);
  SaveMakerCameraDb(dbPath, db);  // an unwritable file only means asking again next time
}

}  // namespace

void ResolveSortingNames(NewNamePrompt& prompt, const std::string& dbPath,
                         const std::string& sourcePath, ExifInfo& info, MakerCameraDb& db) {
  ResolveOne(prompt, NewNameKind::kMaker, dbPath, sourcePath, info.Maker, db.Makers, db);
  ResolveOne(prompt, NewNameKind::kCamera, dbPath, sourcePath, info.Camera, db.Cameras, db);
}

}  // namespace lumidrop
