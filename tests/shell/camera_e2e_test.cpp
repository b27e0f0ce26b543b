// A camera on a cable that only libgphoto2 reaches goes the whole way through the real program:
// the watcher finds it (libgphoto2's "Directory Browse" driver over a folder stands in for the
// camera's USB link), the import is confirmed, the files are read from the camera, transferred,
// and, answered yes, deleted through the camera.
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <QPushButton>

#include "dialogs/choose_files_window.h"
#include "dialogs/confirm_dialogs.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "dialogs/shot_filter_proxy.h"
#include "dialogs/shot_grid_view.h"
#include "dialogs/shot_list_model.h"
#include "dialogs/tile_loader.h"
#include "dialogs/transfer_result_dialog.h"
#include "settings/memory_settings_store.h"
#include "settings/settings_io.h"
#include "shell/camera_sequence.h"
#include "shell/tray_app.h"
#include "support/modal_answerer.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace fs = std::filesystem;

// No drives; a camera on a cable while plugged, which gvfs shows when told to.
class CableCameraMedia : public MediaSource {
 public:
  std::vector<MountedVolume> ListVolumes() override { return {}; }
  std::uint64_t TotalBytes(const std::string&) override { return 0; }
  std::string VolumeName(const MountedVolume&) override { return {}; }
  DeviceListing ListDevices() override {
    DeviceListing listing;
    listing.rootAnswered = true;
    return listing;
  }
  // Plugging and unplugging is done by setting the flags: each call answers from their present
  // values, and port must name the camera's folder by the time plugged is set.
  std::vector<CableCamera> ListCameras(const DeviceListing&) override {
    if (!plugged)
      return {};
    return {{DetectedCamera{"Directory Browse", port}, shownByGvfs}};
  }
  bool plugged = false;
  bool shownByGvfs = false;
  std::string port;
};

