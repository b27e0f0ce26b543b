#pragma once

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/file_identity.h"
#include "engine/verify/import_certificate.h"
#include "engine/verify/import_ledger.h"

namespace lumidrop {

// Whether one folder is the other or lies in it: by their real spellings and, where both
// exist, by identity (a bind mount or a link that leads into the other).
bool FoldersOverlap(const std::string& a, const std::string& b);
// Whether path is folder or lies in it, by the same tests.
bool FolderWithin(const std::string& path, const std::string& folder);

// Whether a backup folder would lie on what is being imported: in the source folder, or on the
// card (the same filesystem as a removable medium's).
bool OnSourceMedium(const std::string& backupDir, const std::string& sourceDir,
                    const CardIdentity& card);

// What became of the second copy of one file.
struct BackupCopy {
  enum class Outcome {
    kNone,     // no backup folder, or nothing was put into the save folder to back up
    kWritten,  // written into the backup folder
    kFound,    // the backup folder held the same bytes under that name already
    kFailed,   // not there: the source must stay
  };
  Outcome outcome = Outcome::kNone;
  std::string path;
  FileId id;
  std::string problem;  // kFailed: the log line that says why (once for a folder's failure)

  // The backup folder holds the file's bytes (written now or found there).
  bool Held() const { return outcome == Outcome::kWritten || outcome == Outcome::kFound; }
};

// The backup folder of a run: every file the save folder receives, or holds already with the
// source's bytes, is written there too, under the same path relative to the folder and through
// the same commit (a hidden file renamed to its name without replacing one that appeared). It
// copies what the save folder holds, just written and still in memory, so the card is read
// once. A name the backup folder holds with other bytes is replaced only under "always
// overwrite"; else the file counts as not backed up. Renames the save folder makes during the
// run are made here too. Its own certificate lists what it wrote.
class BackupFolder {
 public:
  BackupFolder(std::string saveDir, std::string backupDir, std::time_t started, bool certify);

  // Whether Prepare found the folder fit: made, and neither it nor the save folder in the
  // other.
  bool Usable() const { return usable_; }
  const std::string& Root() const { return backupDir_; }

  // Makes the backup folder and checks that it can hold the second copies: neither it nor the
  // save folder in the other, and not on what is imported (the source folder, or the card
  // that holds it); false with the log line that says why.
  bool Prepare(const std::string& sourceDir, const CardIdentity& card, std::string& problem);

  // Puts the bytes of savedPath (a file under the save folder) into the backup folder.
  // sha256: their digest where known (else it is computed as they are written, for the
  // certificate).
  BackupCopy Mirror(const std::string& savedPath, bool overwrite, const std::string& sha256);

  // The save folder renamed one of its files: the backup's file of that name follows. Gives
  // the backup's old and new paths (empty when there was nothing to follow).
  std::pair<std::string, std::string> FollowRename(const std::string& savedFrom,
                                                   const std::string& savedTo);

  // The folders that received a file, to flush before sources are deleted.
  const std::vector<std::string>& Folders() const { return folders_; }

  // Finishes the certificate; its path (empty when none was written; error tells why).
  std::string Finish(std::error_code& error);

 private:
  std::string BackupPathOf(const std::string& savedPath) const;
  bool EnsureFolder(const std::string& folder, std::string& problem);

  std::string saveDir_, backupDir_;
  bool usable_ = false;
  std::unique_ptr<ImportCertificate> certificate_;
  std::unordered_map<std::string, bool> folderReady_;  // folder: made (true) or failed
  std::vector<std::string> folders_;
  std::unordered_map<std::string, std::string> renamed_;
};

}  // namespace lumidrop
