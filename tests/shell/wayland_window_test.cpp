// The command window under a real Wayland compositor (weston, headless): closed, it goes out
// of the way (minimised), and a second start brings it back shown, not minimised, although a
// Wayland client cannot take its window out of the minimised state by itself.
#include <QApplication>
#include <QTest>
#include <QWindow>

#include "dialogs/desktop_ui.h"
#include "settings/memory_settings_store.h"
#include "shell/command_window.h"
#include "shell/tray_app.h"
#include "shell/tray_frame.h"
#include "support/no_media.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

using testing::NoMedia;

class WaylandWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aSecondStartBringsTheWindowBackFromMinimised() {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
      QSKIP("not on Wayland");
    testing::TempDir dir;
    MemorySettingsStore store;
    store.picturesFolder_ = dir.str() + "/Pictures";
    store.exists_ = true;
    store.values_ = {{"ShowSplash", 0}, {"WatchDrive", 0}};
    NoMedia media;
    TrayApp app(store, media);
    QVERIFY(app.Start());
    // weston has no tray: the window stands in for the icon.
    CommandWindow* window = app.Frame().Window();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible() && window->windowHandle()->isExposed());

    window->close();  // only minimises
    QTRY_VERIFY(window->windowState() & Qt::WindowMinimized);
    // Qt's Wayland plugin learns that the compositor no longer shows the window when the frames
    // it asks for stop coming: the window asks to be painted meanwhile, as it does when its
    // state changes.
    QTRY_VERIFY_WITH_TIMEOUT((window->update(), !window->windowHandle()->isExposed()), 3000);

    app.Frame().BringToFront();  // what a second start asks for
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!(window->windowState() & Qt::WindowMinimized));
    QTRY_VERIFY(window->windowHandle()->isExposed());
  }
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  // A runtime folder of the test's own: the single-instance lock's.
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{.ownFolders = true},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::WaylandWindowTest>();
      });
}

#include "wayland_window_test.moc"
