#include "settings/settings_io.h"
#include "base/text_translation.h"

namespace lumidrop {
namespace {

void SetFirstStartDefaults(SettingsStore& store, AppSettings& app) {
  app.ChangeFilename = 1;
  app.DirTransfer = 1;
  app.WatchDrive = 1;
  app.OnlyDCF = 1;
  app.ShowSplash = 1;
  app.ShowResult = 1;
  app.AutoRotate = 1;
  app.ShowConfirm = 1;
  std::string pictures;
  GetMyPicturesFolder(store, pictures);
  app.SaveDir = pictures;
  app.DirFormat = kDefaultDirFormat;
  app.FilenameFormat = kDefaultFilenameFormat;
  app.OverWrite = 2;
  app.Figure = 2;
  app.FileDelete = 1;
  app.Finalize = 0;
  app.MinFileSize = 50;
  app.ExeFileName.clear();
  app.Exts = kDefaultExts;
}

int ReadNumberOr(SettingsStore& store, const char* name, int fallback) {
  int value = fallback;
  store.ReadNumber(name, value);
  return value;
}

std::string ReadTextOrEmpty(SettingsStore& store, const char* name) {
  std::string value;
  store.ReadText(name, value);
  return value;
}

}  // namespace

bool LoadSettings(SettingsStore& store, AppSettings& app) {
  if (!store.OpenForReading()) {
    SetFirstStartDefaults(store, app);
    SaveSettings(store, app);
    store.OpenForReading();  // a store that could not be written stays missing
  }
  app.ChangeFilename = ReadNumberOr(store, "ChangeFilename", 0);
  app.DirTransfer = ReadNumberOr(store, "DirTransfer", 0);
  app.WatchDrive = ReadNumberOr(store, "WatchDrive", 0);
  app.OnlyDCF = ReadNumberOr(store, "OnlyDCF", 0);
  app.ShowSplash = ReadNumberOr(store, "ShowSplash", 0);
  app.ShowConfirm = ReadNumberOr(store, "ShowConfirm", 0);
  app.ShowResult = ReadNumberOr(store, "ShowResult", 0);
  app.AutoRotate = ReadNumberOr(store, "AutoRotate", 0);
  app.OverWrite = ReadNumberOr(store, "OverWrite", 2);
  app.FileDelete = ReadNumberOr(store, "FileDelete", 0);
  app.Figure = ReadNumberOr(store, "Figure", 2);
  app.Finalize = ReadNumberOr(store, "Finalize", 0);
  app.MinFileSize = ReadNumberOr(store, "MinFileSize", 0);
  app.NewOnly = ReadNumberOr(store, "NewOnly", 0);
  app.SaveDir = ReadTextOrEmpty(store, "SaveDir");
  app.BackupDir = ReadTextOrEmpty(store, "BackupDir");
  app.DirFormat = ReadTextOrEmpty(store, "DirFormat");
  app.FilenameFormat = ReadTextOrEmpty(store, "FilenameFormat");
  app.ExeFileName = ReadTextOrEmpty(store, "ExeFileName");
  app.Exts = ReadTextOrEmpty(store, "Exts");
  if (app.Exts.empty())
    app.Exts = kDefaultExts;
  return store.Close();
}

std::string BrokenSettingsNotice(const SettingsStore& store) {
  const std::string kept = store.KeptBrokenCopy();
  if (kept.empty())
    return {};
  return FillText(UiText("Settings",
                         "設定ファイル %1 を読み取れないため、既定の設定で動作します.\n"
                         "元の内容は %2 に残してあります."),
                  {store.Location(), kept});
}

bool SaveSettings(SettingsStore& store, const AppSettings& app) {
  if (!store.OpenForWriting())
    return false;
  store.WriteNumber("ChangeFilename", app.ChangeFilename);
  store.WriteNumber("DirTransfer", app.DirTransfer);
  store.WriteNumber("WatchDrive", app.WatchDrive);
  store.WriteNumber("OnlyDCF", app.OnlyDCF);
  store.WriteNumber("ShowSplash", app.ShowSplash);
  store.WriteNumber("ShowConfirm", app.ShowConfirm);
  store.WriteNumber("ShowResult", app.ShowResult);
  store.WriteNumber("AutoRotate", app.AutoRotate);
  store.WriteNumber("OverWrite", app.OverWrite);
  store.WriteNumber("FileDelete", app.FileDelete);
  store.WriteNumber("Figure", app.Figure);
  store.WriteNumber("Finalize", app.Finalize);
  store.WriteNumber("MinFileSize", app.MinFileSize);
  store.WriteNumber("NewOnly", app.NewOnly);
  store.WriteText("SaveDir", app.SaveDir);
  store.WriteText("BackupDir", app.BackupDir);
  store.WriteText("DirFormat", app.DirFormat);
  store.WriteText("FilenameFormat", app.FilenameFormat);
  store.WriteText("ExeFileName", app.ExeFileName);
  store.WriteText("Exts", app.Exts);
  return store.Close();
}

bool GetMyPicturesFolder(SettingsStore& store, std::string& folder) {
  std::string value;
  if (!store.ReadPicturesFolderValue(value))
    return false;
  const std::string pattern = "%USERPROFILE%";
  if (value.find(pattern) != std::string::npos) {
    std::string profile;
    // Without the variable the recorded folder cannot be resolved: treat as not found.
    if (!store.ReadEnvironment("USERPROFILE", profile))
      return false;
    value = ReplaceAll(value, pattern, profile);
  }
  folder = value;
  return true;
}

std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement) {
  if (pattern.empty())
    return text;
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, pattern.size(), pattern) == 0) {
      result += replacement;
      pos += pattern.size();
    } else {
      result += text[pos++];
    }
  }
  return result;
}

void ApplyTextDefaults(SettingsStore& store, std::string& saveDir, std::string& dirFormat,
                       std::string& filenameFormat, std::string& exts) {
  if (dirFormat.empty())
    dirFormat = kDefaultDirFormat;
  if (filenameFormat.empty())
    filenameFormat = kDefaultFilenameFormat;
  if (saveDir.empty()) {
    std::string pictures;
    GetMyPicturesFolder(store, pictures);
    saveDir = pictures;
  }
  if (exts.empty())
    exts = kDefaultExts;
}

}  // namespace lumidrop
