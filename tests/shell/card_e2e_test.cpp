// A card goes the whole way through the real program: a real filesystem mounted as a card,
// found by the real drive watcher, confirmed, transferred, deleted and logged.
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <fstream>
#include <sstream>

#include "dialogs/confirm_dialogs.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/transfer_result_dialog.h"
#include "platform/desktop_services.h"
#include "platform/desktop_thumbnails.h"
#include "platform/removable_media.h"
#include "settings/memory_settings_store.h"
#include "shell/tray_app.h"
#include "support/modal_answerer.h"
#include "support/notification_server.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace fs = std::filesystem;

class CardE2eTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::TempDir> dir_;
  fs::path Mount() const { return dir_->path() / "EOS_DIGITAL"; }
  fs::path Sys() const { return dir_->path() / "sys"; }

  // Mounts a fresh filesystem as the card and makes sysfs call its device removable.
  void InsertCard(int pictures) {
    fs::create_directories(Mount());
    QCOMPARE(::mount("tmpfs", Mount().c_str(), "tmpfs", 0, "size=16m"), 0);
    // The device number exists once the filesystem is mounted, so the table is read after the
    // mount. It goes through the program's own parser, which yields the number in the form the
    // program itself sees.
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::stringstream text;
    text << mountinfo.rdbuf();
    for (const MountedVolume& volume : LinuxMediaSource::ParseMountInfo(text.str())) {
      if (volume.mountPoint != Mount().string())
        continue;
      fs::create_directories(Sys() / "dev/block" / volume.deviceNumber);
      testing::WriteText(Sys() / "dev/block" / volume.deviceNumber / "removable", "1\n");
    }
    fs::create_directories(Mount() / "DCIM/100CANON");
    // The number fills a single digit of the time and of the file name, so pictures has to stay
    // between 1 and 9; 10 would give the seconds "010". Distinct seconds also keep the renamed
    // copies apart.
    for (int i = 1; i <= pictures; ++i) {
      testing::ExifFields f{true, "Canon", "IXY", 1, "2006:01:02 03:04:0" + std::to_string(i)};
      testing::WriteBytes(Mount() / ("DCIM/100CANON/IMG_000" + std::to_string(i) + ".JPG"),
                          testing::MakeJpeg(64, 48, &f, i));
    }
    // THM is not in the Exts setting (JPG,MOV), so this file is neither counted nor transferred
    // and has to survive the deletion.
    testing::WriteText(Mount() / "DCIM/100CANON/IMG_0001.THM", "camera index");
  }
  // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open; a plain
  // unmount would fail as busy.
  void RemoveCard() { QCOMPARE(::umount2(Mount().c_str(), MNT_DETACH), 0); }

 private slots:
  void initTestCase() {
    if (::geteuid() != 0)
      QSKIP("mounting a card needs root");
  }

  void cardIsOfferedTransferredDeletedAndOfferedAgainOnlyAfterReinsertion() {
    dir_ = std::make_unique<testing::TempDir>();
    QDir::setCurrent(QString::fromStdString(dir_->str()));
    testing::WriteText(dir_->path() / "MakerAndCameraDB.txt",
                       "Makers\r\n\"Canon\",\t\"Canon\"\r\nCameras\r\n\"IXY\",\t\"IXY\"\r\n");
    MemorySettingsStore store;
    store.exists_ = true;
    store.values_ = {{"ShowSplash", 0},
                     {"WatchDrive", 1},
                     {"OnlyDCF", 1},
                     {"ShowConfirm", 1},
                     {"ShowResult", 1},
                     {"FileDelete", 1},
                     {"DirTransfer", 1},
                     {"ChangeFilename", 1},
                     {"SaveDir", dir_->str() + "/save"},
                     {"Exts", std::string("JPG,MOV")}};
    // Mounts come from the real kernel table, while the removable flag comes from the test's own
    // sysfs folder. The label folder is never created, so the card has no label.
    LinuxMediaSource media("/proc/self/mountinfo", Sys().string(),
                           (dir_->path() / "no-labels").string());
    // Declared before app, so it is destroyed after it and still there while the program shuts
    // down.
    testing::NotificationServer notifications(
        QString::fromUtf8(std::getenv("DBUS_SESSION_BUS_ADDRESS")));
    QVERIFY(notifications.ok());
    TrayApp app(store, media);
    QVERIFY(app.Start());

    QStringList confirmations;
    QString log;
    bool answerNext = true;
    // Texts are copied out before the window is closed. The confirmation is answered according to
    // answerNext, the result window is accepted, and the message boxes are recorded in
    // answerer.boxes.
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (auto* confirm = qobject_cast<SimpleConfirmDialog*>(window)) {
        confirmations << confirm->findChild<QLabel*>("headline")->text() + " / " +
                             confirm->findChild<QLabel*>("countLine")->text();
        if (answerNext) {
          confirm->done(ConfirmDialogBase::kStart);
        } else {
          confirm->reject();
        }
      } else if (auto* result = qobject_cast<TransferResultDialog*>(window)) {
        log = result->findChild<QPlainTextEdit*>("logField")->toPlainText();
        result->accept();
      }
    });

    InsertCard(2);
    // log is filled by the last window of the run, so waiting for it covers the confirmation, the
    // transfer and the deletion together.
    QTRY_VERIFY_WITH_TIMEOUT(!log.isEmpty(), 20000);
    // An unlabelled card is named after its mount folder, not its whole path.
    const QString headline =
        QString("EOS_DIGITALドライブにデジタルカメラ（リムーバブルディスク）を検出しました.");
    QCOMPARE(confirmations, QStringList{headline + " / 転送対象のファイルが 2 あります."});
    QCOMPARE(
        answerer.boxes,
        QStringList{"画像ファイルの削除|転送元の画像ファイルを削除します. \nよろしいですか？"});
    // The EXIF time 2006:01:02 03:04:01 gives the folders 2006年, 2006年01月 and 2006-01-02 and the
    // file name 2006-01-02_03-04-01; the extension stays as it was on the card.
    const fs::path day = dir_->path() / "save/2006年/2006年01月/2006-01-02";
    QVERIFY(fs::exists(day / "2006-01-02_03-04-01.JPG"));
    QVERIFY(fs::exists(day / "2006-01-02_03-04-02.JPG"));
    // The desktop's thumbnail of each copy, for file managers.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(LargeThumbnailPath(QString::fromStdString(
                                 (day / "2006-01-02_03-04-01.JPG").string()))),
                             10000);
    QVERIFY(!fs::exists(Mount() / "DCIM/100CANON/IMG_0001.JPG"));
    QVERIFY(!fs::exists(Mount() / "DCIM/100CANON/IMG_0002.JPG"));
    QVERIFY(fs::exists(Mount() / "DCIM/100CANON/IMG_0001.THM"));
    QVERIFY(log.startsWith("画像ファイルの転送を開始します.\n2 の転送対象ファイルがあります.\n"));
    QVERIFY(log.contains(
        "2 中 2 のファイルを転送しました.\n2 中 0 のファイルの転送をスキップしました.\n"
        "ファイルの削除  "));
    QVERIFY(log.endsWith("ファイルを削除しました."));
    QVERIFY2(!log.contains("//"), qPrintable(log));  // single separators in every logged path
    // The desktop is told of the end of the transfer and of the deletion (the card was shown
    // in the confirmation window already).
    QTRY_COMPARE(notifications.shown.size(), size_t(2));
    QCOMPARE(notifications.shown[0].summary, QString("画像の転送が終わりました."));
    QCOMPARE(notifications.shown[0].body,
             QString("2 中 2 のファイルを転送しました. 0 のファイルの転送をスキップしました."));
    // Actions come as key and label in turn, so these four strings are two actions: "default" is a
    // click on the notification itself, "0" is its button.
    QCOMPARE(notifications.shown[0].actions,
             (QStringList{"default", "フォルダを開く", "0", "フォルダを開く"}));
    // A click on it opens the folder the run filled, as its button does.
    QStringList opened;
    // The observer is set through a static function and refers to the local list, so it is taken
    // off again once the click has been seen.
    DesktopServices::SetObserverForTests(
        [&opened](const QString& kind, const QString& target, const QStringList&) {
          opened << kind + " " + target;
        });
    notifications.Click(notifications.shown[0].id, "default");
    QTRY_COMPARE(opened.size(), 1);
    DesktopServices::SetObserverForTests({});
    QVERIFY2(opened[0].startsWith("path " + QString::fromStdString(dir_->str()) +
                                  "/save/2006年/2006年01月/2006-01-02"),
             qPrintable(opened[0]));
    QCOMPARE(notifications.shown[1].summary, QString("転送元のファイルを削除しました."));
    QCOMPARE(notifications.shown[1].body, QString("2 個のファイルを削除しました."));

    // The card stays in: never offered again. Taken out and put back: offered exactly once.
    QTest::qWait(4500);
    QCOMPARE(confirmations.size(), 1);
    RemoveCard();
    // Gives the watcher time to poll while the card is out; otherwise a card back at the same
    // mount point could look as if it had never left.
    QTest::qWait(2500);
    // This offer is refused, so the second insertion has to add one confirmation and no transfer,
    // and a refused card must not be offered again while it stays in.
    answerNext = false;
    InsertCard(1);
    QTRY_COMPARE_WITH_TIMEOUT(confirmations.size(), 2, 6000);
    QTest::qWait(4500);
    QCOMPARE(confirmations.size(), 2);
    QCOMPARE(confirmations.last(), headline + " / 転送対象のファイルが 1 あります.");
    QCOMPARE(notifications.shown.size(), size_t(2));  // nothing was transferred
    RemoveCard();

    // Without the confirmation window the desktop is told of the card itself.
    app.Settings.ShowConfirm = 0;
    // Without this the wait below would end at once on the text of the first run.
    log.clear();
    QTest::qWait(2500);
    InsertCard(1);
    QTRY_VERIFY_WITH_TIMEOUT(!log.isEmpty(), 20000);
    QCOMPARE(confirmations.size(), 2);
    // Two from the first card, then the announcement of this one, the end of its transfer and its
    // deletion: five in all, with the announcement at index 2.
    QTRY_COMPARE(notifications.shown.size(), size_t(5));
    QCOMPARE(notifications.shown[2].summary, headline);
    QCOMPARE(notifications.shown[2].body,
             QString("転送対象のファイルが 1 あります. 転送を開始します."));
    QCOMPARE(notifications.shown[2].hints.value("category").toString(), QString("device.added"));
    RemoveCard();
  }

  // Also runs when the slot stopped halfway with the card still mounted. The unmount comes before
  // dir_ is let go, and its result is ignored because the card may be out already.
  void cleanupTestCase() {
    if (dir_)
      ::umount2(Mount().c_str(), MNT_DETACH);
    dir_.reset();
  }
};

}  // namespace lumidrop

// The private bus is needed because the test reads DBUS_SESSION_BUS_ADDRESS to set up its
// notification server.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{.privateBus = true, .ownFolders = true},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::CardE2eTest>();
      });
}

#include "card_e2e_test.moc"
