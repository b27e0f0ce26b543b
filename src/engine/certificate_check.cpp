/*
 * The certificates of a save folder are merged into one map from path to digest, and then each
 * path in the map is hashed again and compared. Because of the merge a file named by several
 * certificates is checked once, against its latest digest. Progress is reported after each file,
 * and a false answer ends the loop with the results so far.
 */
#include "engine/certificate_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/import_certificate.h"
#include "platform/sha256.h"

namespace lumidrop {

namespace fs = std::filesystem;

CertificateCheck CheckCertificates(const std::string& saveDir,
                                   const std::function<bool(int, int)>& progress) {
  CertificateCheck check;
  std::vector<fs::path> certificates;
  std::error_code ec;
  // A certificate folder that cannot be opened sets ec and leaves the list empty, so the check
  // ends with zero certificates.
  for (fs::directory_iterator it(fs::path(saveDir) / kCertificateFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name[0] != '.' && it->path().extension() == ".sha256" && it->is_regular_file())
      certificates.push_back(it->path());
  }
  // Their names begin with the time of their import.
  std::sort(certificates.begin(), certificates.end());

  std::map<std::string, std::string> digests;  // by path: the latest certified digest
  for (const fs::path& certificate : certificates) {
    std::ifstream in(certificate);
    if (!in)
      continue;
    ++check.certificates;
    for (std::string line; std::getline(in, line);) {
      CertifiedFile file;
      if (ParseCertificateLine(line, file))
        digests[file.path] = file.hexDigest;
      else if (!line.empty())
        ++check.badLines;
    }
  }

  const int total = static_cast<int>(digests.size());
  for (const auto& [path, digest] : digests) {
    const fs::path file = fs::path(saveDir) / path;
    if (!fs::is_regular_file(file, ec)) {
      check.missing.push_back(path);
    } else {
      const std::string now = Sha256OfFile(file.string());
      if (now.empty())
        check.missing.push_back(path);  // there, but cannot be read
      else if (now != digest)
        check.changed.push_back(path);
    }
    // Missing and changed files count as checked too, so the count reaches total when nothing
    // stops the loop.
    ++check.checked;
    if (progress && !progress(check.checked, total)) {
      check.stopped = true;
      break;
    }
  }
  return check;
}

}  // namespace lumidrop
