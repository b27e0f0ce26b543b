/*
 * Loads, looks up and rewrites the text file that maps EXIF maker and camera names to sorting
 * names. Loading reads the bytes whole, decodes them to UTF-8 and sorts the quoted lines into the
 * two tables by the section heading above them. Saving goes the other way: the tables are
 * formatted as UTF-8, line ends and encoding are settled, and the bytes replace the file behind
 * any link. The tables live with the caller, and nothing here locks them or the file.
 */
#include "metadata/maker_camera_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/file_ops.h"
#include "base/text_translation.h"
#include "base/unique_fd.h"
#include "metadata/text_encoding.h"

namespace lumidrop {
namespace {

// Reads a regular file whole; a FIFO, a device or a folder is refused without blocking.
bool ReadWholeFile(const std::string& path, std::string& data, bool* notAFile = nullptr) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the type check
  // below can refuse it. O_NOCTTY keeps a terminal from becoming the controlling one.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd)
    return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (notAFile)
      *notAFile = true;
    return false;
  }
  data.clear();
  // The size is only a hint for the allocation; the loop reads on to the real end, even if the
  // file has grown since.
  data.reserve(static_cast<size_t>(st.st_size));
  std::vector<char> buffer(65536);
  for (;;) {
    const ssize_t got = ReadBlock(fd.get(), buffer.data(), buffer.size());
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    data.append(buffer.data(), static_cast<size_t>(got));
  }
}

// Cuts an entry line into its first two double-quoted fields. A broken line (fewer than two
// fields, or the second left open) gives nothing: it would otherwise bring an empty sorting
// name, and with it a folder level without a name.
std::optional<MakerCameraEntry> ParseEntryLine(const std::string& line) {
  std::string fields[2];
  int field = -1;
  bool open = false;
  bool secondClosed = false;
  for (char c : line) {
    if (c == '"') {
      if (open) {
        open = false;
        secondClosed = field == 1;
      } else {
        if (field == 1)
          break;  // a third field would open: the rest is ignored
        ++field;
        open = true;
      }
    } else if (open) {
      fields[field] += c;
    }
  }
  if (!secondClosed)
    return std::nullopt;
  return MakerCameraEntry{fields[0], fields[1]};
}

}  // namespace

std::string DbFileTarget(const std::string& path) {
  std::string current = path;
  // The hop limit ends a circle of links. A failed readlink is the normal way out: the path is
  // then no link, or does not exist yet and can still be created.
  for (int hop = 0; hop < 40; ++hop) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size())
      return current;
    target.resize(static_cast<size_t>(length));
    // A relative target counts from the link's own folder: /a/b/db.txt pointing to ../c.txt
    // becomes /a/b/../c.txt.
    if (target[0] != '/') {
      const size_t slash = current.rfind('/');
      if (slash != std::string::npos)
        target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  return current;
}

namespace {

// The file's bytes as UTF-8 text: UTF-8 when valid, else code page 932; an editor's
// byte-order mark dropped.
std::string DecodeDbText(const std::string& raw) {
  // The encoding is decided for the file as a whole, so one invalid UTF-8 sequence makes all of it
  // code page 932. The mark has to go because it would keep a heading on the first line from
  // matching.
  std::string text = IsValidUtf8(raw) ? raw : Cp932ToUtf8(raw);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    text.erase(0, 3);
  return text;
}

void AppendEntryLines(std::string& out, const std::vector<MakerCameraEntry>& table) {
  for (const auto& entry : table)
    out += "\"" + entry.ExifName + "\",\t\"" + entry.SortName + "\"\r\n";
}

}  // namespace

DbLoad LoadMakerCameraDb(const std::string& path, MakerCameraDb& db) {
  std::string raw;
  bool notAFile = false;
  if (!ReadWholeFile(path, raw, &notAFile))
    return notAFile ? DbLoad::kNotAFile : DbLoad::kUnreadable;
  // Parsing starts only after a complete read, so a read that fails halfway leaves the tables as
  // they were.
  ParseMakerCameraDb(raw, db);
  return DbLoad::kLoaded;
}

std::string DbLoadNotice(DbLoad result, const std::string& path) {
  if (result != DbLoad::kNotAFile)
    return {};
  return FillText(
      UiText("Database",
             "振り分けデータベースが通常のファイルではないため、読み込みませんでした. [ %1 ]"),
      {path});
}

void ParseMakerCameraDb(const std::string& raw, MakerCameraDb& db) {
  const std::string text = DecodeDbText(raw);

  // Entry lines before the first heading have no table and are skipped. A heading may come again;
  // its entries are then added to the same table.
  std::vector<MakerCameraEntry>* section = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line[0] == '#')
      continue;
    if (EqualsIgnoringAsciiCase(line, "Makers")) {
      section = &db.Makers;
    } else if (EqualsIgnoringAsciiCase(line, "Cameras")) {
      section = &db.Cameras;
    } else if (section) {
      if (auto entry = ParseEntryLine(line))
        section->push_back(std::move(*entry));
    }
  }
}

