/*
 * Keeps settings in a map in memory, behind flags that say whether the store exists and is open
 * for writing. Writes are dropped unless it is open, and opening also makes it exist. Reads leave
 * the caller's value untouched when nothing fits, so a default set beforehand survives. The
 * pictures folder and environment lookups ignore these flags.
 */
#include "settings/memory_settings_store.h"

namespace lumidrop {

bool MemorySettingsStore::OpenForWriting() {
  if (!writable_)
    return false;
  exists_ = true;
  writing_ = true;
  return true;
}

void MemorySettingsStore::ReadNumber(const std::string& name, int& value) {
  if (!exists_)
    return;
  auto it = values_.find(name);
  // A value stored as text counts as missing here, since std::get<int> would throw on it.
  if (it != values_.end() && std::holds_alternative<int>(it->second))
    value = std::get<int>(it->second);
}

void MemorySettingsStore::ReadText(const std::string& name, std::string& value) {
  if (!exists_)
    return;
  auto it = values_.find(name);
  if (it != values_.end() && std::holds_alternative<std::string>(it->second))
    value = std::get<std::string>(it->second);
}

void MemorySettingsStore::WriteNumber(const std::string& name, int value) {
  if (!writing_)
    return;
  values_[name] = value;
  ++writes_;
}

void MemorySettingsStore::WriteText(const std::string& name, const std::string& value) {
  if (!writing_)
    return;
  values_[name] = value;
  ++writes_;
}

bool MemorySettingsStore::ReadPicturesFolderValue(std::string& value) {
  if (!hasPicturesFolder_)
    return false;
  value = picturesFolder_;
  return true;
}

bool MemorySettingsStore::ReadEnvironment(const std::string& name, std::string& value) {
  auto it = environment_.find(name);
  if (it == environment_.end())
    return false;
  value = it->second;
  return true;
}

}  // namespace lumidrop
