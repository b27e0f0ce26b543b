/*
 * Drives the progress dialog through real transfers of generated JPEGs in a temporary folder, then
 * checks the return code, counters, log lines and widgets. Apart from the test of the text and
 * rate helpers, a test fills the card folder, passes its parameters to SetTransferParams, calls
 * RunProgressDialog, which blocks until the run ends, and only then reads the result. Tests that
 * must look inside a run hook the job's log, whose observer is called on the worker's side, or
 * answer the modal windows as they open.
 */
#include "dialogs/transfer_progress_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "dialogs/desktop_ui.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "engine/run/transfer_filter.h"
#include "settings/shell_state.h"
#include "support/modal_answerer.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace fs = std::filesystem;

class TransferProgressDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::TempDir> dir_;
  // Neither folder exists after init(): Pictures() makes the card folder, and the save folder is
  // left to the transfer, except where a test puts an obstacle in it first.
  std::string Card() const { return dir_->str() + "/card"; }
  std::string Save() const { return dir_->str() + "/save"; }

  // The index sets both the second in the EXIF date and the seed of the image, so pictures differ
  // in name and content. Index 2 gets second 12 and is saved as 2006-01-02_03-04-12.JPG. A count
  // above 50 would give seconds past 59.
  void Pictures(int count, const char* maker = "Canon") {
    fs::create_directories(Card());
    for (int i = 0; i < count; ++i) {
      testing::ExifFields f{true, maker, "IXY", 1, "2006:01:02 03:04:" + std::to_string(10 + i)};
      testing::WriteBytes(Card() + "/IMG_" + std::to_string(i) + ".JPG",
                          testing::MakeJpeg(64, 64, &f, i));
    }
  }
  TransferParams Params() const {
    TransferParams p;
    p.SourceDir = Card();
    p.SaveDir = Save();
    // With the maker known as キヤノン and pictures from 2006, this gives the folder キヤノン/2006/ below
    // the save folder.
    p.DirFormat = "%M\\@Y";
    p.FilenameFormat = "@Y-@M-@D_@h-@m-@s";
    p.Exts = "JPG";
    p.DirTransfer = p.ChangeFilename = 1;
    p.OverWrite = CollisionMode::kCompare;
    return p;
  }
  // Registers the maker and camera that Pictures() writes by default, so the run doesn't stop to
  // ask for their sorting names. Tests that want those questions leave this call out.
  void KnownCamera() {
    testing::WriteText(dir_->path() / "MakerAndCameraDB.txt",
                       "Makers\r\n\"Canon\",\t\"キヤノン\"\r\nCameras\r\n\"IXY\",\t\"IXY\"\r\n");
  }

 private slots:
  // Qt Test calls this before each test slot, so no database or saved picture carries over from
  // the previous one.
  void init() {
    dir_ = std::make_unique<testing::TempDir>();
    SetStartFolder(dir_->str());
  }
  // Runs after the slot has returned, when its local dialog is already destroyed, so the folder
  // outlives the dialog using it.
  void cleanup() { dir_.reset(); }

  void runsARealTransferToItsEnd() {
    Pictures(3);
    KnownCamera();
    TransferProgressDialog dialog;
    dialog.SetTransferParams(Params());
    // The files are already counted when the parameters are set, before the run starts.
    QCOMPARE(dialog.Job().Progress.TotalCount.load(), 3);
    QCOMPARE(dialog.RunProgressDialog(), TransferProgressDialog::kDone);
    TransferResult result;
    dialog.CopyTransferResult(result);
    QCOMPARE(result.Transferred, 3);
    QCOMPARE(result.Total, 3);
    QCOMPARE(result.Log.back(), std::string("3 中 0 のファイルの転送をスキップしました."));
    // Three pictures of one maker and year share a folder, which is listed once.
    QCOMPARE(result.DestFolders, std::vector<std::string>{Save() + "/キヤノン/2006/"});
    QVERIFY(fs::exists(Save() + "/キヤノン/2006/2006-01-02_03-04-12.JPG"));
    QCOMPARE(dialog.Job().Progress.Finished.load(), 1);
    // Every byte counted, and shown as done.
    std::uint64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(Card())) bytes += entry.file_size();
    QCOMPARE(dialog.Job().Progress.TotalBytes.load(), bytes);
    QCOMPARE(dialog.Job().Progress.DoneBytes.load(), bytes);
    // Refreshed by hand so that the label is compared with the final counters, not with whatever
    // the window last painted.
    dialog.RefreshProgress();
    QVERIFY(dialog.findChild<QLabel*>("runBytesLabel")
                ->text()
                .startsWith(QStringLiteral("全体：%1 / %1").arg(ByteText(bytes))));
  }

  // While a file is copied the window names it beside its own bytes; files left out (below
  // the minimum size) count as done but not as written, so they never raise the speed.
  void eachFileIsNamedBesideItsOwnBytes() {
    Pictures(3);
    KnownCamera();
    // A limit of 1 leaves out this 500-byte file, so MinFileSize counts in a unit larger than a
    // byte.
    testing::WriteText(Card() + "/TINY.JPG", std::string(500, 'x'));
    TransferParams params = Params();
    params.MinFileSize = 1;
    TransferProgressDialog dialog;
    dialog.SetTransferParams(params);
    // Collected here and checked after the run, because a failing QVERIFY inside the observer
    // would only return from the lambda.
    std::vector<std::string> mismatches;
    std::uint64_t pictureBytes = 0;
    auto& progress = dialog.Job().Progress;
    dialog.Job().Log.SetObserver([&](const std::string& line) {
      const std::string head = "ファイル転送  ";
      if (line.rfind(head, 0) != 0)
        return;
      // Cuts the source path out from between the heading and the arrow.
      const std::string source = line.substr(head.size(), line.find("  -->") - head.size());
      const std::uint64_t size = fs::file_size(source);
      pictureBytes += size;
      // When the line is logged, the label and size must still belong to this file and all its
      // bytes must be counted. Resetting them for the next file before logging would show up here.
      if (progress.Labels().first != "転送元：" + source || progress.FileBytes != size ||
          progress.FileDoneBytes < size)
        mismatches.push_back(line + " shown beside " + progress.Labels().first + " " +
                             std::to_string(progress.FileBytes) + " " +
                             std::to_string(progress.FileDoneBytes) + " of " +
                             std::to_string(size));
    });
    QCOMPARE(dialog.RunProgressDialog(), TransferProgressDialog::kDone);
    QVERIFY2(mismatches.empty(), mismatches.empty() ? "" : mismatches.front().c_str());
    QCOMPARE(progress.WrittenBytes.load(), pictureBytes);
    // The 500 bytes of the skipped file are in the done count but not in the written count above.
    QCOMPARE(progress.DoneBytes.load(), pictureBytes + 500);
    dialog.RefreshProgress();
    const int total = progress.TotalCount;
    QCOMPARE(dialog.findChild<QLabel*>("fileCountLabel")->text(),
             QStringLiteral("ファイル：%1 / %1").arg(total));
    auto* bar = dialog.findChild<QProgressBar*>("progressBar");
    QCOMPARE(bar->value(), bar->maximum());
  }

  // Sizes, speed and time left as the window shows them: the speed and the time only once the
  // run has gone on for a few seconds, from the last few seconds' bytes.
  void bytesSpeedAndTimeLeftAreToldOnceTheRunHasSettled() {
    // Units step by 1024: 1023 stays in bytes, and 12900000 / 1048576 is 12.30, shown as 12.3 MB.
    const struct {
      std::uint64_t bytes;
      const char* text;
    } sizes[] = {{0, "0 B"},
                 {1023, "1023 B"},
                 {1536, "1.5 KB"},
                 {12900000, "12.3 MB"},
                 {3ull << 30, "3.0 GB"}};
    for (const auto& size : sizes) QCOMPARE(ByteText(size.bytes), QString(size.text));
    // Zero is shown as one second. 7500 seconds are 2 hours and 300 seconds, hence 5 minutes; from
    // hours upwards the seconds are dropped.
    const struct {
      std::int64_t seconds;
      const char* text;
    } times[] = {{0, "残り 約 1 秒"},
                 {40, "残り 約 40 秒"},
                 {200, "残り 約 3 分 20 秒"},
                 {7500, "残り 約 2 時間 5 分"}};
    for (const auto& time : times) QCOMPARE(RemainingText(time.seconds), QString(time.text));

    TransferRate rate;
    const std::uint64_t mb = 1u << 20;
    // One MB per 100 ms, so 20 MB after two seconds, which is still too short a run for a speed to
    // be given.
    for (int ms = 0; ms <= 2000; ms += 100)
      rate.Sample(ms, mb * static_cast<std::uint64_t>(ms) / 100);
    QVERIFY(!rate.BytesPerSecond());
    QCOMPARE(RunProgressText(20 * mb, 100 * mb, rate), QString("全体：20.0 MB / 100.0 MB"));
    // Then 20 MB a second, now 5 MB a second for the last five seconds.
    for (int ms = 2100; ms <= 10000; ms += 100)
      rate.Sample(ms, 20 * mb + 5 * mb * static_cast<std::uint64_t>(ms - 2000) / 1000);
    QVERIFY(rate.BytesPerSecond());
    // The samples end at 60 MB after 10 seconds. An average over the whole run would be 6 MB a
    // second and fail the 0.2 MB tolerance, so only recent samples may count.
    QVERIFY(std::abs(*rate.BytesPerSecond() - 5.0 * mb) < 0.2 * mb);
    QCOMPARE(rate.SecondsLeft(50 * mb), std::optional<std::int64_t>(10));
    // 110 - 60 leaves 50 MB, which at 5 MB a second takes 10 seconds.
    QCOMPARE(RunProgressText(60 * mb, 110 * mb, rate),
             QString("全体：60.0 MB / 110.0 MB　5.0 MB/秒　残り 約 10 秒"));
    // A done count beyond the file's size, 30 MB against 20 MB, is cut to the size.
    QCOMPARE(FileProgressText(30 * mb, 20 * mb), QString("このファイル：20.0 MB / 20.0 MB"));
  }

  void cancelCompletesTheFileInHand() {
    Pictures(6);
    KnownCamera();
    TransferProgressDialog dialog;
    dialog.SetTransferParams(Params());
    // At the first copy, press cancel and let the worker go on only once the window took it.
    // While the file in hand is finished, the button shows at once that it was heard.
    bool pressed = false;
    QString buttonWhileCancelling;
    // Starts as true, and the text as empty, so both checks fail if the queued reading never takes
    // place.
    bool enabledWhileCancelling = true;
    auto* button = dialog.findChild<QPushButton*>("cancelButton");
    QVERIFY(button);
    dialog.Job().Log.SetObserver([&](const std::string& line) {
      if (pressed || line.rfind("ファイル転送", 0) != 0)
        return;
      pressed = true;
      // Queued because widgets may only be touched on the GUI thread. Both calls go to the same
      // receiver and are delivered in order, so the button is read after reject() has run.
      QMetaObject::invokeMethod(
          &dialog, [&dialog] { dialog.reject(); }, Qt::QueuedConnection);
      QMetaObject::invokeMethod(
          &dialog,
          [&] {
            buttonWhileCancelling = button->text();
            enabledWhileCancelling = button->isEnabled();
          },
          Qt::QueuedConnection);
      // Holds the worker inside its first file until the cancel request is set, for at most 500 x
      // 10 ms, or five seconds. Without the wait it could copy further files before the window
      // reacted.
      for (int i = 0; i < 500 && dialog.Job().Progress.CancelRequested == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    QCOMPARE(dialog.RunProgressDialog(), TransferProgressDialog::kCancelled);
    QCOMPARE(buttonWhileCancelling, QString("キャンセルしています…"));
    QVERIFY(!enabledWhileCancelling);
    TransferResult result;
    dialog.CopyTransferResult(result);
    // The file in hand is completed and none of the other five is started.
    QCOMPARE(result.Transferred, 1);
    const std::vector<std::string> tail(result.Log.end() - 4, result.Log.end());
    QCOMPARE(tail[0], std::string("ファイルの転送に成功しました."));
    QCOMPARE(tail[1], std::string("処理がキャンセルされました."));
    QCOMPARE(tail[2], std::string("6 中 1 のファイルを転送しました."));
    QCOMPARE(dialog.Job().Progress.Finished.load(), 1);
  }

  void failedRunShowsItsBoxesAndReturnsSeven() {
    Pictures(2);
    KnownCamera();
    fs::create_directories(Save());
    // A plain file bears the name of the maker's folder, so creating that folder has to fail.
    testing::WriteText(Save() + "/キヤノン", "a file where a folder must go");
    testing::ModalAnswerer answerer;
    TransferProgressDialog dialog;
    dialog.SetTransferParams(Params());
    QCOMPARE(dialog.RunProgressDialog(), TransferProgressDialog::kFailed);
    // The whole list is compared, so a second box would fail the test too.
    QCOMPARE(answerer.boxes, QStringList{"エラー4|エラー"});
    TransferResult result;
    dialog.CopyTransferResult(result);
    QVERIFY(result.Log[2].rfind("ディレクトリの作成に失敗しました.", 0) == 0);
  }

  void newMakerIsAskedWhileTheProgressWindowIsHidden() {
    Pictures(2, "SONY");
    TransferProgressDialog dialog;
    QStringList questions;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      auto* question = qobject_cast<NewSortingNameDialog*>(window);
      if (!question)
        return;
      // The suffix is added only if the progress window is showing, which then breaks the exact
      // comparison of titles below.
      questions << question->windowTitle() + (dialog.isVisible() ? " over progress" : "");
      auto* field = question->findChild<QLineEdit*>("sortName");
      // The first question, for the maker, gets a new name; the second, for the camera, keeps its
      // proposal.
      field->setText(questions.size() == 1 ? "ソニー" : field->text());
      QTest::keyClick(field, Qt::Key_Return);
    });
    dialog.SetTransferParams(Params());
    QCOMPARE(dialog.RunProgressDialog(), TransferProgressDialog::kDone);
    // Two pictures share maker and camera, yet each question comes once: the first picture's
    // answers serve the second.
    QCOMPARE(questions, (QStringList{"カメラメーカーの新規登録", "カメラ機種の新規登録"}));
    QCOMPARE(answerer.boxes,
             (QStringList{"メーカーの検出|新しいカメラメーカーの情報を検出しました.",
                          "機種の検出|新しいカメラ機種の情報を検出しました."}));
    QVERIFY(fs::exists(Save() + "/ソニー/2006/2006-01-02_03-04-11.JPG"));
    QVERIFY(fs::exists(dir_->path() / "MakerAndCameraDB.txt"));
  }

  // A maker's name that the question's own check refuses (a comma) is proposed as it would be
  // stored: Enter takes it at once, and the picture is filed under it.
  void aRefusedNameIsProposedAsItWouldBeStored() {
    Pictures(1, "Minolta Co., Ltd.");
    TransferProgressDialog dialog;
    QStringList proposals;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      auto* question = qobject_cast<NewSortingNameDialog*>(window);
      if (!question || !question->isVisible())
        return;
      auto* field = question->findChild<QLineEdit*>("sortName");
      proposals << field->text();
      QTest::keyClick(field, Qt::Key_Return);
    });
    dialog.SetTransferParams(Params());
    QCOMPARE(dialog.RunProgressDialog(), TransferProgressDialog::kDone);
    // The maker is asked about first. Its comma, one of the forbidden characters, has become an
    // underscore, while spaces and full stops stay.
    QCOMPARE(proposals.first(), QString("Minolta Co._ Ltd."));
    QCOMPARE(answerer.boxes.size(), 2);  // the two notices, no error box
    QVERIFY(fs::exists(Save() + "/Minolta Co._ Ltd."));
  }
};

}  // namespace lumidrop

// The test object is made in a callback, so RunWindowTest decides when it is constructed.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::TransferProgressDialogTest>();
      });
}

#include "transfer_progress_dialog_test.moc"