std::string FormatMakerCameraDb(const MakerCameraDb& db) {
  std::string out;
  out += "# Lumidrop Maker And Camera DataBase\r\n";
  out += "\r\n";
  out += "# 振り分け用の名称には以下の文字は使用できません。\r\n";
  out += "# \\ / : , ; * ? \" < > |\r\n";
  out += "\r\n";
  out += "# 誤った編集を行った場合、ソフトウェアが誤動作することがあります。\r\n";
  out += "# 注意して編集してください。\r\n";
  out += "# もし誤った編集を行って復旧できない場合は、ファイルの内容をすべて消去してください。\r\n";
  out += "# 初期状態に戻るので、再設定することで復旧することができます。\r\n";
  out += "\r\n\r\n";
  out += "# メーカー情報　ここから\r\n";
  out += "Makers\r\n";
  out += "\r\n";
  // This legend is more than a hint to the reader: InsertionPoint in maker_camera_db_update.cpp
  // looks for its opening characters, # and a quote, to place the first entry of an empty section.
  out += "# \"EXIF内のメーカー名\",\t\"振り分け用のメーカー名\"\r\n";
  out += "\r\n";
  AppendEntryLines(out, db.Makers);
  out += "\r\n";
  out += "# メーカー情報　ここまで\r\n";
  out += "\r\n\r\n";
  out += "# カメラ機種情報　ここから\r\n";
  out += "Cameras\r\n";
  out += "\r\n";
  out += "# \"EXIF内のカメラ機種名\",\t\"振り分け用のカメラ機種名\"\r\n";
  out += "\r\n";
  AppendEntryLines(out, db.Cameras);
  out += "\r\n";
  out += "# カメラ機種情報　ここまで\r\n";
  return out;
}

bool SaveMakerCameraDb(const std::string& path, const MakerCameraDb& db) {
  return WriteMakerCameraDbText(path, FormatMakerCameraDb(db));
}

bool ReadMakerCameraDbBytes(const std::string& path, std::string& bytes) {
  return ReadWholeFile(path, bytes);
}

std::optional<std::string> ReadMakerCameraDbText(const std::string& path) {
  std::string raw;
  if (!ReadWholeFile(path, raw))
    return std::nullopt;
  return DecodeDbText(raw);
}

bool WriteMakerCameraDbText(const std::string& path, const std::string& utf8) {
  // CRLF line ends, whatever the text came with.
  std::string text;
  text.reserve(utf8.size() + utf8.size() / 16);
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Only a line feed without a carriage return before it gets one, so text already in CRLF
    // passes unchanged and a mixed "a\nb\r\n" becomes "a\r\nb\r\n".
    if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
      text += '\r';
    text += utf8[i];
  }
  std::string bytes;
  // One character without a CP932 form turns the whole file to UTF-8, since DecodeDbText picks a
  // single encoding per file.
  if (!Utf8ToCp932(text, bytes))
    bytes = text;
  return ReplaceDbFileBytes(path, bytes);
}

bool ReplaceDbFileBytes(const std::string& path, const std::string& bytes) {
  const std::string target = DbFileTarget(path);
  struct stat existing;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode))
    return false;  // a FIFO or a device is never replaced by a file
  // The file is the user's to edit: created as any new file of theirs, or with the
  // permissions the file already has.
  return !WriteThroughTemporary(
      target, /*replace=*/true,
      [&](int out) -> std::error_code {
        // The mode is set on the temporary's descriptor before the bytes are written, and a
        // failure here is returned before any byte goes out.
        if (exists && ::fchmod(out, existing.st_mode & 07777) != 0)
          return std::error_code(errno, std::generic_category());
        return WriteAll(out, bytes.data(), bytes.size());
      },
      nullptr, 0666);
}

std::optional<std::string> FindSortName(const std::vector<MakerCameraEntry>& table,
                                        const std::string& text) {
  // With duplicate names the earliest entry decides. An entry with an empty SortName still counts
  // as found and returns an empty text, which differs from no entry.
  for (const auto& entry : table)
    if (EqualsIgnoringAsciiCase(entry.ExifName, text))
      return entry.SortName;
  return std::nullopt;
}

// Duplicates are not looked for: a name already in the table keeps its earlier SortName in
// FindSortName. The file changes only when the tables are saved.
void AppendEntry(std::vector<MakerCameraEntry>& table, const std::string& exifName,
                 const std::string& sortName) {
  table.push_back({exifName, sortName});
}

}  // namespace lumidrop