class CameraE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void cameraIsOfferedReadTransferredAndEmptiedThroughItsDriver() {
    testing::TempDir dir;
    QDir::setCurrent(QString::fromStdString(dir.str()));
    ::setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    testing::WriteText(
        dir.path() / "MakerAndCameraDB.txt",
        "Makers\r\n\"Canon\",\t\"Canon\"\r\nCameras\r\n\"Canon EOS 600D\",\t\"600D\"\r\n");
    MemorySettingsStore store;
    // An existing store, so no first-start defaults are written over these values. DirFormat and
    // FilenameFormat are left out, yet the paths checked below follow the default patterns
    // @Y年\@Y年@M月\@Y-@M-@D and @Y-@M-@D_@h-@m-@s.
    store.exists_ = true;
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
                     {"Exts", std::string("JPG,CR2")}};
    CableCameraMedia media;
    media.port = "disk:" + (dir.path() / "camera").string();
    const fs::path folder = dir.path() / "camera/DCIM/100CANON";
    fs::create_directories(folder);
    for (int i = 1; i <= 2; ++i) {
      // Each picture gets its own second, 10:00:01 and 10:00:02, because the copies are named
      // after the time and would otherwise want the same name.
      testing::ExifFields f{true, "Canon", "Canon EOS 600D", 1,
                            "2026:12:16 10:00:0" + std::to_string(i)};
      testing::WriteBytes(folder / ("IMG_000" + std::to_string(i) + ".JPG"),
                          testing::MakeJpeg(640, 480, &f, i));
    }
    testing::ExifFields outside{true, "Canon", "Canon EOS 600D", 1, "2026:12:16 11:00:00"};
    fs::create_directories(dir.path() / "camera/MISC");
    testing::WriteBytes(dir.path() / "camera/MISC/IMG_0009.JPG",
                        testing::MakeJpeg(64, 48, &outside, 9));

    TrayApp app(store, media);
    QVERIFY(app.Start());
    QStringList confirmations;
    QString log;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (auto* confirm = qobject_cast<SimpleConfirmDialog*>(window)) {
        confirmations << confirm->findChild<QLabel*>("headline")->text();
        confirm->done(ConfirmDialogBase::kStart);
      } else if (auto* result = qobject_cast<TransferResultDialog*>(window)) {
        // The text is taken before accept, while the dialog surely exists. A log that is not empty
        // also tells the waiting test below that the import has got as far as its result.
        log = result->findChild<QPlainTextEdit*>("logField")->toPlainText();
        result->accept();
      }
    });

    // Shown by gvfs: left to it (its folder is offered as a storage), also when gvfs lets go.
    media.plugged = true;
    media.shownByGvfs = true;
    // qWait keeps the event loop running, where a plain sleep would hold up whatever is driven by
    // that loop and make the check for no confirmation worthless.
    QTest::qWait(4500);
    media.shownByGvfs = false;
    QTest::qWait(4500);
    QVERIFY(confirmations.isEmpty());
    // Unplugged, and plugged in where gvfs does not take it: offered once.
    media.plugged = false;
    // The absence has to last long enough for the watcher to notice it, or the next plugging in
    // would look like the old connection.
    QTest::qWait(2500);
    media.plugged = true;
    QTRY_VERIFY_WITH_TIMEOUT(!log.isEmpty(), 20000);
    QCOMPARE(
        confirmations,
        QStringList{
            "Directory Browseドライブにデジタルカメラ（リムーバブルディスク）を検出しました."});
    // The EXIF time 2026:12:16 10:00:01 gives the folders 2026年, 2026年12月 and 2026-12-16 and the
    // name 2026-12-16_10-00-01.JPG.
    const fs::path day = dir.path() / "save/2026年/2026年12月/2026-12-16";
    QVERIFY(fs::exists(day / "2026-12-16_10-00-01.JPG"));
    QVERIFY(fs::exists(day / "2026-12-16_10-00-02.JPG"));
    QVERIFY(!fs::exists(day / "2026-12-16_11-00-00.JPG"));  // outside DCIM
    // is_empty throws on a missing path, so this asks that the pictures are gone and that the
    // folder 100CANON is still there.
    QVERIFY(fs::is_empty(folder));
    QVERIFY(fs::exists(dir.path() / "camera/MISC/IMG_0009.JPG"));
    // What was read in from the camera must be cleared from the cache again, while the cache
    // folder itself remains.
    QVERIFY(fs::is_empty(dir.path() / "cache/lumidrop"));
    const QString shown = QString::fromStdString(media.port) + "/DCIM/100CANON/IMG_0001.JPG";
    QVERIFY2(log.contains("ファイル転送  " + shown), qPrintable(log));
    QVERIFY2(log.contains("ファイルの削除  " + shown), qPrintable(log));
    QVERIFY(log.endsWith("ファイルを削除しました."));

    // Still connected: never offered again.
    QTest::qWait(4500);
    QCOMPARE(confirmations.size(), 1);
  }

  void aCamerasShotsAreChosenByItsOwnPreviewsAndOnlyTheChosenAreReadIn() {
    testing::TempDir dir;
    ::setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    const fs::path folder = dir.path() / "camera/DCIM/100NIKON";
    fs::create_directories(folder);
    // Camera pictures with EXIF thumbnails: the camera's previews.
    fs::copy_file(testing::TestDataDir() / "cameras" / "Nikon E885.jpg", folder / "DSCN0001.JPG");
    fs::copy_file(testing::TestDataDir() / "cameras" / "Olympus C2040Z.jpg",
                  folder / "DSCN0002.JPG");
    MemorySettingsStore store;
    AppSettings app;
    // Loading a new store gives first-start defaults, and the changes below go into app alone;
    // MinFileSize, for example, stays 50 in the store and becomes 0 here.
    LoadSettings(store, app);
    app.SaveDir = dir.str() + "/save";
    app.Exts = "JPG";
    app.MinFileSize = 0;
    app.FileDelete = 2;
    app.ShowResult = 0;
    app.Finalize = 0;
    // With these two at 0 the copy lands directly in save under its camera name, DSCN0001.JPG,
    // instead of in dated folders.
    app.DirTransfer = 0;
    app.ChangeFilename = 0;
    const DetectedCamera camera{"Directory Browse", "disk:" + (dir.path() / "camera").string()};

    // A failing QVERIFY inside the answerer leaves the lambda but not the test function, so this
    // flag, checked after the sequence, shows that the choice was really made.
    bool chose = false;
    QImage tile;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (auto* confirm = qobject_cast<SimpleConfirmDialog*>(window)) {
        auto* choose = confirm->findChild<QPushButton*>("chooseButton");
        QVERIFY(choose->isVisible());
        choose->click();
      } else if (auto* chooser = qobject_cast<ChooseFilesWindow*>(window)) {
        // The catalogue is filled while the window is open, so the shots are counted after it has
        // been read.
        QTRY_VERIFY_WITH_TIMEOUT(chooser->CatalogueRead(), 20000);
        QCOMPARE(chooser->Model()->ShotCount(), 2);
        const ShotListModel& model = *chooser->Model();
        int first = 0;
        while (model.Shot(first).files.front().name != "DSCN0001.JPG") ++first;
        QTRY_VERIFY_WITH_TIMEOUT(!chooser->Tiles()->Tile(first).isNull(), 20000);
        tile = chooser->Tiles()->Tile(first);
        // Whatever the window has selected at first is dropped, or the other shot might be
        // imported as well.
        chooser->Grid()->clearSelection();
        // The grid works on the filtered model, so the shot's index in the source model is
        // translated by the filter before it is selected.
        chooser->Grid()->selectionModel()->select(
            chooser->Filter()->mapFromSource(model.IndexOfShot(first)),
            QItemSelectionModel::Select);
        chose = true;
        chooser->findChild<QPushButton*>("startButton")->click();
      } else if (auto* question = qobject_cast<NewSortingNameDialog*>(window)) {
        question->done(QDialog::Accepted);  // the camera's own name
      }
    });
    // kSimple brings up the SimpleConfirmDialog that the answerer expects; the call returns after
    // the dialogs are answered and the import has ended, so the files can be checked at once.
    QVERIFY(RunCameraSequence(app, store, DetectedCardCaption(), camera, ConfirmMode::kSimple,
                              DetectedCardHeadline(camera.model), nullptr));
    QVERIFY(chose);
    QCOMPARE(tile.width(), 160);  // the camera's preview: the EXIF thumbnail, 160 x 120
    // Only the chosen shot was read, transferred and deleted from the camera.
    QVERIFY(fs::exists(dir.path() / "save/DSCN0001.JPG"));
    QVERIFY(!fs::exists(dir.path() / "save/DSCN0002.JPG"));
    QVERIFY(!fs::exists(folder / "DSCN0001.JPG"));
    QVERIFY(fs::exists(folder / "DSCN0002.JPG"));
  }
};

}  // namespace lumidrop

// Windows open and close several times in a test; with Qt's usual setting, closing the last one
// could end the event loop between two dialogs.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv,
      lumidrop::testing::WindowTestSetup{.ownFolders = true, .quitOnLastWindowClosed = false},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::CameraE2eTest>();
      });
}

#include "camera_e2e_test.moc"
