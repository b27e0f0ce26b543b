#include "dialogs/portal_folder_chooser.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>
#include <QTimer>

#include "support/fake_portal.h"
#include "support/notification_server.h"
#include "support/window_test_main.h"

namespace lumidrop {

using testing::FakePortal;

class PortalFolderChooserTest : public QObject {
  Q_OBJECT

 public:
  explicit PortalFolderChooserTest(const testing::PrivateSessionBus& bus) : bus_(bus) {}

 private slots:
  void initTestCase() {
    if (!bus_.ok())
      QSKIP("dbus-daemon cannot be started");
  }

  // Without a portal the caller shows Qt's dialog.
  void withoutAPortalQtsDialogIsShown() {
    QVERIFY(!ChooseFolderThroughPortal(nullptr, "保存フォルダの選択", "/tmp"));
  }

  // The portal is asked for a folder (not a file), starting in the current one, with the
  // window's title; the chosen folder comes back as a path, a cancel as nothing chosen.
  void thePortalChoosesAFolderOrIsCancelled() {
    FakePortal portal(bus_.Address());
    QVERIFY(portal.ok);
    portal.chosenUri = "file:///media/disk/%E5%86%99%E7%9C%9F";
    const auto chosen = ChooseFolderThroughPortal(nullptr, "保存フォルダの選択", "/home/ken/写真");
    QCOMPARE(chosen, std::optional<QString>("/media/disk/写真"));
    QCOMPARE(portal.title, QString("保存フォルダの選択"));
    QCOMPARE(portal.options.value("directory").toBool(), true);
    QCOMPARE(portal.options.value("current_folder").toByteArray(),
             QByteArray("/home/ken/写真", sizeof("/home/ken/写真")));
    // Cancel (1) and Escape or the close box ("ended some other way", 2) both close it.
    for (const uint answer : {1u, 2u}) {
      portal.answer = answer;
      QCOMPARE(ChooseFolderThroughPortal(nullptr, "保存フォルダの選択", {}),
               std::optional<QString>(QString()));
      QVERIFY(!portal.options.contains("current_folder"));
    }
  }

  // A portal that goes away without an answer leaves the choice to Qt's dialog.
  void aPortalThatLeavesGivesWayToQtsDialog() {
    FakePortal portal(bus_.Address());
    QVERIFY(portal.ok);
    portal.leaves = true;
    QVERIFY(!ChooseFolderThroughPortal(nullptr, "保存フォルダの選択", {}));
  }

 private:
  const testing::PrivateSessionBus& bus_;
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{.privateBus = true},
      [](lumidrop::testing::PrivateSessionBus* bus) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::PortalFolderChooserTest>(*bus);
      });
}

#include "portal_folder_chooser_test.moc"
