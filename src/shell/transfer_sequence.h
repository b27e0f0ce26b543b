#pragma once

#include <string>

#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace lumidrop {

// One source folder the whole way: count, confirmation (mode 0 none, 1 simple, 2 extended),
// transfer behind the progress window, outcome message or deletion, the log window and the
// after-transfer action. Reads the settings, never changes them. False only when the folder
// holds no target file (then nothing was shown).
bool RunTransferSequence(const AppSettings& app, SettingsStore& store, const std::string& caption,
                         const std::string& sourceDir, int mode, const std::string& headline);

}  // namespace lumidrop
