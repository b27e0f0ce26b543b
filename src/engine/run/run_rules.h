#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumidrop {

class RunProgress;
class TransferLog;

// The rules of a run in one place: which entries of a card are its target files, when a shot
// travels, and why a target file stays on the card, with the line the log gives it and the
// count it adds to. The transferred, skipped and failed files of a whole run add up to its
// target files.

// Whether the walk (and the count before it) enters a card folder: never one whose name begins
// with "." (the hidden folders other systems leave on cards).
bool WalksFolder(std::string_view name);

// Whether an entry of a card folder is a target file: no folder, no link (it may point
// anywhere), and a name that passes the extension list.
bool IsTargetFile(std::string_view exts, std::string_view name, bool isFolder, bool isLink);

// Whether a file of size bytes reaches the run's minimum size (in KiB; 0 takes every file).
bool ReachesMinimumSize(std::uint64_t size, int minFileSize);

// One file of a shot as the size rule sees it; no size: it could not be looked at (its copy
// will report it).
struct ShotMemberSize {
  std::string name;
  std::optional<std::uint64_t> size;
};

// Whether a shot travels by the minimum size, all its files or none: when any of its pictures
// or movies reaches it (its sidecars go with it however small); a shot of sidecars alone, when
// any of them does.
bool ShotReachesMinimumSize(const std::vector<ShotMemberSize>& members, int minFileSize);

// Why a target file does not travel.
enum class PassReason {
  // Skipped: the file stays on the card and the run is not the worse for it.
  kNotChosen,         // its shot was not among those the user chose
  kBelowMinimum,      // its shot has no picture or movie of the minimum size
  kImportedBefore,    // the ledger holds it as imported from this card
  kNameTaken,         // its name at the destination is taken
  kSameContent,       // its name at the destination holds its bytes already
  kPictureNameTaken,  // a sidecar whose shot's picture was skipped for a taken name
  // Failed: the file stays on the card and the run ends as failed.
  kNotRegular,   // a FIFO, socket or device: never opened
  kUnreadable,   // the card would not give its bytes
  kNameRefused,  // the save folder's filesystem refused its name
  kCopyFailed,   // writing the copy failed
};

bool IsFailure(PassReason reason);

// The log line of a file that does not travel (source, and where it would have gone where
// there was a destination); empty where the run's failure line says all.
std::string PassLine(PassReason reason, const std::string& source, const std::string& dest = {});

// Counts a file that does not travel under its reason (skipped or failed, and what ends a run
// as failed). The file's log lines are the caller's, in their place among the file's others.
void CountPassed(RunProgress& progress, PassReason reason);

// Target files under folder at any depth, as the walk meets them; the save folder is passed
// over when one is named (the run never walks into it). With bytes, their sizes are added up
// there too.
int CountTargetFiles(const std::string& folder, const std::string& exts,
                     const std::string& saveDir = {}, std::uint64_t* bytes = nullptr);

// The summary of a run: the files transferred and skipped of all targets, those put into the
// backup folder where it has one, and the files failed where any did.
void AppendRunSummary(TransferLog& log, const RunProgress& progress, bool withBackup);

}  // namespace lumidrop
