#include "metadata/maker_camera_db_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "base/file_ops.h"
#include "base/unique_fd.h"
#include "metadata/text_encoding.h"

namespace lumidrop {
namespace {

enum class Section { kNone, kMakers, kCameras };

// Where the new line goes in the file's bytes: after the section's last entry line, else after
// its column legend (and the empty line that follows it), else after the section line; npos
// when the file has no such section. Lines are split at line feeds, which neither UTF-8 nor
// code page 932 uses inside a character; a carriage return before one belongs to the line end.
size_t InsertionPoint(const std::string& raw, Section wanted) {
  Section current = Section::kNone;
  size_t afterEntry = std::string::npos, afterLegend = std::string::npos,
         afterSection = std::string::npos;
  bool legendJustBefore = false;
  size_t start = 0;
  if (raw.rfind("\xEF\xBB\xBF", 0) == 0)
    start = 3;
  while (start < raw.size()) {
    size_t end = raw.find('\n', start);
    const size_t next = end == std::string::npos ? raw.size() : end + 1;
    if (end == std::string::npos)
      end = raw.size();
    std::string_view line(raw.data() + start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    const bool inWanted = current == wanted;
    if (EqualsIgnoringAsciiCase(line, "Makers") || EqualsIgnoringAsciiCase(line, "Cameras")) {
      current = EqualsIgnoringAsciiCase(line, "Makers") ? Section::kMakers : Section::kCameras;
      if (current == wanted)
        afterSection = next;
      legendJustBefore = false;
    } else if (inWanted && line.empty()) {
      if (legendJustBefore && afterEntry == std::string::npos)
        afterLegend = next;
      legendJustBefore = false;
    } else if (inWanted && line[0] == '#') {
      legendJustBefore = line.rfind("# \"", 0) == 0;
      if (legendJustBefore && afterEntry == std::string::npos)
        afterLegend = next;
    } else if (inWanted) {
      afterEntry = next;
      legendJustBefore = false;
    }
    start = next;
  }
  if (afterEntry != std::string::npos)
    return afterEntry;
  if (afterLegend != std::string::npos)
    return afterLegend;
  return afterSection;
}

// A free name beside the file for its earlier bytes: ".broken", else ".broken.1" and on.
std::string KeepBeside(const std::string& target, const std::string& bytes) {
  for (int n = 0; n < 1000; ++n) {
    const std::string copy = target + ".broken" + (n ? "." + std::to_string(n) : std::string());
    UniqueFd out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out) {
      if (errno == EEXIST)
        continue;
      return {};
    }
    const bool ok = !WriteAll(out.get(), bytes.data(), bytes.size());
    if (!ok || ::fsync(out.get()) != 0 || ::close(out.release()) != 0) {
      ::unlink(copy.c_str());
      return {};
    }
    return copy;
  }
  return {};
}

}  // namespace

std::string WithMakerCameraDbEntry(std::string text, bool maker, const MakerCameraEntry& entry) {
  const std::string lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  size_t at = InsertionPoint(text, maker ? Section::kMakers : Section::kCameras);
  std::string insert = "\"" + entry.ExifName + "\",\t\"" + entry.SortName + "\"" + lineEnd;
  if (at == std::string::npos) {
    at = text.size();
    insert = lineEnd + (maker ? "Makers" : "Cameras") + lineEnd + insert;
  }
  if (at == text.size() && !text.empty() && text.back() != '\n')
    insert = lineEnd + insert;
  text.insert(at, insert);
  return text;
}

DbUpdate AddMakerCameraDbEntry(const std::string& path, bool maker, const MakerCameraEntry& entry,
                               const MakerCameraDb& db) {
  DbUpdate update;
  const std::string target = DbFileTarget(path);
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) {
    update.written = errno == ENOENT && SaveMakerCameraDb(path, db);
    return update;
  }
  std::string raw;
  if (!ReadMakerCameraDbBytes(target, raw))
    return update;  // no regular file, or unreadable: left alone

  const std::string lineEnd =
      raw.find("\r\n") != std::string::npos || raw.find('\n') == std::string::npos ? "\r\n" : "\n";
  const std::string line = "\"" + entry.ExifName + "\",\t\"" + entry.SortName + "\"";
  // A file of ASCII only is taken for code page 932, the format's own encoding.
  const bool utf8File =
      IsValidUtf8(raw) && raw.find_first_of(std::string(1, '\x80') + "\xFF") != std::string::npos;
  std::string encodedLine;
  if (!utf8File && !Utf8ToCp932(line, encodedLine)) {
    // The new name has no CP932 form: the whole file becomes UTF-8, if its bytes allow.
    std::string utf8 = Cp932ToUtf8(raw), back;
    if (!Utf8ToCp932(utf8, back) || back != raw) {
      update.keptCopy = KeepBeside(target, raw);
      update.written = !update.keptCopy.empty() && SaveMakerCameraDb(path, db);
      return update;
    }
    raw = std::move(utf8);
    encodedLine = line;
  } else if (utf8File) {
    encodedLine = line;
  }

  const Section section = maker ? Section::kMakers : Section::kCameras;
  size_t at = InsertionPoint(raw, section);
  std::string insert = encodedLine + lineEnd;
  if (at == std::string::npos) {
    at = raw.size();
    insert = lineEnd + (maker ? "Makers" : "Cameras") + lineEnd + insert;
  }
  // A last line without its line end gets one before anything follows it.
  if (at == raw.size() && !raw.empty() && raw.back() != '\n')
    insert = lineEnd + insert;
  raw.insert(at, insert);
  update.written = ReplaceDbFileBytes(path, raw);
  return update;
}

}  // namespace lumidrop
