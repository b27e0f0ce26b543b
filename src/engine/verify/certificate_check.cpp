#include "engine/verify/certificate_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "base/open_beneath.h"
#include "base/sha256.h"
#include "base/unique_fd.h"
#include "engine/verify/import_certificate.h"

namespace lumidrop {

namespace fs = std::filesystem;

namespace {

// Reads a file line by line, each line at most limit bytes: a longer one is passed over to its
// end without being held, so that memory stays flat whatever the file holds.
class BoundedLines {
 public:
  enum class Got { kLine, kTooLong, kEnd };

  BoundedLines(int fd, size_t limit) : fd_(fd), limit_(limit), buffer_(64 * 1024) {}

  Got Next(std::string& line) {
    line.clear();
    bool begun = false, tooLong = false;
    for (;;) {
      if (at_ == filled_ && !Fill()) {
        if (!begun)
          return Got::kEnd;
        return tooLong ? Got::kTooLong : Got::kLine;  // the last line, without a line break
      }
      begun = true;
      const char* begin = buffer_.data() + at_;
      const char* end = buffer_.data() + filled_;
      const char* newline = std::find(begin, end, '\n');
      if (!tooLong && line.size() + static_cast<size_t>(newline - begin) <= limit_) {
        line.append(begin, newline);
      } else {
        tooLong = true;
        line.clear();
      }
      at_ = static_cast<size_t>(newline - buffer_.data());
      if (newline != end) {
        ++at_;
        return tooLong ? Got::kTooLong : Got::kLine;
      }
    }
  }

 private:
  bool Fill() {
    at_ = filled_ = 0;
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        return false;
      filled_ = static_cast<size_t>(got);
      return true;
    }
  }

  int fd_;
  size_t limit_;
  std::vector<char> buffer_;
  size_t at_ = 0, filled_ = 0;
};

// What a certified file is now, as its latest line holds it.
enum class Verdict { kMatches, kMissing, kChanged };

Verdict CheckFile(int saveFolder, const CertifiedFile& file) {
  // Beneath the save folder only: a link in it that leads elsewhere vouches for nothing.
  const UniqueFd fd = OpenFileBeneath(saveFolder, file.path);
  if (!fd)
    return Verdict::kMissing;
  const std::string now = Sha256OfFd(fd.get());
  if (now.empty())
    return Verdict::kMissing;  // there, but cannot be read
  return now == file.hexDigest ? Verdict::kMatches : Verdict::kChanged;
}

std::vector<fs::path> CertificatesOf(const std::string& saveDir) {
  std::vector<fs::path> certificates;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(saveDir) / kCertificateFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name[0] != '.' && it->path().extension() == ".sha256" && it->is_regular_file(ec))
      certificates.push_back(it->path());
  }
  // Their names begin with the time of their import.
  std::sort(certificates.begin(), certificates.end());
  return certificates;
}

// Calls visit with every line of the certificates in order, and counts the lines that name no
// file; false when visit stopped.
template <typename Visit>
bool ForEachCertifiedFile(const std::vector<fs::path>& certificates, CertificateCheck& check,
                          bool count, Visit visit) {
  for (const fs::path& certificate : certificates) {
    const UniqueFd fd(::open(certificate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd)
      continue;
    if (count)
      ++check.certificates;
    BoundedLines lines(fd.get(), kMaxCertificateLine);
    std::string line;
    for (BoundedLines::Got got; (got = lines.Next(line)) != BoundedLines::Got::kEnd;) {
      CertifiedFile file;
      if (got == BoundedLines::Got::kLine && ParseCertificateLine(line, file)) {
        if (!visit(file))
          return false;
      } else if (count && (got == BoundedLines::Got::kTooLong || !line.empty())) {
        ++check.badLines;
      }
    }
  }
  return true;
}

}  // namespace

CertificateCheck CheckCertificates(const std::string& saveDir,
                                   const std::function<bool(int, int)>& progress) {
  CertificateCheck check;
  const std::vector<fs::path> certificates = CertificatesOf(saveDir);
  const UniqueFd saveFolder(::open(saveDir.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY));

  // A first pass counts the files named, for the progress; lines are not kept.
  int total = 0;
  ForEachCertifiedFile(certificates, check, true, [&total](const CertifiedFile&) {
    ++total;
    return true;
  });

  // Each line is checked as it is read. A file named again by a later import is held to its
  // later digest: only the files whose latest line does not match are remembered.
  std::map<std::string, Verdict> problems;
  ForEachCertifiedFile(certificates, check, false, [&](const CertifiedFile& file) {
    const Verdict verdict = saveFolder ? CheckFile(saveFolder.get(), file) : Verdict::kMissing;
    if (verdict == Verdict::kMatches)
      problems.erase(file.path);
    else
      problems[file.path] = verdict;
    ++check.checked;
    if (progress && !progress(check.checked, total)) {
      check.stopped = true;
      return false;
    }
    return true;
  });
  for (const auto& [path, verdict] : problems)
    (verdict == Verdict::kMissing ? check.missing : check.changed).push_back(path);
  return check;
}

}  // namespace lumidrop
