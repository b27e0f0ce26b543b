/*
 * Builds a list of SHA-256 digests and relative paths, and reads such lines back. Add appends each
 * line to a hidden part file, made at the first line, so an import that adds nothing leaves no
 * file. Finish applies later renames, flushes the file and commits it under a name made from the
 * start time. The first error in Add is kept in error_, stops further lines and is reported by
 * Finish.
 */
#include "engine/verify/import_certificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/file_ops.h"

namespace lumidrop {

namespace {

// Must be called right after the failing call, before anything else can change errno.
std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

std::string Stamp(std::time_t when) {
  struct tm local {};
  ::localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// The path below folder, or empty for one that is not below it.
std::string RelativeTo(const std::string& folder, const std::string& path) {
  std::string prefix = folder;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  // The added slash keeps siblings out: for folder "/b", "/b/x/y.jpg" gives "x/y.jpg", while
  // "/bc/y.jpg" gives an empty result.
  prefix += '/';
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
    return {};
  return path.substr(prefix.size());
}

bool IsHexDigest(const std::string& text) {
  if (text.size() != 64)
    return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

}  // namespace

// A line break in a name would split the line, so it is written as a backslash and "n", and
// backslashes are doubled. A backslash before the digest tells the reader to undo this; other
// names are written as they are.
std::string CertificateLine(const std::string& hexDigest, const std::string& relativePath) {
  std::string name;
  bool escaped = false;
  for (char c : relativePath) {
    if (c == '\\') {
      name += "\\\\";
      escaped = true;
    } else if (c == '\n') {
      name += "\\n";
      escaped = true;
    } else {
      name += c;
    }
  }
  return (escaped ? "\\" : "") + hexDigest + "  " + name + "\n";
}

bool ParseCertificateLine(const std::string& line, CertifiedFile& file) {
  std::string text = line;
  if (!text.empty() && text.back() == '\r')
    text.pop_back();
  const bool escaped = !text.empty() && text[0] == '\\';
  if (escaped)
    text.erase(0, 1);
  // "<digest>  <name>" (text mode) or "<digest> *<name>" (binary mode).
  if (text.size() < 67 || text[64] != ' ' || (text[65] != ' ' && text[65] != '*'))
    return false;
  // The digest fills indexes 0 to 63 and two separator characters follow, so the name starts at 66
  // and the shortest line has 67 characters. On a false return, file may already be partly filled.
  file.hexDigest = text.substr(0, 64);
  if (!IsHexDigest(file.hexDigest))
    return false;
  file.path.clear();
  for (size_t i = 66; i < text.size(); ++i) {
    if (escaped && text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      // Undoes CertificateLine: "n" becomes a line break and any other character stands for
      // itself, so a doubled backslash gives one.
      file.path += next == 'n' ? '\n' : next;
    } else {
      file.path += text[i];
    }
  }
  if (file.path.empty() || file.path[0] == '/')
    return false;
  // Refuses a path with ".." as a whole component, which could lead out of the folder: "a/../b"
  // fails at its second part, while "a/..b" passes.
  for (size_t start = 0; start <= file.path.size();) {
    const size_t end = std::min(file.path.find('/', start), file.path.size());
    if (file.path.compare(start, end - start, "..") == 0 && end - start == 2)
      return false;
    start = end + 1;
  }
  // Digests are later compared as plain strings, so both cases are brought to lower case.
  for (char& c : file.hexDigest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return true;
}

ImportCertificate::ImportCertificate(std::string saveDir, std::time_t started)
    : saveDir_(std::move(saveDir)), started_(started) {}

int ImportCertificate::CreateHiddenPart(const std::string& folder) {
  for (int n = 0; n < 1000; ++n) {
    const std::string path = folder + "/." + Stamp(started_) + "-" + std::to_string(::getpid()) +
                             "-" + std::to_string(n) + ".part";
    // O_EXCL makes the open fail if the name exists, so another import's part file is never
    // written into; the next number is tried instead.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      partPath_ = path;
      return fd;
    }
    if (errno != EEXIST)
      return -1;
  }
  // The caller reads the reason from errno, so running out of numbers must leave one there.
  errno = EEXIST;
  return -1;
}

ImportCertificate::~ImportCertificate() {
  // Finish clears partPath_ once the file has its final name; a path still set here belongs to an
  // unfinished part, which is removed.
  if (!partPath_.empty())
    ::unlink(partPath_.c_str());
}

void ImportCertificate::Add(const std::string& path, const std::string& hexDigest) {
  const std::string relative = RelativeTo(saveDir_, path);
  if (relative.empty() || error_)
    return;
  if (!part_) {
    const std::string folder = saveDir_ + "/" + kCertificateFolder;
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      error_ = LastError();
      return;
    }
    // Made as the pictures are, under the user's umask.
    const int fd = CreateHiddenPart(folder);
    if (fd < 0) {
      error_ = LastError();
      return;
    }
    part_ = UniqueFd(fd);
  }
  const std::string line = CertificateLine(hexDigest, relative);
  if (std::error_code ec = WriteAll(part_.get(), line.data(), line.size()))
    error_ = ec;
  ++lines_;
}

std::string ImportCertificate::Finish(const std::unordered_map<std::string, std::string>& renamed,
                                      std::error_code& error) {
  error = error_;
  // No lines and no error is a normal end: the path is empty and error stays clear.
  if (error || lines_ == 0)
    return {};
  const std::string source = partPath_;
  // Copies renamed by a later collision: their lines are written anew with the new names.
  if (!renamed.empty()) {
    // Lines hold relative paths, so the renames are made relative too; those outside the folder
    // are dropped.
    std::unordered_map<std::string, std::string> byRelative;
    for (const auto& [from, to] : renamed) {
      const std::string a = RelativeTo(saveDir_, from), b = RelativeTo(saveDir_, to);
      if (!a.empty() && !b.empty())
        byRelative[a] = b;
    }
    std::ifstream in(partPath_);
    std::string text, line;
    while (std::getline(in, line)) {
      CertifiedFile file;
      if (!ParseCertificateLine(line, file))
        continue;
      // A name may have moved more than once (a chain of numbered names).
      for (int hops = 0; hops < 1000; ++hops) {
        // With a renamed to b and b to c, a line for a ends up naming c. The hop limit ends a walk
        // that leads back to an earlier name.
        const auto next = byRelative.find(file.path);
        if (next == byRelative.end())
          break;
        file.path = next->second;
      }
      text += CertificateLine(file.hexDigest, file.path);
    }
    // The descriptor's own position is still at the end of the old lines, so the new text is
    // written at offset 0 explicitly.
    if (::ftruncate(part_.get(), 0) != 0 ||
        ::pwrite(part_.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      error = LastError();
      return {};
    }
  }
  // Flushed before the rename, so that the final name does not appear for data still unwritten.
  // release keeps UniqueFd from closing the descriptor a second time.
  if (::fsync(part_.get()) != 0 || ::close(part_.release()) != 0) {
    error = LastError();
    return {};
  }
  const std::string folder = saveDir_ + "/" + kCertificateFolder + "/";
  // Imports started in the same second share a stamp: the first gets the plain name, the next
  // "-2", then "-3". An existing certificate is not replaced.
  for (int n = 1; n < 1000; ++n) {
    const std::string name =
        folder + Stamp(started_) + (n > 1 ? "-" + std::to_string(n) : "") + ".sha256";
    if (std::error_code ec = CommitTemporary(source, name, false)) {
      if (ec == std::errc::file_exists)
        continue;
      error = ec;
      return {};
    }
    partPath_.clear();
    return name;
  }
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

}  // namespace lumidrop
