#pragma once

#include <ctime>
#include <string>
#include <system_error>
#include <unordered_map>

#include "base/unique_fd.h"

namespace lumidrop {

// The folder of a save folder that holds the certificates of its imports.
inline constexpr const char* kCertificateFolder = ".lumidrop";

// The certificate of one import: every file it wrote into the save folder with the SHA-256 of
// the bytes it wrote, in the format of sha256sum (paths relative to the save folder), as
// SAVEDIR/.lumidrop/<YYYYmmdd-HHMMSS>.sha256 (local time of the import's start; -2, -3 … when
// that name is taken). The lines go to a hidden file as the run writes, so memory stays flat;
// Finish gives the copies that the run renamed since their new names and moves the file to its
// name. An unfinished certificate is removed.
class ImportCertificate {
 public:
  ImportCertificate(std::string saveDir, std::time_t started);
  ~ImportCertificate();
  ImportCertificate(const ImportCertificate&) = delete;
  ImportCertificate& operator=(const ImportCertificate&) = delete;

  // One file written under the save folder (others are not certified).
  void Add(const std::string& path, const std::string& hexDigest);
  // renamed: old path to new path of copies renamed during the run. The certificate's path;
  // empty when no file was written, or when it could not be written (error then tells why).
  std::string Finish(const std::unordered_map<std::string, std::string>& renamed,
                     std::error_code& error);

 private:
  int CreateHiddenPart(const std::string& folder);

  std::string saveDir_;
  std::time_t started_;
  std::string partPath_;
  UniqueFd part_;
  int lines_ = 0;
  std::error_code error_;
};

// One line as sha256sum writes it: a name with a backslash or a line break is escaped, and the
// line then starts with a backslash.
std::string CertificateLine(const std::string& hexDigest, const std::string& relativePath);

// A line of a certificate: its digest and path; false for a line that is none (or a path that
// would leave the folder: absolute, or with a ".." part).
struct CertifiedFile {
  std::string hexDigest;
  std::string path;
};
bool ParseCertificateLine(const std::string& line, CertifiedFile& file);

}  // namespace lumidrop
