/*
 * Runs a window test from its setup to its exit code. The bus and the environment variables come
 * before QApplication, so that the application starts with them; the test object is made last,
 * once the interface is set up.
 */
#include "support/window_test_main.h"

#include <QApplication>
#include <QtTest>
#include <cstdlib>

#include "dialogs/desktop_ui.h"
#include "support/notification_server.h"
#include "support/test_pictures.h"

namespace lumidrop::testing {

int RunWindowTest(int argc, char** argv, const WindowTestSetup& setup,
                  const std::function<std::unique_ptr<QObject>(PrivateSessionBus* bus)>& make) {
  std::optional<PrivateSessionBus> bus;
  if (setup.privateBus)
    bus.emplace();
  std::optional<TempDir> folders;
  if (setup.ownFolders) {
    folders.emplace();
    ::setenv("XDG_RUNTIME_DIR", folders->str().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folders->path() / "data").c_str(), 1);
    // The tiles of the chooser, the desktop's thumbnails of the copies.
    ::setenv("XDG_CACHE_HOME", (folders->path() / "cache").c_str(), 1);
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(setup.quitOnLastWindowClosed);
  if (setup.language)
    SetUpDesktopUi(app, *setup.language);
  else
    SetUpDesktopUi(app);
  // Declared last, so the test object is destroyed before the application, the folders and the
  // bus.
  const std::unique_ptr<QObject> test = make(bus ? &*bus : nullptr);
  return QTest::qExec(test.get(), argc, argv);
}

}  // namespace lumidrop::testing
