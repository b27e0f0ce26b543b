#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/disk_read_back.h"
#include "base/file_identity.h"
#include "base/sha256.h"
#include "engine/run/shot_choice.h"
#include "engine/run/stills_zones.h"
#include "engine/run/transfer_log.h"
#include "engine/run/transfer_params.h"
#include "engine/run/transfer_ui.h"
#include "engine/verify/backup_folder.h"
#include "engine/verify/copy_verifier.h"
#include "engine/verify/import_certificate.h"
#include "engine/verify/import_ledger.h"
#include "metadata/maker_camera_db.h"
#include "metadata/sorting_names.h"

namespace lumidrop {

class CodecPool;

using MakerCameraTables = MakerCameraDb;

// The progress of a run, which the window showing it reads while the worker writes it:
// counters and flags atomic, the two label texts behind one lock.
class RunProgress {
 public:
  std::atomic<int> TransferredCount{0};
  std::atomic<int> SkippedCount{0};
  // Target files that stayed on the card for a fault (unreadable, refused, not copied): with
  // the transferred and the skipped ones they add up to TotalCount at the end of a whole run.
  std::atomic<int> FailedCount{0};
  std::atomic<int> TotalCount{0};
  std::atomic<int> ProcessedCount{0};
  std::atomic<int> CancelRequested{0};
  std::atomic<int> Finished{0};
  std::atomic<int> RunFailed{0};
  // Files the save folder's filesystem refused under their name: each stayed on the card, the
  // run went on, and it ends as failed.
  std::atomic<int> NameRefusedCount{0};
  // Card files that could not be read (a failing card, no read access) or are not regular
  // files (never opened): each stayed on the card with a line of its own, the run went on, and
  // it ends as failed.
  std::atomic<int> UnreadableCount{0};
  // 1 when the run failed only for card files it could not read: what it did copy may still
  // be deleted from the card.
  std::atomic<int> SourcesMayGo{0};
  // Sources kept because their copy could not be read back equal before deleting them.
  std::atomic<int> KeptUnverifiedCount{0};
  // Sources to delete that could not be deleted (a read-only card) or were gone from the card
  // when their turn came (a card pulled out during the deletion).
  std::atomic<int> DeletionFailedCount{0};
  std::atomic<int> DeletionStopped{0};
  // Files put into the backup folder, and files whose second copy could not be made (each
  // stayed on the card; the run ends as failed).
  std::atomic<int> BackedUpCount{0};
  std::atomic<int> BackupFailedCount{0};
  // Bytes: of every target file (set with TotalCount where it was counted; 0: unknown), of the
  // files done (copied, skipped or failed), of the files done that were written to the save
  // folder (what the speed is measured on), and of the file in hand and what of it is copied.
  std::atomic<std::uint64_t> TotalBytes{0};
  std::atomic<std::uint64_t> DoneBytes{0};
  std::atomic<std::uint64_t> WrittenBytes{0};
  std::atomic<std::uint64_t> FileBytes{0};
  std::atomic<std::uint64_t> FileDoneBytes{0};

  void SetLabels(const std::string& source, const std::string& dest) {
    std::lock_guard<std::mutex> lock(labelMutex_);
    sourceLabel_ = EscapedForDisplay(source);
    destLabel_ = EscapedForDisplay(dest);
  }
  std::pair<std::string, std::string> Labels() const {
    std::lock_guard<std::mutex> lock(labelMutex_);
    return {sourceLabel_, destLabel_};
  }

  // Clears the counters of a run and the labels (the total and the flags are set by the run).
  void Reset() {
    TransferredCount = 0;
    SkippedCount = 0;
    FailedCount = 0;
    ProcessedCount = 0;
    KeptUnverifiedCount = 0;
    UnreadableCount = 0;
    DeletionFailedCount = 0;
    BackedUpCount = 0;
    BackupFailedCount = 0;
    DoneBytes = 0;
    WrittenBytes = 0;
    FileBytes = 0;
    FileDoneBytes = 0;
    SetLabels({}, {});
  }

