#pragma once

#include <map>
#include <string>
#include <variant>

#include "settings/settings_store.h"

namespace lumidrop {

// A settings store held in memory, for tests and for runs that must not touch the user's store.
class MemorySettingsStore : public SettingsStore {
 public:
  using Value = std::variant<int, std::string>;

  bool OpenForReading() override { return exists_; }
  bool OpenForWriting() override;
  void ReadNumber(const std::string& name, int& value) override;
  void ReadText(const std::string& name, std::string& value) override;
  void WriteNumber(const std::string& name, int value) override;
  void WriteText(const std::string& name, const std::string& value) override;
  bool Close() override {
    writing_ = false;
    return true;
  }
  bool ReadPicturesFolderValue(std::string& value) override;
  bool ReadEnvironment(const std::string& name, std::string& value) override;

  // Test controls.
  bool exists_ = false;
  bool writable_ = true;
  std::map<std::string, Value> values_;
  int writes_ = 0;
  std::string picturesFolder_ = "/home/user/Pictures";
  bool hasPicturesFolder_ = true;
  std::map<std::string, std::string> environment_;

 private:
  bool writing_ = false;
};

}  // namespace lumidrop
