// The window of "取り込んだファイルの検査" on a save folder with a certificate.
#include "dialogs/verify_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include "base/sha256.h"
#include "dialogs/desktop_ui.h"
#include "engine/verify/import_certificate.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace fs = std::filesystem;

class VerifyDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Certifies four files, then changes one and removes another, so that each kind of problem
  // occurs exactly once.
  void listsEveryChangedAndMissingFileAndSumsUp() {
    testing::TempDir save;
    ImportCertificate certificate(save.str(), 1'700'000'000);
    for (int i = 0; i < 4; ++i) {
      const fs::path file = save / ("2026年/IMG_000" + std::to_string(i) + ".JPG");
      fs::create_directories(file.parent_path());
      testing::WriteBytes(file, testing::MakeJpeg(32, 32, nullptr, i));
      certificate.Add(file.string(), Sha256OfFile(file.string()));
    }
    std::error_code error;
    // The certificate has to be finished before the files are touched, as it must describe their
    // original state.
    QVERIFY(!certificate.Finish({}, error).empty());
    testing::WriteText(save / "2026年/IMG_0001.JPG", "edited");
    fs::remove(save / "2026年/IMG_0002.JPG");

    VerifyDialog dialog(save.str());
    dialog.show();
    // The check is still going on when show() returns; this keeps the event loop running until it
    // ends, for at most ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Finished(), 10000);
    auto* list = dialog.findChild<QListWidget*>("problems");
    QCOMPARE(list->count(), 2);
    // Missing files are listed before changed ones, although IMG_0001 comes first by name.
    QCOMPARE(list->item(0)->text(), QStringLiteral("見つかりません: 2026年/IMG_0002.JPG"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("内容が変わっています: 2026年/IMG_0001.JPG"));
    // The missing file is included in the four.
    QCOMPARE(dialog.findChild<QLabel*>("summary")->text(),
             QStringLiteral("4 件のファイルを検査しました. 見つからないファイル 1 件, "
                            "内容が変わったファイル 1 件."));
    auto* bar = dialog.findChild<QProgressBar*>("progress");
    QCOMPARE(bar->value(), bar->maximum());
  }

  // With nothing to check the dialog must still reach its finished state and explain itself in the
  // summary, not wait forever.
  void aFolderWithoutCertificatesSaysSo() {
    testing::TempDir save;
    VerifyDialog dialog(save.str());
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Finished(), 10000);
    QVERIFY(dialog.findChild<QLabel*>("summary")->text().startsWith(
        QStringLiteral("検査の記録がありません")));
  }
};

}  // namespace lumidrop

// The session bus passed to the callback isn't needed by these tests.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::VerifyDialogTest>();
      });
}

#include "verify_dialog_test.moc"
