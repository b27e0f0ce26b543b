/*
 * Moves the settings between an AppSettings and a store, one field at a time. The fields are
 * listed in settings_table.def, which is included three times with LUMIDROP_NUMBER and
 * LUMIDROP_TEXT defined anew to set defaults, read or write, so the passes cover the same fields
 * under the same keys. Loading from a store that does not exist sets the defaults, saves them and
 * then reads them back through the ordinary path. The picture folder lookup serves both the first
 * start and the later filling of empty texts.
 */
#include "settings/settings_io.h"
#include "base/text_translation.h"

namespace lumidrop {
namespace {

void SetFirstStartDefaults(SettingsStore& store, AppSettings& app) {
#define LUMIDROP_NUMBER(name, firstStart, missing) app.name = firstStart;
#define LUMIDROP_TEXT(name, firstStart) app.name = firstStart;
#include "settings/settings_table.def"
#undef LUMIDROP_NUMBER
#undef LUMIDROP_TEXT
  // Runs after the table pass, so a known picture folder wins; an unknown one leaves SaveDir as it
  // was.
  GetMyPicturesFolder(store, app.SaveDir);
}

int ReadNumberOr(SettingsStore& store, const char* name, int fallback) {
  // Seeded with the fallback because the store leaves value unchanged when the number is missing.
  int value = fallback;
  store.ReadNumber(name, value);
  return value;
}

std::string ReadTextOrEmpty(SettingsStore& store, const char* name) {
  // A missing text and one stored empty both come back empty.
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
// The field name itself is the key (#name), so renaming a field in the table orphans its stored
// value. The missing default applies to one absent number, firstStart to an absent store.
#define LUMIDROP_NUMBER(name, firstStart, missing) app.name = ReadNumberOr(store, #name, missing);
#define LUMIDROP_TEXT(name, firstStart) app.name = ReadTextOrEmpty(store, #name);
#include "settings/settings_table.def"
#undef LUMIDROP_NUMBER
#undef LUMIDROP_TEXT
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
#define LUMIDROP_NUMBER(name, firstStart, missing) store.WriteNumber(#name, app.name);
#define LUMIDROP_TEXT(name, firstStart) store.WriteText(#name, app.name);
#include "settings/settings_table.def"
#undef LUMIDROP_NUMBER
#undef LUMIDROP_TEXT
  // The write calls return nothing, so a failed write can only show here.
  return store.Close();
}

bool GetMyPicturesFolder(SettingsStore& store, std::string& folder) {
  std::string value;
  if (!store.ReadPicturesFolderValue(value))
    return false;
  const std::string pattern = "%USERPROFILE%";
  // With the variable set to "/home/user", "%USERPROFILE%/Pictures" becomes "/home/user/Pictures".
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
  // An empty pattern would match without moving pos, and the loop would never end.
  if (pattern.empty())
    return text;
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    // Inserted text is not searched again: "aaa" with "aa" replaced by "b" gives "ba".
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
    // The result can be ignored: on failure pictures, and so saveDir, stays empty.
    GetMyPicturesFolder(store, pictures);
    saveDir = pictures;
  }
  if (exts.empty())
    exts = kDefaultExts;
}

}  // namespace lumidrop
