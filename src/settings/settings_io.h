#pragma once

#include <string>

#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace lumidrop {

// Fills every field from the store; a first start writes the defaults first.
// Returns whether closing the store at the end succeeded.
bool LoadSettings(SettingsStore& store, AppSettings& app);

// The notice that the settings could not be read and the defaults apply, naming the file and
// the copy of its bytes; empty when the store was read as it was.
std::string BrokenSettingsNotice(const SettingsStore& store);

// Writes every field; false when the store cannot be opened for writing or the
// close fails.
bool SaveSettings(SettingsStore& store, const AppSettings& app);

// The user's picture folder into folder; false (folder unchanged) when it is not known.
bool GetMyPicturesFolder(SettingsStore& store, std::string& folder);

// Every non-overlapping occurrence of pattern replaced, compared byte-wise.
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement);

// Empty texts take their defaults, in this order: folder template, file name template,
// save folder (the picture folder), extension list.
void ApplyTextDefaults(SettingsStore& store, std::string& saveDir, std::string& dirFormat,
                       std::string& filenameFormat, std::string& exts);

}  // namespace lumidrop
