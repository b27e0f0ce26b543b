#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/file_identity.h"
#include "engine/run/collision_settle.h"
#include "engine/run/file_in_hand.h"
#include "engine/run/file_plan.h"
#include "engine/run/prefetched_file.h"
#include "engine/run/shot.h"
#include "engine/run/transfer_job.h"

namespace lumidrop {

// What the commit step did with one file.
struct CommitResult {
  Collision collision = Collision::kSkip;  // the last collision decision
  std::string destPath;                    // the name it was (or would have been) written to
  std::string sameBytes;                   // kSkipSafe: the file that holds its bytes
  bool sameAsTurned = false;               // ... as its turned picture
  bool written = false;                    // kTransfer: the copy (or turned picture) is there
  bool notTurned = false;                  // a picture to turn that went as it is
  bool nameRefused = false;                // the save disk refused the name
  bool sourceUnreadable = false;           // not written: the card file could not be read
  FileId writtenId;                        // the new file's identity, where it was asked for
  std::optional<std::uint64_t> writtenDigest, sourceDigest;  // of a turned picture
  std::string sha256;  // of the bytes written, where the run keeps a certificate
};

// The commit step: settles the collision of the planned name (settle step) and writes the copy
// or the turned picture (prepared: its turn, made ahead or here) through a hidden file renamed
// to its name without replacing one that appeared meanwhile; such a name is settled again in
// the compare mode, a few times at most. remember asks for the new file's identity.
CommitResult CommitFile(TransferJob::RunLedger& ledger, TransferLog& log, const FileInHand& file,
                        SourceIdentity& sourceId, const FilePlan& plan,
                        const std::string& chosenPath, PrefetchedFile* prepared, bool turn,
                        bool remember);

}  // namespace lumidrop
