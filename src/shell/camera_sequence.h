#pragma once

#include <string>

#include "platform/camera_device.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace lumidrop {

class DesktopNotifier;

// The transfer sequence for a camera or phone that libgphoto2 reaches: the camera is opened and
// its files counted (with OnlyDCF only those in a DCIM folder), and once the user has said yes
// they are read into a folder of their own behind a window with a progress bar, walked as a
// card is, and deleted through the camera. A camera that cannot be opened is an error box.
// False when it holds no target file (then nothing else was shown).
bool RunCameraSequence(const AppSettings& app, SettingsStore& store, const std::string& caption,
                       const DetectedCamera& camera, std::optional<ConfirmMode> mode,
                       const std::string& headline, DesktopNotifier* notifier = nullptr);

}  // namespace lumidrop
