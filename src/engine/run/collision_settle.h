#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "base/file_identity.h"
#include "engine/run/shot.h"
#include "engine/run/transfer_job.h"
#include "turn/jpeg_rotation.h"

namespace lumidrop {

// The settle step of a run: what a file does about the name it is to be saved under.
enum class Collision {
  kTransfer,  // write it, under destPath
  kSkip,      // leave it: the name is taken (and its source is not known to be safe there)
  kSkipSafe,  // leave it: its bytes are there already, in sameBytes (its source may go)
};

// The source's identity, looked up only when a collision needs it: most files meet none.
class SourceIdentity {
 public:
  SourceIdentity(const std::string& path, const struct stat& status)
      : path_(path), status_(status) {}
  const FileId& get() {
    if (!id_)
      id_ = IdentityOf(path_, status_);
    return *id_;
  }

 private:
  const std::string& path_;
  const struct stat& status_;
  std::optional<FileId> id_;
};

// The collision decision for one file: what to do, the name to write (a numbered one in the
// compare mode), and where its bytes were found.
struct Settlement {
  Collision collision = Collision::kSkip;
  std::string destPath;
  std::string sameBytes;      // kSkipSafe: the file that holds its bytes
  bool sameAsTurned = false;  // ... as the turned picture it would write
};

// Applies the collision mode of p to destPath. A destination that is the source itself, or a
// picture of the source tree that this run did not write, is never replaced, and a source is
// safe to delete only when its bytes are in another file. In the compare mode a picture to
// turn (turn) is the same picture as a file that holds its source's bytes or the turned bytes
// it would write; a member of a shot whose number is chosen takes that number where it can.
// A copy of the run that the compare mode renames keeps its record, and the log says where it
// went.
Settlement SettleCollision(TransferJob::RunLedger& ledger, TransferLog& log,
                           const TransferParams& p, const std::string& source,
                           SourceIdentity& sourceId, const JpegTransform* turn,
                           std::string destPath, const Shot* shot);

// Settles the names of a shot once, when the run reaches its first file (path, to be saved as
// destPath in destFolder; shotFiles: the paths of all its files). In the compare mode: the
// number its files share, the first under which every member's name is free or holds that
// member's picture, its turned picture included for every member to turn (turned: the first
// file's, ready; the others' are made only where a name holds another file). In every mode:
// whether a picture or movie of the shot will stay for a taken name, which keeps its sidecars
// on the card too (an XMP never lands beside another picture).
void SettleShotNames(const TransferJob::RunLedger& ledger, Shot& shot, const TransferParams& p,
                     const std::string& path, const std::string& destPath,
                     const std::string& destFolder, const std::vector<std::string>& shotFiles,
                     const JpegTransform* turned);

}  // namespace lumidrop
