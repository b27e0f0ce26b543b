// The new-name question, the database editor, the result window and the splash window.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "dialogs/database_editor_dialog.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "dialogs/splash_window.h"
#include "dialogs/transfer_result_dialog.h"
#include "metadata/maker_camera_db.h"
#include "metadata/text_encoding.h"
#include "support/modal_answerer.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

// Each slot builds its own dialog and finds the widgets by object name, so renaming a widget makes
// findChild return null here.
class WindowsTest : public QObject {
  Q_OBJECT

  static void Prepare(NewSortingNameDialog& dialog) {
    // Fills the fields a caller must set before exec(). SortName starts equal to ExifName and
    // serves as the proposal, which is what remains if the question is dismissed.
    dialog.Caption = "カメラメーカーの新規登録";
    dialog.ExifLabel = "EXIF内のメーカー名";
    dialog.SortLabel = "振り分け用のメーカー名";
    dialog.FilePath = "/media/card/DCIM/100MSDCF/DSC00001.JPG";
    dialog.ExifName = dialog.SortName = "SONY";
  }

 private slots:
  void newNameRefusesForbiddenAndControlCharactersAndAcceptsJapanese() {
    NewSortingNameDialog dialog;
    Prepare(dialog);
    // A slash, and a line break or tab pasted in: each refused with the same message.
    const QStringList refused = {"ソニー/α", "ソニー\nα", "ソニー\tα",
                                 QString("ソニー") + QChar(0x7F)};
    // Counts the answers given so far, while answerer.boxes counts the refusals already shown. The
    // next answer is due only when the two are equal.
    int step = 0;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      // The callback is also given the message boxes; those are left to the answerer, which
      // records them.
      if (window != &dialog)
        return;
      auto* field = dialog.findChild<QLineEdit*>("sortName");
      if (step == 0)
        QCOMPARE(dialog.windowTitle(), QString("カメラメーカーの新規登録"));
      // After the first refused name step is 1 but boxes may still be empty, so nothing is typed;
      // once the message is recorded both are 1 and the second name goes in.
      if (answerer.boxes.size() != step)
        return;  // the message of the last refusal is still open
      if (step > 0)
        QVERIFY(dialog.isVisible());
      field->setText(step < refused.size() ? refused[step] : QString("ソニー"));
      // Advanced before the click, because the refusal's message can bring this callback back
      // before click() returns.
      ++step;
      dialog.findChild<QPushButton*>("okButton")->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Four names refused, four messages; the fifth answer is accepted without one.
    QCOMPARE(answerer.boxes.size(), refused.size());
    for (const QString& box : answerer.boxes)
      QCOMPARE(box, QString("エラー|次の文字は使えません.\n\\ / : , ; * ? \" < > |"));
    QCOMPARE(dialog.SortName, std::string("ソニー"));
  }

