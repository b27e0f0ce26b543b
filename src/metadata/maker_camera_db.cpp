#include "metadata/maker_camera_db.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "metadata/text_encoding.h"
#include "platform/file_ops.h"
#include "platform/unique_fd.h"

namespace lumidrop {
namespace {

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& data) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd)
    return false;
  data.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    data.append(buffer, static_cast<size_t>(got));
  }
}

// Cuts an entry line into its first two double-quoted fields.
MakerCameraEntry ParseEntryLine(const std::string& line) {
  std::string fields[2];
  int field = -1;
  bool open = false;
  for (char c : line) {
    if (c == '"') {
      if (open) {
        open = false;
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
  return {fields[0], fields[1]};
}

void AppendEntryLines(std::string& out, const std::vector<MakerCameraEntry>& table) {
  for (const auto& entry : table)
    out += "\"" + entry.ExifName + "\",\t\"" + entry.SortName + "\"\r\n";
}

}  // namespace

bool LoadMakerCameraDb(const std::string& path, MakerCameraDb& db) {
  std::string raw;
  if (!ReadWholeFile(path, raw))
    return false;
  ParseMakerCameraDb(raw, db);
  return true;
}

void ParseMakerCameraDb(const std::string& raw, MakerCameraDb& db) {
  std::string text = IsValidUtf8(raw) ? raw : Cp932ToUtf8(raw);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    text.erase(0, 3);  // a byte-order mark of an editor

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
      section->push_back(ParseEntryLine(line));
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
  const std::string text = FormatMakerCameraDb(db);
  std::string bytes;
  if (!Utf8ToCp932(text, bytes))
    bytes = text;
  std::string tempPath;
  int rawFd = -1;
  // The file is the user's to edit: created as any new file of theirs.
  if (CreateTemporaryBeside(path, tempPath, rawFd, 0666))
    return false;
  UniqueFd out(rawFd);
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t wrote = ::write(out.get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    ok = wrote > 0;
    if (ok)
      done += static_cast<size_t>(wrote);
  }
  ok = ::close(out.release()) == 0 && ok;
  ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
  if (!ok)
    ::unlink(tempPath.c_str());
  return ok;
}

std::optional<std::string> FindSortName(const std::vector<MakerCameraEntry>& table,
                                        const std::string& text) {
  for (const auto& entry : table)
    if (EqualsIgnoringAsciiCase(entry.ExifName, text))
      return entry.SortName;
  return std::nullopt;
}

void AppendEntry(std::vector<MakerCameraEntry>& table, const std::string& exifName,
                 const std::string& sortName) {
  table.push_back({exifName, sortName});
}

}  // namespace lumidrop
