#pragma once

#include <string>

namespace lumidrop {

// The per-user key-value store that holds the settings. One store, one key; values are
// numbers or texts, and a missing value stays distinguishable from a present one.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Opens the key for reading; false when the store does not exist yet.
  virtual bool OpenForReading() = 0;
  // Creates or opens the key for writing; false when it cannot be written (nothing is written).
  virtual bool OpenForWriting() = 0;
  // Reads a number into value; value is left unchanged when missing or not a number.
  virtual void ReadNumber(const std::string& name, int& value) = 0;
  // Reads a text into value; value is left unchanged when missing or not a text.
  virtual void ReadText(const std::string& name, std::string& value) = 0;
  virtual void WriteNumber(const std::string& name, int value) = 0;
  virtual void WriteText(const std::string& name, const std::string& value) = 0;
  // Closes the key opened last; false when pending writes could not be stored.
  virtual bool Close() = 0;

  // The user's picture folder as the desktop records it; false when it is not known.
  virtual bool ReadPicturesFolderValue(std::string& value) = 0;
  // An environment variable; false when it is unset.
  virtual bool ReadEnvironment(const std::string& name, std::string& value) = 0;

  // Where the store lives, for messages; empty when it has no place a user could open.
  virtual std::string Location() const { return {}; }
  // Where the bytes of a stored file that could not be read were kept before the store was
  // written anew with the defaults; empty when nothing was kept.
  virtual std::string KeptBrokenCopy() const { return {}; }
};

}  // namespace lumidrop