  void escapeKeepsTheProposalEvenAfterARefusedAnswer() {
    NewSortingNameDialog dialog;
    Prepare(dialog);
    int step = 0;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &dialog)
        return;
      auto* field = dialog.findChild<QLineEdit*>("sortName");
      // First a forbidden name is confirmed, then, once its message has been recorded, Escape is
      // pressed. SortName must end up as neither "a:b" nor empty.
      if (step == 0) {
        field->setText("a:b");
        ++step;
        dialog.findChild<QPushButton*>("okButton")->click();
      } else if (step == 1 && !answerer.boxes.isEmpty()) {
        ++step;
        QTest::keyClick(field, Qt::Key_Escape);
      }
    });
    dialog.exec();
    QCOMPARE(dialog.SortName, std::string("SONY"));
  }

  void databaseEditorReadsAndWritesTheFilesOwnEncoding() {
    testing::TempDir dir;
    const std::string path = (dir / "MakerAndCameraDB.txt").string();
    MakerCameraDb db;
    AppendEntry(db.Makers, "Canon", "キヤノン");
    QVERIFY(SaveMakerCameraDb(path, db));
    // These bytes are the reference for both the unedited save and the refused one.
    const auto original = testing::ReadBytes(path);

    DatabaseEditorDialog editor(path);
    editor.Load();
    auto* field = editor.findChild<QPlainTextEdit*>("textField");
    QVERIFY(field->toPlainText().contains("振り分け用の名称には以下の文字は使用できません。"));
    QVERIFY(field->toPlainText().contains("\"Canon\",\t\"キヤノン\""));
    QVERIFY(editor.Save());
    QCOMPARE(testing::ReadBytes(path), original);  // nothing edited: the same CP932 bytes

    testing::ModalAnswerer answerer;
    // Adds a second maker whose sorting name contains a slash, which the check on saving has to
    // refuse.
    field->setPlainText(
        field->toPlainText().replace("\"キヤノン\"", "\"キヤノン\"\n\"Nikon\",\t\"N/X\""));
    QVERIFY(!editor.Save());
    QCOMPARE(answerer.boxes, QStringList{"エラー|次の文字は使えません.\n\\ / : , ; * ? \" < > |"});
    // The refused save has left the file untouched, so the check comes before any writing.
    QCOMPARE(testing::ReadBytes(path), original);
    // The rejected text is still in the field, so the entry can be corrected in place and saved.
    field->setPlainText(field->toPlainText().replace("N/X", "ニコン"));
    QVERIFY(editor.Save());
    MakerCameraDb saved;
    QVERIFY(LoadMakerCameraDb(path, saved) == DbLoad::kLoaded);
    QCOMPARE(saved.Makers.size(), size_t{2});
    // The new entry follows Canon, as in the text: the order of lines is kept.
    QCOMPARE(saved.Makers[1].SortName, std::string("ニコン"));
    const auto bytes = testing::ReadBytes(path);
    // Katakana in code page 932 begin with the byte 0x83, which can't start a character in UTF-8,
    // so a file rewritten as UTF-8 would be caught here.
    QVERIFY(!IsValidUtf8(std::string(bytes.begin(), bytes.end())));  // still code page 932
  }

  void resultShowsTheLogUnwrappedFromTheTop() {
    TransferResultDialog dialog;
    // The run of 300 letters makes the third line wider than the window, which the scroll bar
    // checks below depend on.
    dialog.AppendLog({"画像ファイルの転送を開始します.", "3 の転送対象ファイルがあります.",
                      "ファイル転送  " + std::string(300, 'x') + "  -->  /save/a.JPG"});
    QCOMPARE(dialog.LogText, std::string("画像ファイルの転送を開始します.\r\n"
                                         "3 の転送対象ファイルがあります.\r\n"
                                         "ファイル転送  ") +
                                 std::string(300, 'x') + "  -->  /save/a.JPG\r\n");
    dialog.show();
    auto* field = dialog.findChild<QPlainTextEdit*>("logField");
    // LogText ends with a line break, yet the field holds three blocks: that last break must not
    // appear as an empty fourth line.
    QCOMPARE(field->blockCount(), 3);
    QCOMPARE(field->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The long path is reached by scrolling sideways.
    QTRY_VERIFY(field->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(field->horizontalScrollBar()->maximum() > 0);
    QVERIFY(field->isReadOnly());
    QCOMPARE(field->document()->firstBlock().text(), QString("画像ファイルの転送を開始します."));
    QCOMPARE(dialog.windowTitle(), QString("転送処理結果"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());

    // An empty log must give an empty field, with no stray line break.
    TransferResultDialog empty;
    empty.AppendLog({});
    empty.show();
    QCOMPARE(empty.findChild<QPlainTextEdit*>("logField")->toPlainText(), QString());
  }

  void splashIsItsPictureCentredAndClosesAfterThreeSeconds() {
    // Started before the window is built, so the time measured includes its construction.
    QElapsedTimer clock;
    clock.start();
    SplashWindow splash;
    QCOMPARE(splash.windowType(), Qt::SplashScreen);  // no taskbar button
    qint64 closedAt = -1;
    bool checked = false;
    // Fires inside exec()'s event loop, one second in, and tries every early way out: Escape,
    // Return and close() must all leave the splash open.
    QTimer::singleShot(1000, &splash, [&] {
      QTest::keyClick(&splash, Qt::Key_Escape);
      QTest::keyClick(&splash, Qt::Key_Return);
      splash.close();
      // Stays false if the timer never fired as well as if the window had closed, so the single
      // check after exec() covers both.
      checked = splash.isVisible();
      QCOMPARE(splash.size(), QSize(400, 100));
      const QPoint screenCentre = splash.screen()->availableGeometry().center();
      // Centres are whole pixels, so halving odd sizes can shift them slightly; two pixels in
      // total are allowed.
      QVERIFY((splash.geometry().center() - screenCentre).manhattanLength() <= 2);
    });
    splash.exec();
    closedAt = clock.elapsed();
    QVERIFY(checked);
    // Allows the timer 10 ms of earliness and a slow machine about a second and a half of delay.
    QVERIFY2(closedAt >= 2990 && closedAt < 4500, QByteArray::number(closedAt));
  }
};

}  // namespace lumidrop

// Builds the test object only when RunWindowTest asks for it.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::WindowsTest>();
      });
}

#include "windows_test.moc"
