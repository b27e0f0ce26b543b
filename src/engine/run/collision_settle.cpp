#include "engine/run/collision_settle.h"

#include <fcntl.h>

#include <algorithm>
#include <unordered_map>

#include "base/file_ops.h"
#include "base/text_translation.h"
#include "base/unique_fd.h"
#include "engine/run/destination_folders.h"
#include "engine/run/prefetched_file.h"
#include "engine/run/transfer_log.h"
#include "metadata/destination_names.h"
#include "metadata/file_facts.h"
#include "metadata/sidecar_names.h"

namespace lumidrop {
namespace {

// A copy of this run that a collision has just renamed (in the save folder, or its second in
// the backup folder: the record's fields path and id): its record follows it, by the name the
// run gave it, so that the deletion reads back the right file even where inode numbers say
// nothing lasting (FUSE, FAT, exFAT, NTFS, SMB; there a file is known by its place).
void FollowRenamedCopy(
    TransferJob::RunLedger& ledger, const std::string& from, const std::string& to,
    std::string TransferJob::CopyRecord::*path = &TransferJob::CopyRecord::copyPath,
    FileId TransferJob::CopyRecord::*id = &TransferJob::CopyRecord::copyId) {
  for (auto& [source, record] : ledger.SafeToDelete) {
    if (record.*path != from)
      continue;
    const FileId before = record.*id;
    record.*path = to;
    record.*id = IdentityAfterRename(before, to);
    if (const auto written = ledger.WrittenFiles.find(before);
        written != ledger.WrittenFiles.end()) {
      std::string writtenSource = std::move(written->second);
      ledger.WrittenFiles.erase(written);
      ledger.WrittenFiles[record.*id] = std::move(writtenSource);
    }
  }
}

// A destination that the run wrote before for another source is about to be replaced: that
// source's bytes are no longer there, so it must stay.
void ForgetReplacedCopy(TransferJob::RunLedger& ledger, const FileId& destId) {
  const auto written = ledger.WrittenFiles.find(destId);
  if (written == ledger.WrittenFiles.end())
    return;
  ledger.SafeToDelete.erase(written->second);
  ledger.WrittenFiles.erase(written);
}

// In the overwrite mode, whether the file at destPath stays: the source itself, or a picture of
// the walked tree that this run did not write.
bool OverwriteKeeps(const TransferJob::RunLedger& ledger, const std::string& destPath,
                    const FileId& destId, const FileId& sourceId) {
  if (destId == sourceId)
    return true;
  if (ledger.WrittenFiles.count(destId))
    return false;
  return ledger.SourceRootId && IsAtOrBelow(destPath, *ledger.SourceRootId);
}

// Applies the collision mode to destPath. A destination that is the source itself, or a
// picture of the source tree that this run did not write, is never replaced, and a source is
// safe to delete only when its bytes are in another file. In the compare mode a picture to
// turn is the same picture as a file that holds its source's bytes or the turned bytes it
// would write (sameAsTurned tells which was found).
Collision Settle(TransferJob::RunLedger& ledger, TransferLog& log, const TransferParams& p,
                 const std::string& source, SourceIdentity& sourceId, const JpegTransform* turn,
                 std::string& destPath, std::string& sameBytes, bool& sameAsTurned,
                 const Shot* shot) {
  if (p.OverWrite == CollisionMode::kSkip)
    return LookUpPath(destPath) != PathKind::kNone ? Collision::kSkip : Collision::kTransfer;
  if (p.OverWrite == CollisionMode::kOverwrite) {
    const auto destId = IdentityOf(destPath);
    if (!destId)
      return Collision::kTransfer;
    if (OverwriteKeeps(ledger, destPath, *destId, sourceId.get()))
      return Collision::kSkip;
    if (ledger.WrittenFiles.count(*destId))
      ForgetReplacedCopy(ledger, *destId);
    return Collision::kTransfer;
  }
  const auto onRenamed = [&ledger, &log](const std::string& from, const std::string& to) {
    ledger.RenamedCopies[from] = to;
    FollowRenamedCopy(ledger, from, to);
    if (ledger.Backup) {
      const auto [backupFrom, backupTo] = ledger.Backup->FollowRename(from, to);
      if (!backupFrom.empty())
        FollowRenamedCopy(ledger, backupFrom, backupTo, &TransferJob::CopyRecord::backupPath,
                          &TransferJob::CopyRecord::backupId);
    }
    // The log named the file under its plain name: it says where the file is now.
    log.Append(ArrowLine(UiText("TransferLog", "名前の変更：同名ファイルに番号を付与"), from, to));
  };
  const auto isSame = [&](const std::string& there) {
    if (FilesEqual(source, there))
      return true;
    sameAsTurned =
        turn && turn->status == JpegTransform::kTransformed && FileHoldsBytes(there, turn->jpeg);
    return sameAsTurned;
  };
  const auto sameBytesOutcome = [&](const std::string& there) {
    const auto id = IdentityOf(there);
    return id && *id != sourceId.get() ? Collision::kSkipSafe : Collision::kSkip;
  };
  if (shot && shot->numberChosen) {
    // The number the shot's files share, where this file's name under it is still free or
    // holds the same picture; else (taken meanwhile) settled on its own.
    const std::string shared =
        shot->number ? NumberedName(destPath, *shot->number, p.Figure) : destPath;
    if (LookUpPath(shared) == PathKind::kNone) {
      destPath = shared;
      return Collision::kTransfer;
    }
    if (isSame(shared)) {
      destPath = shared;
      sameBytes = shared;
      return sameBytesOutcome(shared);
    }
    sameAsTurned = false;
  }
  switch (SettleNameCollision(destPath, isSame, p.Figure, &sameBytes, onRenamed)) {
    case CollisionOutcome::kTransfer:
      return Collision::kTransfer;
    case CollisionOutcome::kSameBytesThere:
      return sameBytesOutcome(sameBytes);
    case CollisionOutcome::kNumbersExhausted:
      return Collision::kSkip;
  }
  return Collision::kSkip;
}

// The picture a file of a shot would be written as when turned upright; nothing when it is no
// JPEG to turn or cannot be turned.
std::optional<std::vector<unsigned char>> TurnedPictureOf(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status;
  if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  const CaptureFacts facts = ReadCaptureFacts(fd.get(), status);
  const unsigned orientation = facts.orientation.value_or(1);
  if (!TurnsUpright(orientation))
    return std::nullopt;
  JpegTransform turned =
      TransformJpegFile(orientation, fd.get(), static_cast<std::uint64_t>(status.st_size));
  if (turned.status != JpegTransform::kTransformed)
    return std::nullopt;
  return std::move(turned.jpeg);
}

}  // namespace

Settlement SettleCollision(TransferJob::RunLedger& ledger, TransferLog& log,
                           const TransferParams& p, const std::string& source,
                           SourceIdentity& sourceId, const JpegTransform* turn,
                           std::string destPath, const Shot* shot) {
  Settlement settled;
  settled.collision = Settle(ledger, log, p, source, sourceId, turn, destPath, settled.sameBytes,
                             settled.sameAsTurned, shot);
  settled.destPath = std::move(destPath);
  return settled;
}

void SettleShotNames(const TransferJob::RunLedger& ledger, Shot& shot, const TransferParams& p,
                     const std::string& path, const std::string& destPath,
                     const std::string& destFolder, const std::vector<std::string>& shotFiles,
                     const JpegTransform* turned) {
  shot.namesSettled = true;
  // Each file under the plain name: the shot's new name with its own extension, or its own.
  std::vector<ShotFile> files;
  const std::string stem = destPath.substr(0, destPath.size() - SourceExtension(destPath).size());
  for (const std::string& member : shotFiles) {
    const std::string memberName = member.substr(member.rfind('/') + 1);
    files.push_back(
        {member, p.ChangeFilename ? stem + SourceExtension(member) : destFolder + memberName});
  }
  if (p.OverWrite == CollisionMode::kSkip || p.OverWrite == CollisionMode::kOverwrite) {
    shot.pictureNameTaken = std::any_of(files.begin(), files.end(), [&](const ShotFile& file) {
      if (IsSidecarName(file.source.substr(file.source.rfind('/') + 1)))
        return false;
      if (p.OverWrite == CollisionMode::kSkip)
        return LookUpPath(file.dest) != PathKind::kNone;
      const auto destId = IdentityOf(file.dest);
      const auto sourceId = IdentityOf(file.source);
      return destId && sourceId && OverwriteKeeps(ledger, file.dest, *destId, *sourceId);
    });
    return;
  }
  // One number for the whole shot: the first under which every file's name is free or holds
  // that file's picture.
  // The other members' turned pictures, made only where a name holds another file.
  std::unordered_map<std::string, std::optional<std::vector<unsigned char>>> membersTurned;
  const auto turnedOf = [&](const std::string& member) -> const std::vector<unsigned char>* {
    if (member == path)
      return turned && turned->status == JpegTransform::kTransformed ? &turned->jpeg : nullptr;
    if (!p.AutoRotate)
      return nullptr;
    auto [it, added] = membersTurned.try_emplace(member);
    if (added)
      it->second = TurnedPictureOf(member);
    return it->second ? &*it->second : nullptr;
  };
  const auto number = ChooseShotNumber(
      files, p.Figure, [&](const std::string& source, const std::string& candidate) {
        if (FilesEqual(source, candidate))
          return true;
        const std::vector<unsigned char>* bytes = turnedOf(source);
        return bytes && FileHoldsBytes(candidate, *bytes);
      });
  shot.numberChosen = number.found;
  if (number.found && !number.plain)
    shot.number = number.number;
  // Every number taken: each file is settled alone, and a sidecar could land beside another
  // picture.
  shot.pictureNameTaken = !number.found;
}

}  // namespace lumidrop
