// A termination signal in the middle of a transfer, on the real application object.
#include <signal.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/confirm_dialogs.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "platform/desktop_services.h"
#include "platform/termination_signal.h"
#include "settings/memory_settings_store.h"
#include "shell/tray_app.h"
#include "shell/tray_commands.h"
#include "support/fake_portal.h"
#include "support/modal_answerer.h"
#include "support/no_media.h"
#include "support/notification_server.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

using testing::NoMedia;

// Each case ends the program's event loop for good: ctest runs each in a process of its own.
class TerminationTest : public QObject {
  Q_OBJECT

 public:
  explicit TerminationTest(const testing::PrivateSessionBus& bus) : bus_(bus) {}

 private slots:
  // The signal comes while the run asks for a maker's sorting name: the question is answered,
  // the run cancelled after the file in hand, nothing is deleted, shown or started afterwards,
  // and the event loop ends.
  void sigtermDuringARunCancelsItDeletesNothingAndEnds() {
    testing::TempDir dir;
    QDir::setCurrent(QString::fromStdString(dir.str()));
    const std::string card = dir.str() + "/camera";
    std::filesystem::create_directories(card);
    for (int i = 1; i <= 5; ++i) {
      testing::ExifFields f{true, "Newmaker", "New camera", 1,
                            "2006:01:02 10:00:0" + std::to_string(i)};
      testing::WriteBytes(card + "/IMG_000" + std::to_string(i) + ".JPG",
                          testing::MakeJpeg(32, 32, &f, i));
    }
    MemorySettingsStore store;
    store.picturesFolder_ = dir.str() + "/Pictures";
    store.exists_ = true;
    store.values_ = {{"ShowSplash", 0}, {"WatchDrive", 0}, {"ShowResult", 1},
                     {"Finalize", 1},   {"FileDelete", 2}, {"Exts", std::string("JPG")}};
    NoMedia media;
    TrayApp app(store, media);
    QVERIFY(app.Start());
    QStringList opened;
    DesktopServices::SetObserverForTests(
        [&](const QString& kind, const QString& target, const QStringList&) {
          opened << kind + " " + target;
        });
    WatchTerminationSignals(&app, [&app] { app.BeginTermination(); });
    app.ChooseImportFolder = [&] { return QString::fromStdString(card); };

    bool raised = false;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (auto* confirm = qobject_cast<ExtendedConfirmDialog*>(window)) {
        confirm->findChild<QPushButton*>("startButton")->click();
      } else if (qobject_cast<NewSortingNameDialog*>(window) && !raised) {
        raised = true;
        ::raise(SIGTERM);
      }
    });
    QTimer::singleShot(0, [&app] { app.RunCommand(kCmdImport); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(30000);
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(raised);
    QVERIFY(TerminationRequested());
    int left = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(card)) ++left;
    QCOMPARE(left, 5);                                          // nothing deleted
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join('\n')));  // no after-transfer action
    // Only the maker's notice was shown: no deletion question, no outcome box, no result.
    for (const QString& box : answerer.boxes)
      QVERIFY2(box.startsWith("メーカーの検出|") || box.startsWith("機種の検出|"), qPrintable(box));
    DesktopServices::SetObserverForTests({});
  }

  // The signal comes while the desktop's folder chooser of "import from a folder" is open (the
  // portal keeps it open): the chooser is closed through its request, Qt's own chooser does not
  // open in its place, and the event loop ends.
  void sigtermWithThePortalsFolderChooserOpenEndsIt() {
    if (!bus_.ok())
      QSKIP("dbus-daemon cannot be started");
    testing::FakePortal portal(bus_.Address());
    QVERIFY(portal.ok);
    portal.staysOpen = true;
    QTimer signalOnce;
    connect(&signalOnce, &QTimer::timeout, [&] {
      if (portal.asked == 1 && !TerminationRequested())
        ::raise(SIGTERM);
    });
    signalOnce.start(20);
    bool qtChooser = false;
    testing::ModalAnswerer answerer(
        [&](QWidget* window) { qtChooser = qtChooser || qobject_cast<QFileDialog*>(window); });
    QCOMPARE(RunImportCommandUntilTheEnd(), 0);
    QTRY_VERIFY(portal.closed);
    QVERIFY(!qtChooser);
  }

  // The same with Qt's chooser, where no portal runs.
  void sigtermWithQtsFolderChooserOpenEndsIt() {
    bool shown = false;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (qobject_cast<QFileDialog*>(window) && !shown) {
        shown = true;
        ::raise(SIGTERM);
      }
    });
    QCOMPARE(RunImportCommandUntilTheEnd(), 0);
    QVERIFY(shown);
  }

 private:
  // "import from a folder" with the real folder chooser, on an application that ends on a
  // termination signal; what the event loop ended with (99: it did not end).
  int RunImportCommandUntilTheEnd() {
    testing::TempDir dir;
    MemorySettingsStore store;
    store.picturesFolder_ = dir.str() + "/Pictures";
    store.exists_ = true;
    store.values_ = {{"ShowSplash", 0}, {"WatchDrive", 0}};
    NoMedia media;
    TrayApp app(store, media);
    if (!app.Start())
      return -1;
    WatchTerminationSignals(&app, [&app] { app.BeginTermination(); });
    QTimer::singleShot(0, [&app] { app.RunCommand(kCmdImport); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(30000);
    return QApplication::exec();
  }

  const testing::PrivateSessionBus& bus_;
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv,
      lumidrop::testing::WindowTestSetup{
          .privateBus = true, .ownFolders = true, .quitOnLastWindowClosed = false},
      [](lumidrop::testing::PrivateSessionBus* bus) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::TerminationTest>(*bus);
      });
}

#include "termination_test.moc"
