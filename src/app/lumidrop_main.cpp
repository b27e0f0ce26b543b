// lumidrop: the resident tray program.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/text_translation.h"
#include "dialogs/desktop_ui.h"
#include "platform/database_location.h"
#include "platform/qt_settings_store.h"
#include "platform/removable_media.h"
#include "platform/termination_signal.h"
#include "platform/window_platform.h"
#include "settings/shell_state.h"
#include "shell/tray_app.h"
#include "shell/tray_frame.h"

namespace {

bool HasDesktopSession() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// Qt ends the process with a core dump when the display cannot be reached; say so in one line
// and end with status 1 instead. While the application object is being made, Qt's own
// messages are held back (they would only repeat the failure in Qt's words) and passed on
// once it stands; every other message goes where Qt would send it.
QtMessageHandler g_qtHandler = nullptr;
bool g_holdingBack = true;
std::vector<std::pair<QtMsgType, QString>> g_heldBack;

// Whether Qt's platform plugin of that file name pattern is installed (Debian's qt6-wayland
// brings libqwayland*.so; libqxcb.so comes with Qt itself).
bool HasPlatformPlugin(const QString& pattern) {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
  return !platforms.entryList({pattern}, QDir::Files).isEmpty();
}

bool HasWaylandPlugin() {
  return HasPlatformPlugin(QStringLiteral("libqwayland*.so"));
}

// The display Qt was to use: the Wayland one where the session is Wayland's.
QString DisplayName() {
  const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
  const QString x11 = qEnvironmentVariable("DISPLAY");
  return x11.isEmpty() && !wayland.isEmpty() ? wayland : x11;
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && (message.contains(QLatin1String("could not connect to display")) ||
                             message.contains(QLatin1String("platform plugin")))) {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !HasWaylandPlugin()) {
      std::fprintf(stderr, "lumidrop: %s\n",
                   lumidrop::UiText("Startup",
                                    "Wayland 用の Qt プラグインがありません. "
                                    "qt6-wayland パッケージをインストールしてください "
                                    "(sudo apt-get install qt6-wayland).")
                       .c_str());
    } else {
      std::fprintf(
          stderr, "lumidrop: %s\n",
          lumidrop::FillText(lumidrop::UiText("Startup",
                                              "ディスプレイ %1 に接続できません. "
                                              "ウインドウなしで取り込むには lumidrop-import "
                                              "を使ってください."),
                             {DisplayName().toStdString()})
              .c_str());
    }
    std::fflush(stderr);
    ::_exit(1);
  }
  if (g_holdingBack && type != QtFatalMsg) {
    g_heldBack.emplace_back(type, message);
    return;
  }
  if (g_qtHandler)
    g_qtHandler(type, context, message);
}

void PassOnHeldBackMessages() {
  g_holdingBack = false;
  for (const auto& [type, message] : g_heldBack) OnQtMessage(type, QMessageLogContext(), message);
  g_heldBack.clear();
}

bool StartedAtLogin(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--autostart") == 0)
      return true;
  return false;
}

// The folder to choose files from: `--choose FOLDER`, `--choose=FOLDER`, or a folder named
// alone (a file manager's "Open with"); absolute, for a running instance in another folder.
QString ChooseFolderArgument(int argc, char** argv) {
  QString folder;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--choose") && i + 1 < argc)
      folder = QString::fromLocal8Bit(argv[++i]);
    else if (arg.startsWith(QLatin1String("--choose=")))
      folder = arg.mid(9);
    else if (!arg.startsWith(QLatin1Char('-')))
      folder = arg;
  }
  return folder.isEmpty() ? folder : QFileInfo(folder).absoluteFilePath();
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything that a test or a logout could signal: nothing ends the program uncleanly.
  lumidrop::InstallTerminationSignals();
  lumidrop::InstallUiLanguage();  // for the lines said before the windows' set-up
  if (!HasDesktopSession()) {
    std::fprintf(stderr, "lumidrop: %s\n",
                 lumidrop::UiText("Startup",
                                  "デスクトップ環境が見つかりません (DISPLAY が"
                                  "設定されていません). ウインドウなしで取り込むには "
                                  "lumidrop-import を使ってください.")
                     .c_str());
    return 1;
  }
  const auto environment = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  if (const auto platform = lumidrop::PreferredWindowPlatform(
          environment, HasPlatformPlugin(QStringLiteral("libqxcb.so"))))
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
  g_qtHandler = qInstallMessageHandler(OnQtMessage);
  QApplication app(argc, argv);
  PassOnHeldBackMessages();
  QApplication::setQuitOnLastWindowClosed(false);
  lumidrop::SetUpDesktopUi(app);

  lumidrop::SetMakerCameraDbPath(lumidrop::UserMakerCameraDbPath());
  lumidrop::QtSettingsStore store;
  lumidrop::LinuxMediaSource media;
  lumidrop::TrayApp lumidrop(store, media);
  lumidrop.Frame().SetStartMinimised(StartedAtLogin(argc, argv));
  const QString chooseFolder = ChooseFolderArgument(argc, argv);
  lumidrop.Frame().Lock().SetChooseFolder(chooseFolder);
  // Watched before the first window: a signal during the splash ends the program cleanly too.
  lumidrop::WatchTerminationSignals(&app, [&lumidrop] { lumidrop.BeginTermination(); });
  if (!lumidrop.Start()) {
    if (lumidrop.Frame().LockOutcome() == lumidrop::SingleInstanceLock::Outcome::kNoSafeFolder) {
      std::fprintf(
          stderr, "lumidrop: %s\n",
          lumidrop::FillText(lumidrop::UiText("Startup",
                                              "このユーザー専用の実行用フォルダを用意できません "
                                              "(XDG_RUNTIME_DIR または %1/lumidrop-runtime)."),
                             {QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                  .toStdString()})
              .c_str());
      return 1;
    }
    return 0;  // another instance runs and was asked to come to the front
  }
  if (lumidrop::TerminationRequested())
    return 0;
  if (!chooseFolder.isEmpty())
    emit lumidrop.Frame().Lock().chooseRequested(chooseFolder);
  return QApplication::exec();
}
