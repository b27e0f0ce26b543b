/*
 * Checks in which sessions PreferredWindowPlatform asks for the xcb platform and in which it gives
 * no answer. Each case takes a GNOME Wayland session that has an X display, changes a few of its
 * variables if need be and hands over a lookup into that map, so the cases need not alter the
 * environment of the test process.
 */
#include "platform/window_platform.h"

#include <gtest/gtest.h>

#include <map>

namespace lumidrop {
namespace {

TEST(WindowPlatformTest, GnomesWaylandSessionGoesThroughXWaylandAndNothingElseDoes) {
  using Env = std::map<std::string, std::string>;
  const Env gnomeWayland = {
      {"XDG_CURRENT_DESKTOP", "GNOME"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}};
  struct Case {
    const char* what;
    Env changes;
    bool x11Plugin;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"GNOME on Wayland with XWayland", {}, true, "xcb"},
      {"Ubuntu's GNOME", {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, true, "xcb"},
      {"told by the session type",
       {{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "wayland"}},
       true,
       "xcb"},
      {"the user's own choice", {{"QT_QPA_PLATFORM", "wayland"}}, true, std::nullopt},
      {"no XWayland", {{"DISPLAY", ""}}, true, std::nullopt},
      {"no X11 plugin", {}, false, std::nullopt},
      {"KDE Plasma draws title bars", {{"XDG_CURRENT_DESKTOP", "KDE"}}, true, std::nullopt},
      {"GNOME on X11", {{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}, true, std::nullopt},
      {"a desktop named like GNOME", {{"XDG_CURRENT_DESKTOP", "GNOMEish"}}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    Env env = gnomeWayland;
    // Changes overwrite or add but cannot remove: the case without XWayland sets DISPLAY to empty
    // text, which the lookup below returns for a missing name too.
    for (const auto& [name, value] : c.changes) env[name] = value;
    const auto get = [&env](const char* name) {
      const auto found = env.find(name);
      return found == env.end() ? std::string() : found->second;
    };
    EXPECT_EQ(PreferredWindowPlatform(get, c.x11Plugin), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace lumidrop