 private:
  mutable std::mutex labelMutex_;
  std::string sourceLabel_;
  std::string destLabel_;
};

// What a run is told, set before it starts and only read while it runs.
struct RunOptions {
  TransferParams Params;
  // Whether the run remembers the sources whose bytes it put, or found, at the destination: a
  // deletion may follow.
  bool RecordSafeToDelete = true;
  // Whether the run writes the certificate of its files into the save folder.
  bool WriteCertificate = false;
  // Which card the run reads, and with NewOnly, a card file the ledger holds as imported, same
  // size and time, is skipped.
  CardIdentity Card;
  bool NewOnly = false;
  // The files the user chose to import; without a choice every shot travels.
  std::optional<ChosenFiles> Chosen;
  // Why the program could not open the ledger, for the run's log; empty when it could.
  std::string ImportsProblem;
  // Whether copies are read back while the run goes on, for a deletion that may follow; the
  // deletion then reads back only what changed since or was not reached.
  bool ReadBackAhead = true;
  // Whether the run lists the copies it wrote (CopiedFiles), for the desktop's thumbnails.
  bool ListCopies = false;
  // Threads that read and turn later pictures while the run commits earlier ones in walk
  // order; 0 runs one file at a time. The same names, log, counters and outcome either way.
  unsigned CodecThreads = std::max(1u, std::thread::hardware_concurrency());
};

// Where a run reaches outside itself: set by its caller before it starts.
struct RunServices {
  // Where the run reaches the user and how it names makers and cameras.
  TransferUi* Ui = nullptr;
  SortingNameResolver* SortingNames = nullptr;
  MakerCameraTables MakerCameraDb;  // loaded before the run; the worker may extend it
  // The ledger of imports, where the program opened one: each committed copy gets its row
  // (with the certificate's digest). A ledger that fails during the run is let go.
  ImportLedger* Imports = nullptr;
  // How copies are read back from the medium before their sources go; the system's if unset.
  DiskReadBack* ReadBack = nullptr;
  // Asked before each source is deleted: true stops the deletion after the file in hand (a
  // termination signal, Ctrl-C). Unset never stops.
  std::function<bool()> StopRequested;
  // Deletes one source file whose copy was verified (a camera's file goes through the camera);
  // unset: the file is unlinked. True when it is gone.
  std::function<bool(const std::string& path)> RemoveSource;
};

// What a run leaves for its caller, besides its counters.
struct RunOutputs {
  std::vector<std::string> DestFolders;  // folders that received a file, each ending in '/'
  // With ListCopies: every copy the run wrote, in the order written.
  std::vector<std::string> CopiedFiles;
  TransferLog Log;
  // Where the certificates went (empty when none was written).
  std::string CertificatePath, BackupCertificatePath;
};

// One run, by role: what it is told (options), where it reaches outside (services), its
// progress, which the window reads, what it leaves (outputs), and the worker's own ledger,
// which belongs to the worker until Progress.Finished is 1. A step that needs one role takes
// that role alone.
struct TransferJob : RunOptions, RunServices, RunOutputs {
  RunProgress Progress;

  // Source files whose bytes this run put, or found, at the destination: the only ones that
  // may be deleted afterwards. Each is remembered with its size and write time, so a file that
  // was replaced after the run passed it is not taken for the one that was copied, and with
  // the file that holds its bytes, which the deletion reads back before it deletes.
  struct SourceMark {
    std::uint64_t size = 0;
    std::int64_t writeTimeNs = 0;
    bool operator==(const SourceMark&) const = default;
  };
  struct CopyRecord {
    SourceMark mark;
    std::string copyPath;
    FileId copyId;
    // For a copy whose bytes differ from the source's (turned upright): the digest of the
    // bytes written, which the read-back must find; otherwise the source's bytes must be found.
    std::optional<std::uint64_t> writtenDigest;
    // With it, the digest of the source's bytes when they were turned: the source must still
    // hold them (a metadata editor may change a file and put its time back).
    std::optional<std::uint64_t> sourceDigest;
    // The second copy in the backup folder, which must read back equal too; empty: none.
    std::string backupPath;
    FileId backupId;
  };

  // The worker's own ledger of the run, private to it until Finished is 1 (then the deletion
  // reads what it recorded): what it wrote and may delete, and its bookkeeping.
  struct RunLedger {
    // Sources whose bytes are safely at the destination, and the same in the order the run
    // copied (or found) them: the order of deletion.
    std::unordered_map<std::string, CopyRecord> SafeToDelete;
    std::vector<std::string> SafeToDeleteOrder;
    // The files of each shot met (source path to the paths of its shot, itself included): a
    // shot leaves the card whole or not at all.
    std::unordered_map<std::string, std::vector<std::string>> ShotMembers;
    // The zones the card's stills note, read when a movie first needs one.
    std::shared_ptr<StillsZones> Zones;
    // Files this run wrote, each with the source it came from: never taken for sources.
    std::unordered_map<FileId, std::string, FileIdHash> WrittenFiles;
    // Copies that a collision gave a numbered name during the run: old path to new path.
    std::unordered_map<std::string, std::string> RenamedCopies;
    // The folder the run walks and the one it saves into, and the destination folders it has
    // already made or found (with whether they lie inside the walked tree).
    std::optional<FileId> SourceRootId;
    std::optional<FileId> SaveFolderId;
    std::optional<FileId> BackupFolderId;
    std::unordered_map<std::string, bool> ReadyFolders;
    CodecPool* Pool = nullptr;  // the run's codec threads, while it runs
    // The certificate of the files this run writes, and the digest of the copy in hand.
    std::unique_ptr<ImportCertificate> Certificate;
    std::unique_ptr<Sha256> CommitHash;
    unsigned PoolThreads = 0;
    // The backup folder, where the run has one.
    std::unique_ptr<BackupFolder> Backup;
    // Reads back the copies of sources noted safe to delete while the run goes on.
    std::unique_ptr<CopyVerifier> Verifier;
  };
  RunLedger Ledger;

  // Clears counters, lists and labels before a run.
  void ResetForRun() {
    Progress.Reset();
    DestFolders.clear();
    CopiedFiles.clear();
    Log.Clear();
    Ledger = RunLedger{};
  }
};

// What the transfer sequence gets back from a run.
struct TransferResult {
  std::vector<std::string> DestFolders;
  std::vector<std::string> CopiedFiles;
  std::vector<std::string> Log;
  int Transferred = 0;
  int Total = 0;
  int Skipped = 0;
  int Failed = 0;
};

}  // namespace lumidrop
