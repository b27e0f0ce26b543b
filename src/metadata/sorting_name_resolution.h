#pragma once

#include <string>

#include "metadata/maker_camera_db.h"
#include "metadata/new_name_prompt.h"
#include "metadata/sorting_names.h"

namespace lumidrop {

// Replaces info.Maker and then info.Camera by their sorting names from the database. A name
// the database does not hold is announced, asked for, appended and saved at once to dbPath.
void ResolveSortingNames(NewNamePrompt& prompt, const std::string& dbPath,
                         const std::string& sourcePath, ExifInfo& info, MakerCameraDb& db);

// The resolver a transfer uses: its database, the file it lives in and the user to ask.
class DatabaseSortingNames : public SortingNameResolver {
 public:
  DatabaseSortingNames(MakerCameraDb& db, std::string dbPath, NewNamePrompt& prompt)
      : db_(db), dbPath_(std::move(dbPath)), prompt_(prompt) {}
  void ResolveSortingNames(const std::string& sourcePath, ExifInfo& info) override {
    lumidrop::ResolveSortingNames(prompt_, dbPath_, sourcePath, info, db_);
  }

 private:
  MakerCameraDb& db_;
  std::string dbPath_;
  NewNamePrompt& prompt_;
};

}  // namespace lumidrop
