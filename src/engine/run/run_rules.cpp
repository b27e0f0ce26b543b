/*
 * Decides what a run makes of the entries it finds on a card: which folders it enters, which files
 * are targets, whether a shot is large enough, and how a file left behind is logged and counted.
 * CountTargetFiles puts the same folder and file tests to a whole tree through a recursive helper.
 * IsFailure splits the reasons into skipped and failed, and CountPassed builds on that split.
 * Nothing is kept between calls: results go into the caller's RunProgress, TransferLog or byte
 * total.
 */
#include "engine/run/run_rules.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/file_identity.h"
#include "base/folder_listing.h"
#include "base/text_translation.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_job.h"
#include "engine/run/transfer_log.h"
#include "metadata/sidecar_names.h"

namespace lumidrop {

// The empty test must come first, since name[0] of an empty view is undefined. The dot test also
// turns away the entries "." and "..".
bool WalksFolder(std::string_view name) {
  return !name.empty() && name[0] != '.';
}

bool IsTargetFile(std::string_view exts, std::string_view name, bool isFolder, bool isLink) {
  return !isFolder && !isLink && MatchesTransferExtension(exts, name);
}

// The minimum is widened to 64 bits before the multiplication: 3,000,000 KiB is 3,072,000,000
// bytes, more than a 32-bit int holds. Zero or less is settled before the cast, which would turn a
// negative minimum into a huge one. With 100, a file of 102,400 bytes passes and one of 102,399
// does not.
bool ReachesMinimumSize(std::uint64_t size, int minFileSize) {
  const std::int64_t minimum = static_cast<std::int64_t>(minFileSize) * 1024;
  return minimum <= 0 || size >= static_cast<std::uint64_t>(minimum);
}

// A member without a size counts as reaching the minimum; an empty list gives false. With a
// minimum of 500, a 20 MiB picture carries its 4 KiB sidecar along, but a 300 KiB picture stays
// even beside a 600 KiB sidecar.
bool ShotReachesMinimumSize(const std::vector<ShotMemberSize>& members, int minFileSize) {
  const auto reaches = [minFileSize](const ShotMemberSize& member) {
    return !member.size || ReachesMinimumSize(*member.size, minFileSize);
  };
  const auto isSidecar = [](const ShotMemberSize& member) { return IsSidecarName(member.name); };
  // Sidecars weigh nothing beside a picture: they follow it.
  const bool sidecarsAlone = std::all_of(members.begin(), members.end(), isSidecar);
  return std::any_of(members.begin(), members.end(), [&](const ShotMemberSize& member) {
    return (sidecarsAlone || !isSidecar(member)) && reaches(member);
  });
}

// There is no default label, so a compiler can warn when a new reason is missing here; a value
// that matches no case counts as failed.
bool IsFailure(PassReason reason) {
  switch (reason) {
    case PassReason::kNotChosen:
    case PassReason::kBelowMinimum:
    case PassReason::kImportedBefore:
    case PassReason::kNameTaken:
    case PassReason::kSameContent:
    case PassReason::kPictureNameTaken:
      return false;
    case PassReason::kNotRegular:
    case PassReason::kUnreadable:
    case PassReason::kNameRefused:
    case PassReason::kCopyFailed:
      break;
  }
  return true;
}

std::string PassLine(PassReason reason, const std::string& source, const std::string& dest) {
  switch (reason) {
    case PassReason::kNotChosen:
      return FillText(UiText("TransferLog", "スキップ：選択されていないファイル  %1"), {source});
    case PassReason::kBelowMinimum:
      return FillText(UiText("TransferLog", "スキップ：最小サイズ未満  %1"), {source});
    case PassReason::kImportedBefore:
      return FillText(UiText("TransferLog", "スキップ：取り込み済み  %1"), {source});
    case PassReason::kNameTaken:
    case PassReason::kSameContent:
      return ArrowLine(UiText("TransferLog", "スキップ：同名ファイルが存在"), source, dest);
    case PassReason::kPictureNameTaken:
      return ArrowLine(
          UiText("TransferLog", "スキップ：同じ撮影の画像が同名ファイルのため転送されず"), source,
          dest);
    case PassReason::kNotRegular:
      return FillText(
          UiText("TransferLog", "転送元が通常のファイルではないため、転送しませんでした. [ %1 ]"),
          {source});
    case PassReason::kUnreadable:
      return FillText(
          UiText("TransferLog", "転送元のファイルを読めないため、転送しませんでした. [ %1 ]"),
          {source});
    // This line names the destination, unlike the other single-path lines, so a caller must pass
    // dest with this reason or the line shows no file.
    case PassReason::kNameRefused:
      return FillText(
          UiText("TransferLog",
                 "保存先がこのファイル名を受け付けないため、転送しませんでした. [ %1 ]"),
          {dest});
    case PassReason::kCopyFailed:
      break;
  }
  return {};
}

// UnreadableCount and NameRefusedCount are parts of FailedCount: one unreadable file raises both
// FailedCount and UnreadableCount by 1. Adding them to a sum of outcomes would count that file
// twice.
void CountPassed(RunProgress& progress, PassReason reason) {
  if (!IsFailure(reason)) {
    ++progress.SkippedCount;
    return;
  }
  ++progress.FailedCount;
  switch (reason) {
    case PassReason::kNotRegular:
    case PassReason::kUnreadable:
      ++progress.UnreadableCount;
      break;
    case PassReason::kNameRefused:
      ++progress.NameRefusedCount;
      break;
    default:
      break;
  }
}

namespace {

// Adds to the same *bytes at every depth, so the caller must zero it first. The save folder is
// recognised by identity, so another spelling of its path still matches. Only folders below the
// starting one are compared; the starting folder itself is always listed.
int CountUnder(const std::string& folder, const std::string& exts,
               const std::optional<FileId>& saveFolder, std::uint64_t* bytes) {
  FolderListing listing(folder);
  int count = 0;
  FolderListing::Entry entry;
  while (listing.Next(entry)) {
    if (entry.isFolder) {
      if (!WalksFolder(entry.name))
        continue;
      const std::string path = JoinPath(folder, entry.name);
      if (!saveFolder || IdentityOf(path) != saveFolder)
        count += CountUnder(path, exts, saveFolder, bytes);
    } else if (IsTargetFile(exts, entry.name, entry.isFolder, entry.isLink)) {
      ++count;
      struct stat st;
      // A file whose lstat fails stays in the count but adds no bytes.
      if (bytes && ::lstat(JoinPath(folder, entry.name).c_str(), &st) == 0)
        *bytes += static_cast<std::uint64_t>(st.st_size);
    }
  }
  return count;
}

}  // namespace

int CountTargetFiles(const std::string& folder, const std::string& exts, const std::string& saveDir,
                     std::uint64_t* bytes) {
  std::optional<FileId> saveFolder;
  if (!saveDir.empty())
    saveFolder = IdentityOf(saveDir);
  if (bytes)
    *bytes = 0;
  return CountUnder(folder, exts, saveFolder, bytes);
}

// The total is loaded once so that every line shows the same figure. The transferred and skipped
// lines appear even at zero.
void AppendRunSummary(TransferLog& log, const RunProgress& progress, bool withBackup) {
  const std::string total = std::to_string(progress.TotalCount.load());
  log.Append(FillText(UiText("TransferLog", "%1 中 %2 のファイルを転送しました."),
                      {total, std::to_string(progress.TransferredCount.load())}));
  log.Append(FillText(UiText("TransferLog", "%1 中 %2 のファイルの転送をスキップしました."),
                      {total, std::to_string(progress.SkippedCount.load())}));
  if (withBackup)
    log.Append(FillText(UiText("TransferLog", "%1 中 %2 のファイルをバックアップしました."),
                        {total, std::to_string(progress.BackedUpCount.load())}));
  if (const int failed = progress.FailedCount.load(); failed > 0)
    log.Append(FillText(UiText("TransferLog", "%1 中 %2 のファイルの転送に失敗しました."),
                        {total, std::to_string(failed)}));
}

}  // namespace lumidrop
