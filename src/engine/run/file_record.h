#pragma once

#include <string>

#include "engine/run/file_commit.h"
#include "engine/run/file_plan.h"
#include "engine/run/prefetched_file.h"
#include "engine/run/transfer_job.h"
#include "engine/verify/backup_folder.h"

namespace lumidrop {

enum class FileOutcome {
  kDone,          // copied, skipped, or kept on the card with an error line (a refused name)
  kFailed,        // the copy failed: error 5, and the folder's walk ends
  kFolderFailed,  // its folder could not be made: error 4, and the folder's walk ends now
};

// Shows the run's error box, where the run has a window.
void ShowRunError(const RunServices& services, RunError error);

// The record step: the log lines of what the commit step did with the file at path, the
// progress counters, the destination folder noted for the after-transfer action, and the marks
// for deletion (a source whose bytes are safely at the destination, with the file that holds
// them; mark is the source's size and write time when the run reached it). A source whose
// second copy (backup) failed is never marked: a line says why, and the run ends as failed.
FileOutcome RecordFile(TransferJob& job, const std::string& path, const FilePlan& plan,
                       const TransferJob::SourceMark& mark, bool turn, bool remember,
                       const PrefetchedFile* prepared, const CommitResult& result,
                       const BackupCopy& backup = {});

}  // namespace lumidrop
