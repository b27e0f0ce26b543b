#include "platform/desktop_notifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "support/notification_server.h"

namespace lumidrop {

class DesktopNotifierTest : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotifierTest(const testing::PrivateSessionBus& bus) : bus_(bus) {}

 private slots:
  void initTestCase() {
    if (!bus_.ok())
      QSKIP("dbus-daemon cannot be started");
  }

  // What the service is sent names Lumidrop and its desktop entry, is of normal urgency (a
  // desktop's do-not-disturb holds it back), and a click on the button, or on the notification
  // itself, runs the action.
  void notifiesWithLumidropsEntryAndRunsTheClickedAction() {
    testing::NotificationServer server(bus_.Address());
    QVERIFY(server.ok());
    DesktopNotifier notifier;
    int opened = 0;
    notifier.Notify("画像の転送が終わりました.", "2 中 2 のファイルを転送しました.",
                    "transfer.complete", {{"フォルダを開く", [&] { ++opened; }}},
                    DesktopNotifier::Stay::kUntilSeen);
    QTRY_COMPARE(server.shown.size(), size_t(1));
    const auto& shown = server.shown[0];
    QCOMPARE(shown.appName, QString("Lumidrop"));
    QCOMPARE(shown.appIcon, QString("lumidrop"));
    QCOMPARE(shown.summary, QString("画像の転送が終わりました."));
    QCOMPARE(shown.body, QString("2 中 2 のファイルを転送しました."));
    // A click on the notification is offered ("default"): it does what the button does.
    QCOMPARE(shown.actions, (QStringList{"default", "フォルダを開く", "0", "フォルダを開く"}));
    // It stays until the user has seen it.
    QCOMPARE(shown.hints.value("resident").toBool(), true);
    QCOMPARE(shown.timeout, 0);
    QCOMPARE(shown.hints.value("desktop-entry").toString(), QString("lumidrop"));
    QCOMPARE(shown.hints.value("category").toString(), QString("transfer.complete"));
    QCOMPARE(shown.hints.value("urgency").toInt(), 1);
    QTest::qWait(50);  // the id of the notification comes back
    server.Click(shown.id, "0");
    QTRY_COMPARE(opened, 1);
    server.Click(shown.id, "default");
    QTRY_COMPARE(opened, 2);
    server.Click(shown.id + 7, "0");  // another program's notification
    QTest::qWait(100);
    QCOMPARE(opened, 2);
  }

  // Without a service nothing is shown, nothing waits and nothing fails.
  void withoutAServiceNothingWaits() {
    DesktopNotifier notifier;
    QElapsedTimer clock;
    clock.start();
    notifier.Notify("画像の転送が終わりました.", "", "transfer.complete");
    QVERIFY(clock.elapsed() < 1000);
    QTest::qWait(200);
  }

 private:
  const testing::PrivateSessionBus& bus_;
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  lumidrop::testing::PrivateSessionBus bus;  // before the application: its session bus
  QCoreApplication app(argc, argv);
  lumidrop::DesktopNotifierTest test(bus);
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_notifier_test.moc"
