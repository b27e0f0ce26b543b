/*
 * Picks "xcb" from environment variables read through the given function, and returns nothing as
 * soon as one condition fails. A platform that is already set is checked first, so it overrides
 * the rest.
 */
#include "platform/window_platform.h"

#include <sstream>

namespace lumidrop {
namespace {

// Whether XDG_CURRENT_DESKTOP (a colon-separated list, "ubuntu:GNOME" on Ubuntu) names GNOME.
bool IsGnome(const std::string& desktops) {
  // Whole names are compared: "ubuntu:GNOME" matches on its second part, "X-GNOME" does not.
  std::istringstream list(desktops);
  for (std::string name; std::getline(list, name, ':');)
    if (name == "GNOME" || name == "GNOME-Classic" || name == "GNOME-Flashback")
      return true;
  return false;
}

}  // namespace

std::optional<std::string> PreferredWindowPlatform(
    const std::function<std::string(const char*)>& get, bool x11PluginInstalled) {
  if (!get("QT_QPA_PLATFORM").empty())
    return std::nullopt;
  const bool wayland = !get("WAYLAND_DISPLAY").empty() || get("XDG_SESSION_TYPE") == "wayland";
  if (!wayland || get("DISPLAY").empty() || !x11PluginInstalled ||
      !IsGnome(get("XDG_CURRENT_DESKTOP")))
    return std::nullopt;
  return "xcb";
}

}  // namespace lumidrop
