#include "engine/run/folder_walk.h"

#include <fcntl.h>

#include <algorithm>

#include "base/unique_fd.h"
#include "engine/run/codec_pool.h"
#include "engine/run/run_rules.h"
#include "engine/run/shot.h"
#include "engine/run/transfer_filter.h"

namespace lumidrop {

FolderWalk::FolderWalk(TransferJob& job, const TransferParams& params)
    : job_(job), params_(params) {
  // In name order, so that the files of one shot (IMG_0001.CR2, IMG_0001.JPG) are neighbours
  // and a folder is taken the same way on every run.
  FolderListing listing(params.SourceDir);
  open_ = listing.IsOpen();
  FolderListing::Entry entry;
  while (open_ && listing.Next(entry)) sorted_.push_back(std::move(entry));
  std::sort(
      sorted_.begin(), sorted_.end(),
      [](const FolderListing::Entry& a, const FolderListing::Entry& b) { return a.name < b.name; });
  std::vector<std::string> targets, names;
  for (const FolderListing::Entry& e : sorted_) {
    names.push_back(e.name);
    if (IsTargetFile(params.Exts, e.name, e.isFolder, e.isLink))
      targets.push_back(e.name);
  }
  const bool caseBlind = FolderIgnoresNameCase(params.SourceDir, names);
  for (auto& [name, members] : GroupShots(targets, caseBlind)) {
    std::vector<std::string>& paths = shots_[name];
    for (const std::string& member : members) paths.push_back(JoinPath(params.SourceDir, member));
  }
}

bool FolderWalk::ReachesMinimumSize(const std::string& name, const struct stat& status) {
  const std::vector<std::string>& members = ShotOf(name);
  if (members.empty())
    return true;
  const auto [known, added] = shotSizes_.try_emplace(members.front(), true);
  if (!added)
    return known->second;
  std::vector<ShotMemberSize> sizes;
  for (const std::string& member : members) {
    ShotMemberSize& size = sizes.emplace_back();
    size.name = member.substr(member.rfind('/') + 1);
    // A file that cannot be looked at, or is no regular file, is left to the run's own checks.
    struct stat other;
    const struct stat* st = size.name == name ? &status : &other;
    if ((st == &status || ::lstat(member.c_str(), &other) == 0) && S_ISREG(st->st_mode))
      size.size = static_cast<std::uint64_t>(st->st_size);
  }
  known->second = ShotReachesMinimumSize(sizes, params_.MinFileSize);
  return known->second;
}

AheadEntry* FolderWalk::Next() {
  if (!window_.empty()) {
    if (window_.front().started)
      inFlight_ -= window_.front().weight;
    window_.pop_front();
  }
  Fill();
  StartWithinBudget();
  return window_.empty() ? nullptr : &window_.front();
}

PrefetchedFile* FolderWalk::Prefetched(AheadEntry& entry) {
  if (!entry.prefetched)
    return nullptr;
  if (!entry.started)
    Start(entry, /*here=*/true);
  if (entry.ready.valid())
    entry.ready.wait();
  return entry.prefetched.get();
}

void FolderWalk::Fill() {
  const size_t depth = job_.Ledger.Pool ? 4 * job_.Ledger.PoolThreads : 1;
  const bool autoRotate = params_.AutoRotate;
  while (!ended_ && window_.size() < depth && (window_.empty() || !window_.back().isFolder)) {
    if (next_ == sorted_.size()) {
      ended_ = true;
      break;
    }
    FolderListing::Entry read = std::move(sorted_[next_++]);
    AheadEntry& entry = window_.emplace_back();
    entry.name = std::move(read.name);
    entry.path = JoinPath(params_.SourceDir, entry.name);
    entry.isFolder = read.isFolder;
    // A link on a card is no picture of the card: it may point anywhere (a private key).
    if (!IsTargetFile(params_.Exts, entry.name, entry.isFolder, read.isLink))
      continue;
    entry.target = true;
    entry.found = ::lstat(entry.path.c_str(), &entry.status) == 0;
    if (entry.found && S_ISLNK(entry.status.st_mode)) {
      entry.target = false;  // it became a link since it was listed
      continue;
    }
    // Nothing of a file that does not travel is read ahead.
    if (!entry.found || !IsChosen(entry.name) || !ReachesMinimumSize(entry.name, entry.status))
      continue;
    entry.prefetched = std::make_shared<PrefetchedFile>();
    if (job_.Ledger.Pool && (autoRotate || job_.WriteCertificate) &&
        S_ISREG(entry.status.st_mode)) {
      // Opened here: weighed before it is handed over, so that the window never holds more than
      // its budget, and shared by the read-ahead and the digest that runs beside it.
      entry.prefetched->fd =
          UniqueFd(::open(entry.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
      entry.prefetched->status = entry.status;
      if (entry.prefetched->fd && autoRotate)
        entry.weight = WeighPrefetch(entry.prefetched->fd.get(), entry.status, autoRotate);
    }
    entry.work = [file = entry.prefetched, path = entry.path, status = entry.status, autoRotate,
                  digest = job_.WriteCertificate] {
      PrefetchFile(*file, path, status, autoRotate, digest);
    };
  }
}

void FolderWalk::StartWithinBudget() {
  for (AheadEntry& entry : window_) {
    if (!entry.prefetched || entry.started)
      continue;
    if (inFlight_ > 0 && inFlight_ + entry.weight > kReadAheadBudget)
      return;  // the rest waits for the files before it, in walk order
    Start(entry, /*here=*/false);
  }
}

void FolderWalk::Start(AheadEntry& entry, bool here) {
  entry.started = true;
  inFlight_ += entry.weight;
  // Only pictures to turn and files to digest are worth a codec thread; a head of 10 KiB is
  // read faster here than handed over.
  if (!here && job_.Ledger.Pool && (params_.AutoRotate || job_.WriteCertificate)) {
    PrefetchedFile& file = *entry.prefetched;
    // A file too large to digest ahead (a movie) is digested by its copy as it reads it.
    if (job_.WriteCertificate && file.fd &&
        static_cast<std::uint64_t>(file.status.st_size) <= kDigestAheadLimit) {
      // The source's digest as a task of its own, so that the run copies the file while it is
      // made: the run waits for it only to write the certificate's line.
      entry.work = [file = entry.prefetched, path = entry.path, status = entry.status,
                    autoRotate = params_.AutoRotate] {
        PrefetchFile(*file, path, status, autoRotate, /*digest=*/true, /*digestSource=*/false);
      };
      entry.ready = job_.Ledger.Pool->Post(std::move(entry.work)).share();
      // The task holds the file weakly: the file holds the task's future, and a file the run has
      // let go of needs no digest.
      file.digesting = job_.Ledger.Pool
                           ->Post([weak = std::weak_ptr<PrefetchedFile>(entry.prefetched)] {
                             if (const auto file = weak.lock())
                               DigestSource(*file);
                           })
                           .share();
    } else {
      entry.ready = job_.Ledger.Pool->Post(std::move(entry.work)).share();
    }
  } else {
    entry.work();
  }
  entry.work = nullptr;
}

}  // namespace lumidrop
