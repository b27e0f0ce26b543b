// lumidrop: the resident tray program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "dialogs/japanese_ui.h"
#include "platform/qt_settings_store.h"
#include "platform/removable_media.h"
#include "platform/termination_signal.h"
#include "shell/transfer_app.h"

namespace {

bool HasDesktopSession() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDesktopSession()) {
    std::fputs(
        "lumidrop: デスクトップ環境が見つかりません (DISPLAY が設定されていません). "
        "ウインドウなしで取り込むには lumidrop-import を使ってください.\n",
        stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  lumidrop::SetUpJapaneseUi(app);

  lumidrop::QtSettingsStore store;
  lumidrop::LinuxMediaSource media;
  lumidrop::CTransferApp lumidrop(store, media);
  // Watched before the first window: a signal during the splash ends the program cleanly too.
  lumidrop::WatchTerminationSignals(&app, [&lumidrop] { lumidrop.BeginTermination(); });
  if (!lumidrop.InitInstance())
    return 0;  // another instance runs: end silently
  if (lumidrop::TerminationRequested())
    return 0;
  return QApplication::exec();
}
