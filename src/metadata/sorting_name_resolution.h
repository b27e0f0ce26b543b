#pragma once

#include <functional>
#include <string>

#include "metadata/maker_camera_db.h"
#include "metadata/new_name_prompt.h"
#include "metadata/sorting_names.h"

namespace lumidrop {

// A sorting name as the database may hold it: the characters its header forbids
// (\ / : , ; * ? " < > |) and control characters become "_". Names that come from a picture
// without being asked (no terminal) go through it too, so no picture can plant an entry.
std::string StorableSortName(std::string name);
// Whether a typed sorting name is taken as it is (nothing in it StorableSortName would change):
// the one rule of the tray's question and the importer's.
inline bool IsStorableSortName(const std::string& name) {
  return StorableSortName(name) == name;
}

// Replaces info.Maker and then info.Camera by their sorting names from the database. A name
// the database does not hold is announced, asked for, appended and added at once to the file
// at dbPath, which keeps everything else it holds; notice tells the user where the file's
// earlier bytes were kept when they could not be carried over.
void ResolveSortingNames(NewNamePrompt& prompt, const std::string& dbPath,
                         const std::string& sourcePath, ExifInfo& info, MakerCameraDb& db,
                         const std::function<void(const std::string&)>& notice = {});

// The resolver a transfer uses: its database, the file it lives in and the user to ask.
class DatabaseSortingNames : public SortingNameResolver {
 public:
  DatabaseSortingNames(MakerCameraDb& db, std::string dbPath, NewNamePrompt& prompt,
                       std::function<void(const std::string&)> notice = {})
      : db_(db), dbPath_(std::move(dbPath)), prompt_(prompt), notice_(std::move(notice)) {}
  void ResolveSortingNames(const std::string& sourcePath, ExifInfo& info) override {
    lumidrop::ResolveSortingNames(prompt_, dbPath_, sourcePath, info, db_, notice_);
  }

 private:
  MakerCameraDb& db_;
  std::string dbPath_;
  NewNamePrompt& prompt_;
  std::function<void(const std::string&)> notice_;
};

}  // namespace lumidrop
