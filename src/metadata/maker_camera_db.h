#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumidrop {

struct MakerCameraEntry {
  std::string ExifName;  // Make or Model as found in EXIF
  std::string SortName;  // the name used for sorting; may be empty
};

// The maker and camera tables of "MakerAndCameraDB.txt".
struct MakerCameraDb {
  std::vector<MakerCameraEntry> Makers;
  std::vector<MakerCameraEntry> Cameras;
};

inline constexpr const char* kMakerCameraDbFileName = "MakerAndCameraDB.txt";

// Appends the entries of the file to the tables (UTF-8 when the whole file is valid UTF-8,
// else code page 932). The tables stay unchanged when the file cannot be read, and also,
// without waiting, when it is no regular file (a FIFO, a device, a folder).
enum class DbLoad { kLoaded, kUnreadable, kNotAFile };
DbLoad LoadMakerCameraDb(const std::string& path, MakerCameraDb& db);
// What the user is told about a load: a line for a file that is no regular file, else nothing.
std::string DbLoadNotice(DbLoad result, const std::string& path);

// Appends the entries of a file's bytes to the tables.
void ParseMakerCameraDb(const std::string& raw, MakerCameraDb& db);

// Writes the whole file in its fixed format with CRLF line ends, in code page 932 (UTF-8 when
// some name has no CP932 form, so that nothing is lost). The file is replaced only once it is
// completely written. False when it cannot be written.
bool SaveMakerCameraDb(const std::string& path, const MakerCameraDb& db);

// The text of the whole file as saved, in UTF-8.
std::string FormatMakerCameraDb(const MakerCameraDb& db);

// The file's text in UTF-8, read as the loader reads it (UTF-8 when valid, else code page 932;
// an editor's byte-order mark dropped); nothing when it cannot be read.
std::optional<std::string> ReadMakerCameraDbText(const std::string& path);

// The file's bytes as they are; false when it cannot be read or is no regular file.
bool ReadMakerCameraDbBytes(const std::string& path, std::string& bytes);

// The file a database path stands for: a link is followed to its target, so that a rewrite
// updates the target instead of putting a plain file in the link's place.
std::string DbFileTarget(const std::string& path);

// Replaces the file (the real one behind a link, keeping its permissions) by these bytes, only
// once they are completely written; never a FIFO or a device. False when it cannot.
bool ReplaceDbFileBytes(const std::string& path, const std::string& bytes);

// Writes a text given in UTF-8 as the file: line ends CRLF, code page 932 (UTF-8 when some
// character has no CP932 form), into the real file behind a link with its permissions kept,
// replacing it only once completely written. False when it cannot be written.
bool WriteMakerCameraDbText(const std::string& path, const std::string& text);

// The SortName of the first entry whose ExifName equals text, ignoring ASCII case.
std::optional<std::string> FindSortName(const std::vector<MakerCameraEntry>& table,
                                        const std::string& text);

void AppendEntry(std::vector<MakerCameraEntry>& table, const std::string& exifName,
                 const std::string& sortName);

}  // namespace lumidrop
