#pragma once

#include <QSettings>
#include <memory>

#include "settings/settings_store.h"

namespace lumidrop {

// The settings store of the desktop: QSettings in its native format, organisation "Quillet",
// application "Lumidrop" (~/.config/Quillet/Lumidrop.conf; XDG_CONFIG_HOME moves it).
class QtSettingsStore : public SettingsStore {
 public:
  QtSettingsStore();
  ~QtSettingsStore() override;

  bool OpenForReading() override;
  bool OpenForWriting() override;
  void ReadNumber(const std::string& name, int& value) override;
  void ReadText(const std::string& name, std::string& value) override;
  void WriteNumber(const std::string& name, int value) override;
  void WriteText(const std::string& name, const std::string& value) override;
  bool Close() override;
  bool ReadPicturesFolderValue(std::string& value) override;
  bool ReadEnvironment(const std::string& name, std::string& value) override;

  // Where the store keeps its data.
  static QString FilePath();

  // Where the bytes of a settings file that could not be parsed were kept before the store
  // was written anew; empty when nothing was kept.
  std::string KeptBrokenCopy() const override { return keptBrokenCopy_; }
  std::string Location() const override { return FilePath().toStdString(); }

 private:
  // Copies a file that cannot be parsed beside it, so that writing the defaults loses nothing.
  void KeepBrokenFile(const QString& path);

  std::string keptBrokenCopy_;
  std::unique_ptr<QSettings> settings_;
  bool writing_ = false;
};

}  // namespace lumidrop
