#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "metadata/destination_names.h"

namespace lumidrop {

// The files of a folder that share a name without the extension make one shot (a RAW and its
// JPEG, a live photo's HEIC and movie, a picture and its sidecar): they are named together and
// numbered together.
struct Shot {
  CaptureFacts naming;  // the time, maker and model that name every file of the shot
  // Whether the shot's names were settled, when the run reached its first file: the number
  // its files share, and whether a picture or movie of it stays for a taken name (its
  // sidecars then stay with it).
  bool namesSettled = false;
  bool numberChosen = false;
  std::optional<unsigned> number;  // the number they share in the compare mode; none: plain
  bool pictureNameTaken = false;
};

// The files of a folder (names in name order) grouped into shots: files whose names are equal
// without the extension, compared byte for byte, or with ASCII case ignored where the folder's
// filesystem ignores it (caseBlind: FAT, exFAT, NTFS cards); a group that would hold two stills
// of one kind (two JPEGs, IMG_0001.JPG and IMG_0001.JPEG) is no shot: its files stand alone.
// Maps each name to the names of its shot, itself included; a file alone maps to itself.
std::unordered_map<std::string, std::vector<std::string>> GroupShots(
    const std::vector<std::string>& names, bool caseBlind);

// Whether a folder's filesystem finds a name in another ASCII case: asked of the filesystem
// itself with one of the folder's names (no list of filesystem types to keep up).
bool FolderIgnoresNameCase(const std::string& folder, const std::vector<std::string>& names);

// What names a shot: the facts of its first still with a shooting date, else of its first
// movie with one, else of its first still, else of its first file. members are paths in name
// order; a file that cannot be read is passed over.
CaptureFacts ChooseShotNaming(const std::vector<std::string>& members);

// One file of a shot: its source and its destination under the plain name.
struct ShotFile {
  std::string source;
  std::string dest;
};

// The number the files of a shot share in the compare mode: the first of the plain names,
// then _0, _1, ... (NumberedName with figure) under which each file's name is free or holds
// what it would write (isSame(source, candidate)).
struct ShotNumber {
  bool found = false;  // false when every number is taken
  bool plain = true;   // the plain names, without a number
  unsigned number = 0;
};
ShotNumber ChooseShotNumber(
    const std::vector<ShotFile>& files, int figure,
    const std::function<bool(const std::string& source, const std::string& candidate)>& isSame);

}  // namespace lumidrop
