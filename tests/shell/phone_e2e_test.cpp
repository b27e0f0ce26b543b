// A phone on a cable goes the whole way through the real program: its storage appears in the
// desktop's virtual filesystem (a plain folder stands in for it), the real drive watcher finds
// it, the import is confirmed, the pictures are transferred and, answered yes, deleted.
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "dialogs/confirm_dialogs.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/transfer_result_dialog.h"
#include "platform/removable_media.h"
#include "settings/memory_settings_store.h"
#include "shell/tray_app.h"
#include "support/modal_answerer.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace fs = std::filesystem;

// Follows one phone through a single slot: plugged in, left in, unplugged and plugged in again.
// The phone is nothing but a folder under gvfs, so plugging it in or out means creating or
// renaming that folder, and no mount or root rights are needed.
class PhoneE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void phoneIsOfferedTransferredAndEmptiedOfItsPictures() {
    testing::TempDir dir;
    QDir::setCurrent(QString::fromStdString(dir.str()));
    testing::WriteText(
        dir.path() / "MakerAndCameraDB.txt",
        "Makers\r\n\"Google\",\t\"Google\"\r\nCameras\r\n\"Pixel 7\",\t\"Pixel7\"\r\n");
    MemorySettingsStore store;
    store.exists_ = true;
    // Exts has JPG in capitals while the phone's files end in .jpg, so the import has to match
    // them without regard to case.
    store.values_ = {{"ShowSplash", 0},
                     {"WatchDrive", 1},
                     {"OnlyDCF", 1},
                     {"ShowConfirm", 1},
                     {"ShowResult", 1},
                     {"FileDelete", 1},
                     {"DirTransfer", 1},
                     {"ChangeFilename", 1},
                     {"AutoRotate", 1},
                     {"SaveDir", dir.str() + "/save"},
                     {"Exts", std::string("JPG,MP4")}};
    const fs::path gvfs = dir.path() / "gvfs";
    // The folder is there but empty when the program starts, so the phone made later counts as
    // newly connected.
    fs::create_directories(gvfs);
    // The other paths are never created, so no disk of the machine running the test can be
    // offered; gvfs is the one source left.
    LinuxMediaSource media((dir.path() / "no-mounts").string(), (dir.path() / "sys").string(),
                           (dir.path() / "no-labels").string(), (dir.path() / "no-swaps").string(),
                           gvfs.string());
    TrayApp app(store, media);
    QVERIFY(app.Start());

    QStringList confirmations;
    QString log;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (auto* confirm = qobject_cast<SimpleConfirmDialog*>(window)) {
        confirmations << confirm->findChild<QLabel*>("headline")->text();
        confirm->done(ConfirmDialogBase::kStart);
      } else if (auto* result = qobject_cast<TransferResultDialog*>(window)) {
        log = result->findChild<QPlainTextEdit*>("logField")->toPlainText();
        result->accept();
      }
    });

    // The phone is plugged in: its storage appears with a camera folder.
    const fs::path camera =
        gvfs / "mtp:host=Google_Pixel_7_28061FDH2004NK/Internal shared storage/DCIM/Camera";
    // From here to the wait below no events are handled, so a timer of the main thread cannot look
    // at the phone while it is half filled.
    fs::create_directories(camera);
    for (int i = 1; i <= 2; ++i) {
      // The second picture gets 6 where the first gets 1. As an EXIF orientation that calls for a
      // quarter turn, and the log has to mention the automatic rotation. The cast is needed
      // because braces do not allow narrowing from int.
      testing::ExifFields f{true, "Google", "Pixel 7", static_cast<std::uint16_t>(i == 2 ? 6 : 1),
                            "2026:12:16 10:00:0" + std::to_string(i)};
      testing::WriteBytes(camera / ("PXL_2026121610000" + std::to_string(i) + ".jpg"),
                          testing::MakeJpeg(64, 48, &f, i, false, true));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!log.isEmpty(), 20000);
    QCOMPARE(confirmations,
             QStringList{
                 "Google Pixel 7ドライブにデジタルカメラ（リムーバブルディスク）を検出しました."});
    QCOMPARE(
        answerer.boxes,
        QStringList{"画像ファイルの削除|転送元の画像ファイルを削除します. \nよろしいですか？"});
    // The EXIF time 2026:12:16 10:00:01 decides both the folders and the new name, so
    // PXL_20261216100001.jpg arrives as 2026-12-16_10-00-01.jpg.
    const fs::path day = dir.path() / "save/2026年/2026年12月/2026-12-16";
    QVERIFY(fs::exists(day / "2026-12-16_10-00-01.jpg"));
    QVERIFY(fs::exists(day / "2026-12-16_10-00-02.jpg"));
    QVERIFY(fs::is_empty(camera));  // the pictures left the phone, its folders stay
    QVERIFY2(log.contains("ファイル転送(自動回転)  " + QString::fromStdString(camera.string())),
             qPrintable(log));
    QVERIFY(log.endsWith("ファイルを削除しました."));

    // Still connected: never offered again. Unplugged and plugged in again: offered again.
    QTest::qWait(4500);
    QCOMPARE(confirmations.size(), 1);
    const fs::path phone = gvfs / "mtp:host=Google_Pixel_7_28061FDH2004NK";
    // Renaming takes the whole phone away in one step and later brings it back under the same
    // name. The wait in between lets the watcher see it missing.
    fs::rename(phone, dir.path() / "unplugged");
    QTest::qWait(2500);
    fs::rename(dir.path() / "unplugged", phone);
    testing::ExifFields third{true, "Google", "Pixel 7", 1, "2026:12:16 10:00:03"};
    // The first run emptied the folder, so a new picture gives the second offer something to
    // count. It is written after the rename, because camera is a valid path again only then.
    testing::WriteBytes(camera / "PXL_20261216100003.jpg", testing::MakeJpeg(64, 48, &third, 3));
    QTRY_COMPARE_WITH_TIMEOUT(confirmations.size(), 2, 6000);
  }
};

}  // namespace lumidrop

// Closing a dialog must not end the event loop when no other window is open, since the test goes
// on waiting for the next offer.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv,
      lumidrop::testing::WindowTestSetup{.ownFolders = true, .quitOnLastWindowClosed = false},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::PhoneE2eTest>();
      });
}

#include "phone_e2e_test.moc"
