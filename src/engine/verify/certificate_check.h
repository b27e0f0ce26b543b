#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumidrop {

// A certificate line longer than this is refused unread (a real one is a digest and a path).
inline constexpr size_t kMaxCertificateLine = 64 * 1024;

// What the check of a save folder's certificates found.
struct CertificateCheck {
  int certificates = 0;              // certificate files read
  int checked = 0;                   // files read and compared
  std::vector<std::string> missing;  // paths relative to the save folder
  std::vector<std::string> changed;
  int badLines = 0;  // lines of a certificate that name no file
  bool stopped = false;
  bool AllMatch() const {
    return certificates > 0 && missing.empty() && changed.empty() && badLines == 0 && !stopped;
  }
};

// Reads every file named by the certificates in SAVEDIR/.lumidrop (in the order they were
// written, so that a file a later import replaced is held to its later digest) and compares its
// SHA-256 with the one certified. A file is opened only beneath the save folder (a link out of
// it counts as missing); certificates are read a bounded line at a time, and only the files
// found missing or changed are kept, so memory stays flat. progress(done, total) after each
// file; false stops.
CertificateCheck CheckCertificates(const std::string& saveDir,
                                   const std::function<bool(int, int)>& progress = {});

}  // namespace lumidrop
