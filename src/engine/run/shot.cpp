/*
 * Groups the names of a folder into shots and settles what the files of a shot have in common: the
 * facts that name them and the number they share. The answer of FolderIgnoresNameCase is what
 * GroupShots takes as caseBlind. ChooseShotNaming then reads the members, and ChooseShotNumber
 * tests destination names for all of them together. No state is kept between calls.
 */
#include "engine/run/shot.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/file_ops.h"
#include "base/unique_fd.h"
#include "engine/run/destination_folders.h"
#include "metadata/file_facts.h"
#include "metadata/sidecar_names.h"

namespace lumidrop {
namespace {

constexpr unsigned kShotNumberLimit = 100000;

// Changes only a to z, whatever the locale, so the bytes of other UTF-8 characters pass through
// untouched.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The kind of still a file is by its extension: two of one kind are never one shot.
std::string StillKindOf(const std::string& name) {
  // The empty test guards substr(1), which would throw on an empty extension.
  const std::string_view kept = KeptExtension(name);
  const std::string ext = kept.empty() ? std::string() : UpperAscii(std::string(kept.substr(1)));
  if (ext == "JPG" || ext == "JPEG" || ext == "JPE")
    return "JPEG";
  if (ext == "HEIC" || ext == "HEIF" || ext == "HIF")
    return "HEIF";
  if (ext == "TIF" || ext == "TIFF")
    return "TIFF";
  // Any other extension is a kind of its own, so this holds for movies and sidecars too: two files
  // ending in .MOV and .mov are of one kind.
  return ext;
}

// The length test comes first because size() - 4 would wrap around on a shorter path.
bool EndsWithThm(const std::string& path) {
  return path.size() >= 4 && UpperAscii(path.substr(path.size() - 4)) == ".THM";
}

}  // namespace

std::unordered_map<std::string, std::vector<std::string>> GroupShots(
    const std::vector<std::string>& names, bool caseBlind) {
  std::unordered_map<std::string, std::vector<std::string>> byKey;
  std::vector<std::string> keys;
  for (const std::string& name : names) {
    std::string key(ShotStem(name));
    if (caseBlind)
      key = UpperAscii(key);
    auto& group = byKey[key];
    if (group.empty())
      keys.push_back(key);
    group.push_back(name);
  }
  std::unordered_map<std::string, std::vector<std::string>> shots;
  for (const std::string& key : keys) {
    const std::vector<std::string>& group = byKey[key];
    std::vector<std::string> kinds;
    for (const std::string& name : group) kinds.push_back(StillKindOf(name));
    // Sorted because adjacent_find sees only equal neighbours.
    std::sort(kinds.begin(), kinds.end());
    const bool twoOfAKind = std::adjacent_find(kinds.begin(), kinds.end()) != kinds.end();
    for (const std::string& name : group)
      shots[name] = twoOfAKind ? std::vector<std::string>{name} : group;
  }
  return shots;
}

// The first name with an ASCII letter decides: IMG_1.JPG is looked up as img_1.jpg. The names must
// be the folder's full listing, or a separate file with the flipped spelling would pass for the
// same one.
bool FolderIgnoresNameCase(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::string flipped = name;
    bool letters = false;
    for (char& c : flipped) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      else
        continue;
      letters = true;
    }
    // A name without letters flips to itself; the search below would find it in the list and
    // wrongly answer false.
    if (!letters)
      continue;
    // Both spellings listed: the filesystem keeps names apart by case.
    if (std::find(names.begin(), names.end(), flipped) != names.end())
      return false;
    struct stat st;
    return ::lstat((folder + "/" + flipped).c_str(), &st) == 0;
  }
  return false;
}

CaptureFacts ChooseShotNaming(const std::vector<std::string>& members) {
  // An editor's XMP or a phone's AAE says nothing of the shot's time (a camera's THM does):
  // read only where the shot has nothing else.
  const auto readFacts = [&](bool sidecarsToo) {
    std::vector<CaptureFacts> facts;
    for (const std::string& path : members) {
      if (!sidecarsToo && IsSidecarName(path) && !EndsWithThm(path))
        continue;
      // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOFOLLOW refuses a
      // link. The type is then checked on the open descriptor, so it is that of the very file that
      // gets read.
      UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
      struct stat st;
      if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode))
        facts.push_back(ReadCaptureFacts(fd.get(), st));
    }
    return facts;
  };
  std::vector<CaptureFacts> facts = readFacts(false);
  if (facts.empty())
    facts = readFacts(true);
  if (facts.empty())
    return {};
  // Stills are tried before movies, but a date outweighs the kind: a dated movie names the shot
  // ahead of an undated still.
  for (const bool movies : {false, true})
    for (const CaptureFacts& f : facts)
      if (f.IsMovie() == movies && f.CaptureDated())
        return f;
  for (const CaptureFacts& f : facts)
    if (!f.IsMovie())
      return f;
  return facts.front();
}

// One taken name rules a number out for the whole shot. If IMG_1.JPG is taken by other content and
// IMG_1.CR3 is free, neither keeps the plain name, and 0 is tried for both. The optional keeps the
// number 0 apart from no number.
ShotNumber ChooseShotNumber(
    const std::vector<ShotFile>& files, int figure,
    const std::function<bool(const std::string& source, const std::string& candidate)>& isSame) {
  const auto fits = [&](std::optional<unsigned> number) {
    for (const ShotFile& file : files) {
      const std::string candidate = number ? NumberedName(file.dest, *number, figure) : file.dest;
      // Anything found at the candidate path counts as taken, whatever its kind, unless isSame
      // accepts it; isSame is asked only about a path that exists.
      if (LookUpPath(candidate) != PathKind::kNone && !isSame(file.source, candidate))
        return false;
    }
    return true;
  };
  if (fits(std::nullopt))
    return ShotNumber{true, true, 0};
  for (unsigned number = 0; number < kShotNumberLimit; ++number)
    if (fits(number))
      return ShotNumber{true, false, number};
  return ShotNumber{};
}

}  // namespace lumidrop
