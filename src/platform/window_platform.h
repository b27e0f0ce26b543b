#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lumidrop {

// The Qt platform Lumidrop's windows ask for in a desktop session, from its environment
// (`get` reads a variable; empty when unset). On GNOME's Wayland session the compositor draws no
// title bars for Wayland clients and Qt 6.4 draws its own plain one, so there the windows go
// through XWayland ("xcb"), where the compositor gives them GNOME's own title bar, when
// XWayland is there (DISPLAY set) and Qt's X11 plugin is installed. Nothing elsewhere, or when
// the user chose a platform (QT_QPA_PLATFORM): Qt's own choice stands.
std::optional<std::string> PreferredWindowPlatform(
    const std::function<std::string(const char*)>& get, bool x11PluginInstalled);

}  // namespace lumidrop
