/*
 * Presents the files a camera lists in the same shape as a card's catalogue, without downloading
 * them. CameraShots groups the entries into dated shots, CameraShotTile finds a picture for one
 * shot, and ChosenCameraFiles turns a selection back into a test on camera entries. CameraPath
 * ties them together: its string is stored in each catalogue file and later compared to find the
 * camera's entry again, so its form must stay the same everywhere.
 */
#include "platform/camera_catalogue.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/run/run_rules.h"
#include "engine/run/shot.h"
#include "engine/run/transfer_filter.h"
#include "metadata/time_shift.h"
#include "settings/extension_lists.h"

namespace lumidrop {

// The root folder is already "/", so it is dropped here to give "/A.JPG" and not "//A.JPG".
std::string CameraPath(const CameraFileEntry& file) {
  return (file.folder == "/" ? std::string() : file.folder) + "/" + file.name;
}

// The id rests on the port alone, so the same camera on another port gets another id.
CardIdentity CameraCard(const std::string& port) {
  CardIdentity card;
  card.id = "camera:";
  card.id += port;
  card.root = "/";
  return card;
}

std::vector<CatalogueShot> CameraShots(const std::vector<CameraFileEntry>& files,
                                       const CatalogueRules& rules) {
  // The files of each folder, in the order the camera listed the folders.
  std::vector<std::string> folders;
  // The map sorts its keys, so the folders vector is what keeps the camera's order. The pointers
  // refer into files, which must not change meanwhile.
  std::map<std::string, std::vector<const CameraFileEntry*>> byFolder;
  for (const CameraFileEntry& file : files) {
    auto [it, added] = byFolder.try_emplace(file.folder);
    if (added)
      folders.push_back(file.folder);
    it->second.push_back(&file);
  }
  std::vector<CatalogueShot> shots;
  for (const std::string& folder : folders) {
    std::vector<const CameraFileEntry*>& entries = byFolder[folder];
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->name < b->name; });
    std::vector<std::string> names;
    std::unordered_map<std::string, const CameraFileEntry*> byName;
    for (const CameraFileEntry* entry : entries) {
      names.push_back(entry->name);
      byName[entry->name] = entry;
    }
    const auto groups = GroupShots(names, /*caseBlind=*/false);
    std::unordered_map<std::string, bool> listed;
    for (const std::string& name : names) {
      const auto& members = groups.at(name);
      // Files of one shot lead to the same group; its first member stands for it, so the shot is
      // listed once.
      if (!listed.try_emplace(members.front(), true).second)
        continue;
      CatalogueShot shot;
      shot.folder = folder;
      std::vector<ShotMemberSize> sizes;
      for (const std::string& member : members) {
        const CameraFileEntry& entry = *byName.at(member);
        CatalogueFile& file = shot.files.emplace_back();
        file.name = member;
        file.path = CameraPath(entry);
        file.size = entry.size;
        // Whole seconds from the camera become nanoseconds.
        file.modifiedNs = static_cast<std::int64_t>(entry.modified) * 1000000000LL;
        sizes.push_back({member, entry.size});
      }
      // The minimum is judged on all members together, and a shot that misses it is dropped whole.
      if (!ShotReachesMinimumSize(sizes, rules.minFileSize))
        continue;
      // The first member's file time dates the whole shot.
      if (auto local = LocalPictureTime(byName.at(members.front())->modified))
        shot.time = *local;
      if (rules.timeShiftSeconds != 0)
        shot.time = ShiftedTime(shot.time, rules.timeShiftSeconds);
      shot.state = LedgerState::kNew;  // a camera has no identity the ledger could know
      shots.push_back(std::move(shot));
    }
  }
  return shots;
}

TileSource CameraShotTile(CameraReadIn& camera, const CatalogueShot& shot, int edge) {
  TileSource tile;
  // The stills' previews first: a JPEG or a THM shows the shot as its camera does.
  std::vector<const CatalogueFile*> members;
  for (const CatalogueFile& file : shot.files) members.push_back(&file);
  const auto rank = [](const CatalogueFile* file) {
    if (MatchesTransferExtension("JPG,JPEG,THM", file->name))
      return 0;
    return MatchesTransferExtension(kMovieExtensions, file->name) ? 2 : 1;
  };
  // The stable sort keeps the shot's own order among members of equal rank.
  std::stable_sort(members.begin(), members.end(),
                   [&](const auto* a, const auto* b) { return rank(a) < rank(b); });
  for (const CatalogueFile* member : members) {
    // Provisional: a preview that decodes, from this member or a later one, replaces it with a
    // picture.
    if (rank(member) == 2 && tile.kind == TileSource::Kind::kNone)
      tile.kind = TileSource::Kind::kMovie;
    const auto entry =
        std::find_if(camera.Taken().begin(), camera.Taken().end(),
                     [&](const CameraFileEntry& file) { return CameraPath(file) == member->path; });
    std::vector<std::uint8_t> bytes;
    // A member the camera no longer lists, or has no preview for, gives way to the next.
    if (entry == camera.Taken().end() || camera.Preview(*entry, bytes))
      continue;
    const ByteSource preview{std::span<const std::uint8_t>(bytes)};
    if (auto picture = DecodeTileJpeg(preview, EmbeddedJpeg{0, bytes.size(), 0, 0}, edge, 1)) {
      tile.kind = TileSource::Kind::kPicture;
      tile.picture = std::move(picture);
      tile.from = member->path;
      tile.bytesRead = bytes.size();
      return tile;
    }
  }
  return tile;
}

std::function<bool(const CameraFileEntry&)> ChosenCameraFiles(ChosenFiles chosen) {
  // The set moves into the function object, so the result does not depend on the caller's copy.
  return [chosen = std::move(chosen)](const CameraFileEntry& file) {
    return chosen.count(CameraPath(file)) != 0;
  };
}

}  // namespace lumidrop
