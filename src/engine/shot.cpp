/*
 * Settles one naming basis and one number for all files of a shot, so that they stay together at
 * the destination. One function picks the facts of a single member; the other looks up candidate
 * names on disk without reserving them.
 */
#include "engine/shot.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/destination_folders.h"
#include "platform/file_ops.h"
#include "platform/unique_fd.h"

namespace lumidrop {
namespace {

constexpr unsigned kShotNumberLimit = 100000;

}  // namespace

CaptureFacts ChooseShotNaming(const std::vector<std::string>& members) {
  std::vector<CaptureFacts> facts;
  for (const std::string& path : members) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st;
    if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode))
      facts.push_back(ReadCaptureFacts(fd.get(), st));
  }
  if (facts.empty())
    return {};
  // Dated stills win over dated movies, then any still, then the first readable member: an undated
  // still listed before a dated movie gives way to the movie.
  for (const bool movies : {false, true})
    for (const CaptureFacts& f : facts)
      if (f.IsMovie() == movies && f.CaptureDated())
        return f;
  for (const CaptureFacts& f : facts)
    if (!f.IsMovie())
      return f;
  return facts.front();
}

ShotNumber ChooseShotNumber(
    const std::vector<ShotFile>& files, int figure,
    const std::function<bool(const std::string& source, const std::string& candidate)>& isSame) {
  // One blocked member rejects the number for all: with 0 taken for the second file only, both
  // move to 1.
  const auto fits = [&](std::optional<unsigned> number) {
    for (const ShotFile& file : files) {
      const std::string candidate = number ? NumberedName(file.dest, *number, figure) : file.dest;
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
