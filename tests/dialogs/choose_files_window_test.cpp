// The chooser on a real card: shots under their days in the import's own times, the ledger's
// marks and the choice of what is new, tiles turned upright, every choosing by keyboard, and
// the choice carried into the run and the deletion.
#include "dialogs/choose_files_window.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include "dialogs/confirm_dialogs.h"
#include "platform/single_instance.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "base/sha256.h"
#include "dialogs/shot_filter_proxy.h"
#include "dialogs/shot_grid_view.h"
#include "dialogs/shot_list_model.h"
#include "dialogs/shot_preview.h"
#include "dialogs/shot_tile_delegate.h"
#include "dialogs/tile_loader.h"
#include "engine/run/transfer_run.h"
#include "engine/verify/import_ledger.h"
#include "engine/verify/source_deletion.h"
#include "platform/database_location.h"
#include "platform/identify_card.h"
#include "support/recording_transfer_ui.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace fs = std::filesystem;

// Qt Test calls init() before each test slot and cleanup() after it, so a test starts with its own
// card folder and a ledger holding one row. The tests may therefore overwrite, copy and delete
// files freely without upsetting the next one.
class ChooseFilesWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::TempDir> dir_;
  // card_ is the root handed to the window and to the run; folder_ is the DCIM folder inside it
  // where the files lie. Both are plain text under dir_, and init() sets them anew for the next
  // test.
  std::string card_, folder_;

  // The window's choice holds full paths in this form, so the tests can look a file up in it
  // directly.
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // `taken` is in EXIF's own form, with colons in the date too ("2024:05:01 10:00:01"). The days
  // and times expected of these shots come from it and not from when the file was written.
  void Picture(const std::string& name, const char* taken, int width = 320, int height = 240) {
    testing::ExifFields f{true, "Canon", "Canon EOS 5D", 1, taken};
    testing::WriteBytes(Path(name), testing::MakeJpeg(width, height, &f, name.back()));
  }

  // The first shot of the model whose first file has this name.
  static int ShotNamed(const ShotListModel& model, const std::string& name) {
    // All files of a shot are searched, so either name of a pair finds it: IMG_0001.CR2 and
    // IMG_0001.JPG give the same number.
    for (int shot = 0; shot < model.ShotCount(); ++shot)
      for (const CatalogueFile& file : model.Shot(shot).files)
        if (file.name == name)
          return shot;
    // No shot has the file. The tests ask for names that init() put on the card, after the card
    // has been read.
    return -1;
  }

  // The grid shows the filter's rows, which differ from the model's once something is hidden, so
  // selections and clicks need an index mapped this way. For a hidden shot the result is invalid,
  // which the test of "hideImported" relies on.
  static QModelIndex ProxyIndexOf(const ChooseFilesWindow& window, int shot) {
    return window.Filter()->mapFromSource(window.Model()->IndexOfShot(shot));
  }

  // Returns bare file names from all depths, so the subfolders a run creates do not matter to the
  // comparison. Files lying directly in a folder called ".lumidrop" are left out.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file() && e.path().parent_path().filename() != ".lumidrop")
        names.push_back(e.path().filename());
    // A directory iterator promises no order, and the expected lists are written in sorted order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The four types cover all eight files that init() puts on the card, and the same list is later
  // given to the run, so chooser and run look for the same files.
  CatalogueRules Rules() const {
    CatalogueRules rules;
    rules.exts = "JPG,CR2,MOV,HEIC";
    return rules;
  }

  // The macro keeps the event loop running while it polls, for up to 20 seconds. Tests call this
  // before they use the model, since the shots are there to be found only after the card is read.
  static void WaitUntilRead(ChooseFilesWindow& window) {
    QTRY_VERIFY_WITH_TIMEOUT(window.CatalogueRead(), 20000);
  }

 private slots:
  // Lays out eight files that make six shots: the IMG_0001 pair, IMG_0002, IMG_0003, IMG_0004,
  // MVI_0005 and the IMG_0006 pair. The counts in the tests (6 shots, 5 new ones, 8 files, 5
  // skipped) follow from this list, so a file added here changes them.
  void init() {
    dir_ = std::make_unique<testing::TempDir>();
    // Set before a test makes its window, so that what is cached there goes into this test's own
    // folder, which starts empty.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(dir_->str() + "/cache"));
    card_ = dir_->str() + "/card";
    folder_ = card_ + "/DCIM/100TEST";
    fs::create_directories(folder_);
    Picture("IMG_0001.JPG", "2024:05:01 10:00:01");
    // No capture time is passed for the RAW; the 10:00:01 expected of the shot is the one given to
    // IMG_0001.JPG. One of the JPEGs inside is 640 wide, well above the 160 that the zoom step
    // must exceed.
    testing::WriteBytes(Path("IMG_0001.CR2"),
                        testing::MakeRawFile(testing::MakeJpeg(640, 480, nullptr, 1),
                                             testing::MakeJpeg(160, 120, nullptr, 2), 1));
    // The first test expects this picture's tile to be taller than it is wide, so a replacement
    // would also have to end up upright.
    fs::copy_file(testing::TestDataDir() / "cameras" / "Samsung GT-I9000 (Galaxy S).jpg",
                  Path("IMG_0002.JPG"));
    Picture("IMG_0003.JPG", "2024:05:01 11:00:03");
    Picture("IMG_0004.JPG", "2024:05:02 09:00:04");
    fs::copy_file(testing::TestDataDir() / "formats" / "QuickTime.mov", Path("MVI_0005.MOV"));
    // A phone's live photo: its HEIC and its movie.
    fs::copy_file(testing::TestDataDir() / "media" / "IMG_2927 (whole).HEIC",
                  Path("IMG_0006.HEIC"));
    // The same bytes as MVI_0005.MOV, which stays a shot of its own. It is thus the shared name
    // IMG_0006, and nothing inside the movie, that joins this one to the HEIC.
    fs::copy_file(testing::TestDataDir() / "formats" / "QuickTime.mov", Path("IMG_0006.MOV"));
    // IMG_0003.JPG came in with an earlier import.
    std::string problem;
    // The row has to be on record before a test makes its window, because the imported mark is
    // expected as soon as the card is read.
    auto ledger = ImportLedger::Open(UserImportLedgerPath(), problem);
    QVERIFY2(ledger, problem.c_str());
    const CardIdentity card = IdentifyCard(card_);
    struct stat st;
    // The row needs the file's real size and time, since the ledger is asked about a file by card,
    // path, size and modification time together.
    QCOMPARE(::stat(Path("IMG_0003.JPG").c_str(), &st), 0);
    ImportLedger::Row row;
    row.card = card.id;
    row.cardPath = CardRelativePath(card, Path("IMG_0003.JPG"));
    row.size = static_cast<std::uint64_t>(st.st_size);
    // Whole seconds and the rest are joined into one count of nanoseconds: 5 s and 20 ns become
    // 5000000020. The LL factor makes the product 64 bits wide.
    row.modifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    // Its copy in the save folder, with the digest the import recorded.
    row.savePath = dir_->str() + "/saved/IMG_0003.JPG";
    fs::create_directories(dir_->path() / "saved");
    fs::copy_file(Path("IMG_0003.JPG"), row.savePath);
    // The digest is taken from the copy, so the copy must be in place first. The check of saved
    // copies later compares the file on disk with this value.
    row.sha256 = Sha256OfFile(row.savePath);
    QVERIFY(ledger->Record(row));
    QVERIFY(ledger->Flush());
  }

  // The ledger is removed by itself because init() moves only the cache into dir_. A row left
  // behind would still be there for the next test. With the error code passed, a file that is
  // already gone does not throw.
  void cleanup() {
    std::error_code ec;
    fs::remove(UserImportLedgerPath(), ec);
    dir_.reset();
  }

  // Follows one window from opening to zooming. The order matters in places: the marks are checked
  // before the saved copy is altered, and the tiles are first awaited at their starting size so
  // that the zoom has something to replace.
  void showsShotsByDayWithMarksTilesAndTheNewOnesChosen() {
    ChooseFilesWindow window(card_, Rules());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // main() leaves the language to the locale, so texts are compared with whichever of the two is
    // in use.
    const bool english = CurrentUiLanguage() == UiLanguage::English;
    QCOMPARE(window.windowTitle(), english ? QStringLiteral("Choose files to import")
                                           : QStringLiteral("取り込むファイルの選択"));
    WaitUntilRead(window);
    ShotListModel& model = *window.Model();
    QCOMPARE(model.ShotCount(), 6);  // the RAW and its JPEG are one shot, the live photo too

    // Days in time order, each header before its shots, the shots in time order.
    const int raw = ShotNamed(model, "IMG_0001.CR2");
    const int imported = ShotNamed(model, "IMG_0003.JPG");
    const int nextDay = ShotNamed(model, "IMG_0004.JPG");
    QCOMPARE(ShotNamed(model, "IMG_0001.JPG"), raw);
    // Headers take rows of their own, so a shot's number is not its row. Neighbours are compared
    // by row: IMG_0003 directly follows IMG_0001 on the same day, and the row above a day's first
    // shot is its header.
    const QModelIndex rawRow = model.IndexOfShot(raw);
    QCOMPARE(model.IndexOfShot(imported).row(), rawRow.row() + 1);
    QVERIFY(model.index(rawRow.row() - 1, 0).data(ShotListModel::kIsHeaderRole).toBool());
    const QModelIndex header = model.index(model.IndexOfShot(nextDay).row() - 1, 0);
    QVERIFY(header.data(ShotListModel::kIsHeaderRole).toBool());
    QCOMPARE(header.data(ShotListModel::kDayRole).toDate(), QDate(2024, 5, 2));
    QCOMPARE(header.data(ShotListModel::kDayCountRole).toInt(), 1);
    QVERIFY(ShotTileDelegate::HeaderText(header).contains(english ? QStringLiteral("1 shots")
                                                                  : QStringLiteral("1 件")));
    // CR2 is listed before JPG although the JPEG was written to the card first.
    QCOMPARE(rawRow.data(ShotListModel::kMembersRole).toStringList(), (QStringList{"CR2", "JPG"}));
    QCOMPARE(rawRow.data(ShotListModel::kTimeTextRole).toString(), QStringLiteral("10:00:01"));

    // The ledger's mark, and where the shot went; what is new is chosen.
    const QModelIndex importedRow = model.IndexOfShot(imported);
    QVERIFY(importedRow.data(ShotListModel::kImportedRole).toBool());
    const QString saved = QString::fromStdString(dir_->str() + "/saved/IMG_0003.JPG");
    QCOMPARE(importedRow.data(ShotListModel::kSavedAsRole).toStringList(), QStringList{saved});
    QVERIFY(importedRow.data(Qt::ToolTipRole).toString().contains(saved));
    // On request, the copy is checked against what the import recorded.
    QCOMPARE(CheckSavedCopies(model.Shot(imported)).same, 1);
    // The copy goes through three states on disk: as imported, overwritten, removed. The model is
    // not read again in between, so the answers can differ only because the check looks at the
    // file each time it is called.
    testing::WriteText(saved.toStdString(), "edited since");
    QCOMPARE(CheckSavedCopies(model.Shot(imported)).changed,
             std::vector<std::string>{saved.toStdString()});
    fs::remove(saved.toStdString());
    QCOMPARE(CheckSavedCopies(model.Shot(imported)).missing.size(), size_t{1});
    // Six shots less the imported one. ChosenShots() counts shots, while Chosen() holds files, so
    // the chosen IMG_0001 shot brings its CR2 along.
    QCOMPARE(window.ChosenShots(), 5);
    QVERIFY(!window.Chosen().count(Path("IMG_0003.JPG")));
    QVERIFY(window.Chosen().count(Path("IMG_0001.CR2")));

    // Tiles: the phone's picture turned upright, the movie's length from its header.
    const int phone = ShotNamed(model, "IMG_0002.JPG");
    const int movie = ShotNamed(model, "MVI_0005.MOV");
    // A tile is null until it has been made, so the test polls for it and only then compares its
    // sides.
    QTRY_VERIFY_WITH_TIMEOUT(!window.Tiles()->Tile(phone).isNull(), 20000);
    QVERIFY(window.Tiles()->Tile(phone).height() > window.Tiles()->Tile(phone).width());
    // The role stays invalid until the movie's length is known, which happens apart from the
    // reading of the card.
    QTRY_VERIFY_WITH_TIMEOUT(
        model.IndexOfShot(movie).data(ShotListModel::kMovieSecondsRole).isValid(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Tiles()->Tile(raw).isNull(), 20000);
    QVERIFY(window.Tiles()->BytesRead() > 0);
    // The live photo: the HEIC's picture (decoded by the helper), upright.
    const int live = ShotNamed(model, "IMG_0006.HEIC");
    QCOMPARE(model.IndexOfShot(live).data(ShotListModel::kMembersRole).toStringList(),
             (QStringList{"HEIC", "MOV"}));
    QTRY_VERIFY_WITH_TIMEOUT(!window.Tiles()->Tile(live).isNull(), 20000);
    QVERIFY(window.Tiles()->Tile(live).height() > window.Tiles()->Tile(live).width());

    // Zooming past the tiles' size makes them again, larger.
    window.Grid()->setFocus();
    // keySequence() sends the keys this platform binds to zooming in. Eight presses must bring the
    // tile edge to 320.
    for (int i = 0; i < 8; ++i) QTest::keySequence(window.Grid(), QKeySequence::ZoomIn);
    QCOMPARE(window.Grid()->TileDelegate()->TileEdge(), 320);
    // The small tile is already there, so waiting for a non-null one would prove nothing; the wait
    // is for a width above 160.
    QTRY_VERIFY_WITH_TIMEOUT(window.Tiles()->Tile(raw).width() > 160, 20000);
  }

  // Counts are checked after each key or click, and most steps build on the choice left by the one
  // before, so moving a step changes the numbers that follow.
  void everyChoiceByKeyboard() {
    ChooseFilesWindow window(card_, Rules());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WaitUntilRead(window);
    ShotGridView* grid = window.Grid();
    grid->setFocus();
    const ShotListModel& model = *window.Model();

    // Ctrl+A takes the imported shot too, hence 6 and not 5. The day headers are rows in the grid
    // but do not count.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.ChosenShots(), 6);
    // Space turns the tile in focus out of the choice and back.
    const QModelIndex first = ProxyIndexOf(window, ShotNamed(model, "IMG_0001.JPG"));
    // Making an index current can also change what is selected, so selectAll() comes after it to
    // get back to all six with the focus on this tile.
    grid->setCurrentIndex(first);
    grid->selectAll();
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(window.ChosenShots(), 5);
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(window.ChosenShots(), 6);
    // A day by its header: Space chooses that day alone, Ctrl+Space adds it.
    grid->clearSelection();
    const QModelIndex header = window.Filter()->index(first.row() - 1, 0);
    // NoUpdate moves the focus to the header and leaves the selection alone, so the count after
    // Space is the work of the key.
    grid->selectionModel()->setCurrentIndex(header, QItemSelectionModel::NoUpdate);
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(window.ChosenShots(), 2);  // 10:00:01 and 11:00:03 of 2024-05-01
    // IMG_0004 is the only shot of its day, so the row above it is that day's header. Its one shot
    // joins the two already chosen: 2 + 1 = 3.
    const QModelIndex nextDay =
        window.Filter()->index(ProxyIndexOf(window, ShotNamed(model, "IMG_0004.JPG")).row() - 1, 0);
    grid->selectionModel()->setCurrentIndex(nextDay, QItemSelectionModel::NoUpdate);
    QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(window.ChosenShots(), 3);
    // A click chooses one tile; Shift with the arrows extends from it, Ctrl+click adds one.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    QCOMPARE(window.ChosenShots(), 1);
    // The anchor is the tile just clicked, IMG_0001; Right takes in its neighbour IMG_0003.
    QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(window.ChosenShots(), 2);
    const QModelIndex movie = ProxyIndexOf(window, ShotNamed(model, "MVI_0005.MOV"));
    // visualRect() is in viewport coordinates, so the click would miss a tile that is scrolled out
    // of view.
    grid->scrollTo(movie);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->visualRect(movie).center());
    QCOMPARE(window.ChosenShots(), 3);

    // Enter opens the larger look, Right goes to the next shot, Escape goes back.
    grid->setCurrentIndex(first);
    QTest::keyClick(grid, Qt::Key_Return);
    ShotPreview* preview = window.Preview();
    QTRY_VERIFY(preview->isVisible());
    // The window appears before its picture has been loaded, so the two are awaited separately.
    QTRY_VERIFY_WITH_TIMEOUT(preview->PictureShown(), 20000);
    // Keys now go to the preview and no longer to the grid.
    QTest::keyClick(preview, Qt::Key_Right);
    QCOMPARE(preview->CurrentShot(), ShotNamed(model, "IMG_0003.JPG"));
    QTest::keyClick(preview, Qt::Key_Escape);
    QTRY_VERIFY(!preview->isVisible());

    // The new ones again; the imported ones hidden.
    window.findChild<QPushButton*>("selectNew")->click();
    // The button replaces whatever was picked by hand with the shots not yet imported.
    QCOMPARE(window.ChosenShots(), 5);
    window.findChild<QCheckBox*>("hideImported")->setChecked(true);
    QVERIFY(!ProxyIndexOf(window, ShotNamed(model, "IMG_0003.JPG")).isValid());
    // Exactly one row is gone, the tile of IMG_0003. The header of its day stays because IMG_0001
    // is still under it.
    QCOMPARE(window.Filter()->rowCount() + 1, model.rowCount());
    // Hiding does not alter the choice. Comparing just the number and the space after it works in
    // both languages.
    QVERIFY(window.findChild<QLabel*>("summary")->text().startsWith(QStringLiteral("5 ")));
    // Nothing chosen: nothing to start.
    window.findChild<QPushButton*>("selectNone")->click();
    QVERIFY(!window.findChild<QPushButton*>("startButton")->isEnabled());
    // The key is sent to the grid and has to reach the dialog from there.
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(window.result(), int(QDialog::Rejected));
  }

  // Takes two shots through the whole path: chosen in the window, copied by a run, then deleted
  // from the card. IMG_0001 is two files, so three files are copied and five are left.
  void theChoiceIsWhatTheRunCopiesAndDeletes() {
    ChooseFilesWindow window(card_, Rules());
    window.show();
    WaitUntilRead(window);
    const ShotListModel& model = *window.Model();
    // The new shots are chosen once the card is read, and Select adds to what is there, so the
    // choice is emptied first.
    window.Grid()->clearSelection();
    for (const char* name : {"IMG_0001.JPG", "IMG_0004.JPG"})
      window.Grid()->selectionModel()->select(ProxyIndexOf(window, ShotNamed(model, name)),
                                              QItemSelectionModel::Select);
    window.findChild<QPushButton*>("startButton")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));

    // The job keeps a plain pointer to this object, so it is declared first and outlives the job.
    testing::RecordingTransferUi ui;
    TransferJob job;
    job.Params.SourceDir = card_;
    job.Params.SaveDir = dir_->str() + "/save";
    job.Params.Exts = Rules().exts;
    job.Params.OverWrite = CollisionMode::kCompare;
    job.Ui = &ui;
    job.Chosen = window.Chosen();
    job.ResetForRun();
    // Set after ResetForRun(), so the reset cannot undo it. Eight is the number of files on the
    // card; with three chosen, 8 - 3 = 5 must be counted as skipped.
    job.Progress.TotalCount = 8;
    RunTransfer(job);
    QCOMPARE(Names(job.Params.SaveDir),
             (std::vector<std::string>{"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0004.JPG"}));
    QCOMPARE(job.Progress.SkippedCount.load(), 5);
    // The same job is passed on after the run, so the deletion works from what that run did and
    // from the same choice.
    DeleteSourceFiles(job, card_);
    QCOMPARE(Names(folder_),
             (std::vector<std::string>{"IMG_0002.JPG", "IMG_0003.JPG", "IMG_0006.HEIC",
                                       "IMG_0006.MOV", "MVI_0005.MOV"}));
  }

  void bothConfirmationWindowsOfferTheChooserAndCarryTheChoice() {
    SimpleConfirmDialog simple;
    ExtendedConfirmDialog extended;
    extended.Settings.Exts = Rules().exts;
    // A minimum of 0 leaves no file out for being small, which matters for these little test
    // pictures.
    extended.Settings.MinFileSize = 0;
    // The simple window is handed its rules directly; the extended one is given only its settings.
    simple.ChooseRules = Rules();
    // The casts give both pointers one type, without which the braced list could not be looped
    // over.
    for (ConfirmDialogBase* dialog :
         {static_cast<ConfirmDialogBase*>(&simple), static_cast<ConfirmDialogBase*>(&extended)}) {
      dialog->ChooseFrom = card_;
      // In the chooser, once the card is read: the 10:00:01 shot alone, and "転送開始".
      const auto inChooser = [this] {
        auto* chooser = qobject_cast<ChooseFilesWindow*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        WaitUntilRead(*chooser);
        chooser->Grid()->clearSelection();
        chooser->Grid()->selectionModel()->select(
            ProxyIndexOf(*chooser, ShotNamed(*chooser->Model(), "IMG_0001.JPG")),
            QItemSelectionModel::Select);
        chooser->findChild<QPushButton*>("startButton")->click();
      };
      // exec() does not return until the window closes, so the steps are queued beforehand and run
      // from its event loop.
      QTimer::singleShot(0, dialog, [this, dialog, inChooser] {
        QPushButton* choose = dialog->findChild<QPushButton*>("chooseButton");
        QVERIFY(choose && choose->isVisible());
        // Queued before the click, because click() opens the chooser and comes back only when that
        // has closed.
        QTimer::singleShot(0, this, inChooser);
        choose->click();
      });
      // Nothing presses the confirmation window's own start button: accepting the chooser starts
      // the transfer as well.
      QCOMPARE(dialog->exec(), ConfirmDialogBase::kStart);
      QVERIFY(dialog->Chosen);
      QCOMPARE(*dialog->Chosen, (ChosenFiles{Path("IMG_0001.CR2"), Path("IMG_0001.JPG")}));
    }
    // Nothing to choose from (a camera not read yet): no button.
    SimpleConfirmDialog camera;
    // ChooseFrom is left unset here. The button exists but must stay hidden, and this is checked
    // while the window is open, since no child of an unshown window counts as visible.
    QTimer::singleShot(0, &camera, [&camera] {
      QVERIFY(!camera.findChild<QPushButton*>("chooseButton")->isVisible());
      camera.reject();
    });
    QCOMPARE(camera.exec(), ConfirmDialogBase::kCancel);
    QVERIFY(!camera.Chosen);
  }

  // Both locks live in this one process; the second must still find the first running and pass its
  // folder on.
  void aSecondStartHandsItsFolderToTheFirst() {
    SingleInstanceLock first;
    QCOMPARE(first.Acquire(), SingleInstanceLock::Outcome::kFirst);
    QSignalSpy asked(&first, &SingleInstanceLock::chooseRequested);
    SingleInstanceLock second;
    // The name holds a line break followed by text shaped like another request. It must arrive
    // unchanged as a single folder, in a single signal.
    const QString folder = QStringLiteral("/media/ken/カード\nchoose /etc");
    // Set before Acquire(), which is the call that finds the other instance and hands the folder
    // over.
    second.SetChooseFolder(folder);
    QCOMPARE(second.Acquire(), SingleInstanceLock::Outcome::kAnotherRuns);
    // The request arrives through the event loop, so the count is polled and not read at once.
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), folder);
    first.Release();
  }
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  lumidrop::testing::WindowTestSetup setup;
  // init() writes the ledger at UserImportLedgerPath() and cleanup() deletes it, so this test must
  // not work on a real user's folders.
  setup.ownFolders = true;
  setup.language = std::nullopt;  // as the locale asks: the test runs in both languages
  return lumidrop::testing::RunWindowTest(
      argc, argv, setup, [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::ChooseFilesWindowTest>();
      });
}

#include "choose_files_window_test.moc"
