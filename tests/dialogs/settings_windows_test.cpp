// The confirmation dialogs and the settings sheet.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "dialogs/confirm_dialogs.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/number_spin_box.h"
#include "dialogs/settings_pages.h"
#include "dialogs/settings_sheet.h"
#include "engine/verify/import_ledger.h"
#include "platform/database_location.h"
#include "platform/identify_card.h"
#include "support/modal_answerer.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace {
// The values are given by position, so they must follow the order of AppSettings' members; a
// member inserted there shifts all after it. Each call builds a fresh copy, which lets tests use
// it both as the starting settings and as the untouched values to compare with.
AppSettings StoredSettings() {
  return AppSettings{
      1,
      1,
      1,
      1,
      1,
      1,
      1,
      1,
      2,
      1,
      2,
      0,
      50,
      0,
      "/home/ken/ピクチャ",
      "@Y年\\@Y年@M月\\@Y-@M-@D",
      "@Y-@M-@D_@h-@m-@s",
      "",
      "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,PEF,"
      "SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE",
      ""};
}
// Looks the field up by object name at any depth and gives null when there is none. The tests use
// the result directly, so renaming a field in a dialog means renaming it here too.
QLineEdit* Field(QWidget* window, const char* name) {
  return window->findChild<QLineEdit*>(name);
}
// Gives the whole spin box and not the line edit inside it, so tests can put in raw text such as
// "x" that is no number.
NumberSpinBox* Number(QWidget* window, const char* name) {
  return window->findChild<NumberSpinBox*>(name);
}
// Presses Tab until the named push button has the focus, then Enter; false if it never got it.
bool TabToAndPressEnter(QWidget* window, const char* buttonName) {
  auto* button = window->findChild<QPushButton*>(buttonName);
  // A chooser that just closed leaves no window active under the offscreen platform.
  if (!QApplication::activeWindow())
    QApplication::setActiveWindow(window);
  // The limit of 60 presses ends the search when the button cannot be reached by Tab. The key goes
  // to whatever has the focus, or to the window while nothing has.
  for (int i = 0; i < 60 && QApplication::focusWidget() != button; ++i)
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                    Qt::Key_Tab);
  if (QApplication::focusWidget() != button)
    return false;
  // Pressed from the event loop, so that a window it opens does not nest in the caller.
  QTimer::singleShot(0, button, [button] { QTest::keyClick(button, Qt::Key_Return); });
  // True means that the press is queued, not that it has happened. Callers see its effect in a
  // later call of their answerer.
  return true;
}
// Closes an open file or folder chooser; its title, or nothing when none is open.
QString CloseOpenChooser() {
  // An empty result doubles as "none open", which is why callers test isEmpty(). The title is read
  // before reject() closes the chooser.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* chooser = qobject_cast<QFileDialog*>(window); chooser && chooser->isVisible()) {
      const QString title = chooser->windowTitle();
      chooser->reject();
      return title;
    }
  }
  return {};
}
// In the "title|text" form in which ModalAnswerer keeps a box. This is the wording that includes
// the backslash, used for file names and type lists.
const char* kNameMessage = "エラー|次の文字は使えません.\n\\ / : , ; * ? \" < > |";
}  // namespace

// exec() and RunSheet() block, so a test puts its actions into a ModalAnswerer callback made
// beforehand. The callback can run several times and for other windows, hence the check of
// `window` and the step counters. Message boxes are answered and collected in `boxes`. A result of
// 1 means started or accepted, 2 cancelled.
class SettingsWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void simpleConfirmationShowsTheCardAndCount() {
    SimpleConfirmDialog dialog;
    dialog.Caption = DetectedCardCaption();
    // The volume name goes straight in front of the text, with no space between, as the expected
    // headline shows.
    dialog.HeadlineText = DetectedCardHeadline("EOS_DIGITAL");
    dialog.CountText = ConfirmCountText(3);
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &dialog)
        return;
      QCOMPARE(dialog.windowTitle(), QString("デジタルカメラ（リムーバブルディスク）の検出"));
      QCOMPARE(dialog.findChild<QLabel*>("countLine")->text(),
               QString("転送対象のファイルが 3 あります."));
      QCOMPARE(
          dialog.findChild<QLabel*>("headline")->text(),
          QString("EOS_DIGITALドライブにデジタルカメラ（リムーバブルディスク）を検出しました."));
      // No button has been pressed or tabbed to: Enter in the freshly opened window starts the
      // transfer.
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), 1);

    SimpleConfirmDialog cancelled;
    testing::ModalAnswerer escape([&](QWidget* window) {
      if (window == &cancelled)
        QTest::keyClick(&cancelled, Qt::Key_Escape);
    });
    QCOMPARE(cancelled.exec(), 2);
  }

  // The same backslash is typed into both templates. The folder template accepts it and the file
  // template does not, so one box is expected and the second attempt starts with the folder
  // template unchanged.
  void extendedRefusesABackslashInTheFileTemplateAndThenStarts() {
    ExtendedConfirmDialog dialog;
    dialog.Settings = StoredSettings();
    dialog.Caption = ImportCaption();
    int step = 0;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &dialog)
        return;
      QLineEdit* file = Field(&dialog, "filenameFormat");
      if (step == 0) {
        // Advanced before the key press, because the press brings up a box with its own event
        // loop, from which this callback can be called again.
        ++step;
        QCOMPARE(file->text(), QString("@Y-@M-@D_@h-@m-@s"));
        file->setText("@Y\\@M");
        Field(&dialog, "dirFormat")->setText("%M\\@Y");
        // Enter is refused with the box; the dialog stays open and the next step corrects the
        // field.
        QTest::keyClick(&dialog, Qt::Key_Return);
      } else if (step == 1 && answerer.boxes.size() == 1) {
        ++step;
        // The refused text is still in the field and has not been reset to the stored template.
        QCOMPARE(file->text(), QString("@Y\\@M"));
        file->setText("@Y@M");
        dialog.findChild<QPushButton*>("startButton")->click();
      }
    });
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(answerer.boxes, QStringList{kNameMessage});
    QCOMPARE(dialog.Settings.FilenameFormat, std::string("@Y@M"));
    QCOMPARE(dialog.Settings.DirFormat, std::string("%M\\@Y"));
  }

  // The camera clock correction of one transfer: empty fields are none; a sign, hours, minutes
  // and seconds give the seconds to add; minutes of 60 are refused with a box, and the fields
  // stay as typed.
  void extendedTakesATimeShiftForThisTransferOnly() {
    // Sign 1 subtracts: 1 hour 30 minutes is 3600 + 1800, so -5400. An empty part counts as zero,
    // and 8760 hours, a year of 365 days, are still accepted. In the refused case the result stays
    // 0.
    struct Case {
      int sign;
      const char *hours, *minutes, *seconds;
      bool refused;
      std::int64_t shift;
    } cases[] = {
        {0, "", "", "", false, 0},
        {1, "1", "30", "", false, -5400},
        {0, "8760", "", "5", false, 8760 * 3600 + 5},
        {0, "", "60", "", true, 0},
    };
    for (const Case& c : cases) {
      // A new dialog for each case, so its correction fields must be empty whatever the case
      // before entered.
      ExtendedConfirmDialog dialog;
      dialog.Settings = StoredSettings();
      int step = 0;
      testing::ModalAnswerer answerer([&](QWidget* window) {
        if (window != &dialog)
          return;
        if (step == 0) {
          ++step;
          QVERIFY(Field(&dialog, "timeShiftHours")->text().isEmpty());
          dialog.findChild<QComboBox*>("timeShiftSign")->setCurrentIndex(c.sign);
          Field(&dialog, "timeShiftHours")->setText(c.hours);
          Field(&dialog, "timeShiftMinutes")->setText(c.minutes);
          Field(&dialog, "timeShiftSeconds")->setText(c.seconds);
          dialog.findChild<QPushButton*>("startButton")->click();
        } else if (step == 1 && answerer.boxes.size() == 1) {
          ++step;
          QCOMPARE(Field(&dialog, "timeShiftMinutes")->text(), QString(c.minutes));
          // A refused dialog stays open, so it is cancelled here to let exec() return; that is why
          // 2 is expected for that case.
          dialog.findChild<QPushButton*>("cancelButton")->click();
        }
      });
      QCOMPARE(dialog.exec(), c.refused ? 2 : 1);
      QCOMPARE(answerer.boxes.size(), c.refused ? 1 : 0);
      if (c.refused)
        QCOMPARE(answerer.boxes[0],
                 QString("エラー|") + QString::fromStdString(TimeShiftMessage()));
      QCOMPARE(dialog.TimeShiftSeconds, c.shift);
    }
  }

  // A backup folder inside the save folder is refused with a box and the dialog stays; another
  // folder is taken for this transfer.
  void extendedTakesABackupFolderBesideTheSaveFolder() {
    ExtendedConfirmDialog dialog;
    dialog.Settings = StoredSettings();
    // Built from the stored save folder, so it stays inside it if that value is changed.
    const QString inside = QString::fromStdString(StoredSettings().SaveDir) + "/copy";
    int step = 0;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &dialog)
        return;
      if (step == 0) {
        ++step;
        QVERIFY(Field(&dialog, "backupDir")->text().isEmpty());
        Field(&dialog, "backupDir")->setText(inside);
        dialog.findChild<QPushButton*>("startButton")->click();
      } else if (step == 1 && answerer.boxes.size() == 1) {
        ++step;
        QCOMPARE(Field(&dialog, "backupDir")->text(), inside);
        // Lies outside the save folder. No second box is expected, and this path is what the
        // settings hold afterwards.
        Field(&dialog, "backupDir")->setText("/media/backup/pictures");
        dialog.findChild<QPushButton*>("startButton")->click();
      }
    });
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(answerer.boxes,
             QStringList{"エラー|バックアップ先には、保存フォルダと重ならないフォルダを指定して"
                         "ください."});
    QCOMPARE(dialog.Settings.BackupDir, std::string("/media/backup/pictures"));
  }

  // Edits live in the widgets until the dialog is started. Escape after changing a text and a
  // choice must therefore leave Settings as it was, with OverWrite still 2 and not 0.
  void escapeLeavesTheCallersValuesUntouched() {
    ExtendedConfirmDialog dialog;
    dialog.Settings = StoredSettings();
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &dialog)
        return;
      Field(&dialog, "saveDir")->setText("/elsewhere");
      dialog.findChild<QComboBox*>("overWrite")->setCurrentIndex(0);
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), 2);
    QCOMPARE(dialog.Settings.SaveDir, StoredSettings().SaveDir);
    QCOMPARE(dialog.Settings.OverWrite, 2);
  }

  // Forbidden characters are looked for on OK and not on leaving a page, so the bad list can be
  // left behind while another page is shown. The sheet then returns to the page with the field.
  void sheetReopensOnThePageOfTheBadFieldAndCancelDropsEdits() {
    SettingsSheet sheet("Lumidropの設定", SettingsSheet::kFileNames);
    sheet.Settings = StoredSettings();
    auto* tabs = sheet.findChild<QTabWidget*>("tabs");
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i) labels << tabs->tabText(i);
    // The labels are compared in order because the page constants are used as tab indexes.
    QCOMPARE(labels, (QStringList{"フォルダ処理に関する設定", "ファイル名に関する設定",
                                  "転送に関する設定", "監視処理に関する設定", "Lumidropについて"}));
    int step = 0;
    QStringList pagesSeen;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &sheet)
        return;
      if (step == 0) {
        ++step;
        // The semicolon is refused in the type list.
        Field(&sheet, "exts")->setText("JPG;TIF");
        Field(&sheet, "saveDir")->setText("/never/shown/page");  // page 0 never shown: not read
        tabs->setCurrentIndex(SettingsSheet::kAbout);
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      } else if (step == 1) {
        ++step;
        pagesSeen << tabs->tabText(sheet.CurrentPage());
        QCOMPARE(Field(&sheet, "exts")->text(), QString("JPG;TIF"));
        // Cancel ends the sheet, as OK would be refused again with the list still bad.
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Cancel)->click();
      }
    });
    QCOMPARE(sheet.RunSheet(), 2);
    QCOMPARE(answerer.boxes, QStringList{kNameMessage});
    QCOMPARE(pagesSeen, QStringList{"ファイル名に関する設定"});
    // The text typed on the first page must not have reached the settings.
    QCOMPARE(sheet.Settings.SaveDir, StoredSettings().SaveDir);
  }

  void forgettingACardDropsItsRowsFromTheLedger() {
    testing::TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    const std::string card = (dir.path() / "card").string();
    std::filesystem::create_directories(card);
    // Taken from the same folder that is later given to the page, so the rows below carry the id
    // the page will look for.
    const std::string cardId = IdentifyCard(card).id;
    {
      // The block closes this ledger before the page works on the same file.
      std::string problem;
      auto ledger = ImportLedger::Open(UserImportLedgerPath(), problem);
      QVERIFY2(ledger, problem.c_str());
      for (const char* path : {"DCIM/IMG_0001.JPG", "DCIM/IMG_0002.JPG"})
        QVERIFY(ledger->Record({cardId, path, 10, 1, "", "/save/x", "", 1}));
      // Same path, size and time as one of the rows above; only the card differs. Forgetting by
      // path alone would remove this row as well.
      QVERIFY(ledger->Record({"uuid:other", "DCIM/IMG_0001.JPG", 10, 1, "", "/save/y", "", 1}));
    }
    AppSettings values = StoredSettings();
    TransferPage page(values);
    // Stands in for the folder chooser, so that the button goes straight on with this card.
    page.ChooseCardFolder = [&card] { return QString::fromStdString(card); };
    page.show();
    // The callback has nothing to do, but the answerer is still needed to close the box that
    // click() brings up and to keep its text.
    testing::ModalAnswerer answerer([](QWidget*) {});
    page.findChild<QPushButton*>("forgetCard")->click();
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY2(answerer.boxes[0].contains("取り込みの記録から 2 件を消しました."),
             qPrintable(answerer.boxes[0]));
    // The card as the user chose it, not the ledger's key for it.
    QVERIFY2(answerer.boxes[0].contains(QString::fromStdString(card)),
             qPrintable(answerer.boxes[0]));
    QVERIFY2(!answerer.boxes[0].contains("path:"), qPrintable(answerer.boxes[0]));
    std::string problem;
    // Opened afresh, so the answers come from the file and not from an object that was in use
    // before.
    auto ledger = ImportLedger::Open(UserImportLedgerPath(), problem);
    QVERIFY(!ledger->Imported(cardId, "DCIM/IMG_0001.JPG", 10, 1));
    QVERIFY(ledger->Imported("uuid:other", "DCIM/IMG_0001.JPG", 10, 1));
    ::unsetenv("XDG_DATA_HOME");
  }

  void aListKeptFromBeforeSidecarsIsOfferedThemNeverChangedUnasked() {
    const QString before =
        "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,PEF,"
        "SRW,3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG";
    // Types already in the list are recognised whatever their case and keep their spelling:
    // "JPG,xmp" gains just THM and AAE. Declining leaves the list as it was, and one that has all
    // three is not offered anything.
    struct Case {
      QString stored;
      bool offered;
      bool accept;
      QString saved;
    } cases[] = {
        {before, true, true, before + ",XMP,THM,AAE"},
        {before, true, false, before},
        {"JPG,xmp", true, true, "JPG,xmp,THM,AAE"},
        {QString::fromUtf8(kDefaultExts), false, false, QString::fromUtf8(kDefaultExts)},
        {"", false, false, ""},  // empty: the default list, which has them
    };
    for (const Case& c : cases) {
      // Opened on the page that holds the button, because isVisible() is false for a widget on a
      // page not shown.
      SettingsSheet sheet("Lumidropの設定", SettingsSheet::kFileNames);
      sheet.Settings = StoredSettings();
      sheet.Settings.Exts = c.stored.toStdString();
      bool offered = false;
      testing::ModalAnswerer answerer([&](QWidget* window) {
        if (window != &sheet)
          return;
        auto* add = sheet.findChild<QPushButton*>("addSidecars");
        offered = add->isVisible();
        if (c.accept) {
          // Once the types are added nothing is missing any more, so the offer disappears at once.
          add->click();
          QVERIFY(!add->isVisible());
        }
        // Pressed whether or not the offer was taken, so the declined list goes through saving too
        // and must come out the same.
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      });
      QCOMPARE(sheet.RunSheet(), 1);
      QCOMPARE(offered, c.offered);
      QCOMPARE(QString::fromStdString(sheet.Settings.Exts), c.saved);
    }
  }

  // Unlike a forbidden character, text that is no number is refused as early as the change of
  // page. The attempt to leave and the OK after it give one box each, so two are expected.
  void numberFieldWithoutANumberBlocksLeavingThePageAndOk() {
    SettingsSheet sheet("Lumidropの設定", SettingsSheet::kTransfer);
    sheet.Settings = StoredSettings();
    auto* tabs = sheet.findChild<QTabWidget*>("tabs");
    int step = 0;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &sheet)
        return;
      if (step == 0) {
        ++step;
        Number(&sheet, "minFileSize")->SetText("x");
        tabs->setCurrentIndex(SettingsSheet::kWatching);
        // The tab change was turned back, so the sheet is still on the page with the field.
        QCOMPARE(sheet.CurrentPage(), int(SettingsSheet::kTransfer));
        // The second refusal; the next step waits for both boxes before it types a number.
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      } else if (step == 1 && answerer.boxes.size() == 2) {
        ++step;
        QVERIFY(sheet.isVisible());
        QCOMPARE(Number(&sheet, "minFileSize")->Text(), QString("x"));  // as typed, not replaced
        Number(&sheet, "minFileSize")->SetText("120");
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      }
    });
    QCOMPARE(sheet.RunSheet(), 1);
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes[0], QString("Lumidrop|正の整数を入力してください。"));
    QCOMPARE(sheet.Settings.MinFileSize, 120);
  }

  void enterOnAFocusedButtonPressesThatButton() {
    // Tab to キャンセル and Enter: cancelled, in both confirmation dialogs.
    {
      // The block ends this dialog and its answerer before the next pair is made, so two answerers
      // never watch at the same time.
      SimpleConfirmDialog simple;
      bool reached = false;
      testing::ModalAnswerer answerSimple([&](QWidget* window) {
        // Once the button was reached the press is already queued, and pressing again would hit a
        // window that is closing.
        if (window == &simple && !reached)
          reached = TabToAndPressEnter(&simple, "cancelButton");
      });
      QCOMPARE(simple.exec(), 2);
      QVERIFY(reached);
    }
    {
      ExtendedConfirmDialog extended;
      extended.Settings = StoredSettings();
      int step = 0;
      QStringList choosers;
      // An open chooser is dealt with first, and the callback then returns: walking the focus of
      // the dialog beneath it would do nothing useful. The step advances only when the button was
      // reached, so a failed try is repeated at the next call.
      testing::ModalAnswerer answerExtended([&](QWidget*) {
        // Tab to "..." and Enter opened the folder chooser; close it.
        if (const QString chooser = CloseOpenChooser(); !chooser.isEmpty()) {
          choosers << chooser;
          return;
        }
        if (step == 0 && TabToAndPressEnter(&extended, "browseSaveDir"))
          step = 1;
        else if (step == 1 && choosers.size() == 1 && TabToAndPressEnter(&extended, "cancelButton"))
          step = 2;
      });
      QCOMPARE(extended.exec(), 2);
      QCOMPARE(step, 2);
      QCOMPARE(choosers, QStringList{"保存フォルダの選択"});
    }

    // On the settings sheet Enter on "..." opens the chooser and the sheet stays open.
    SettingsSheet sheet("Lumidropの設定", SettingsSheet::kFolders);
    sheet.Settings = StoredSettings();
    sheet.Settings.SaveDir = "/elsewhere";
    QStringList sheetChoosers;
    bool pressed = false;
    testing::ModalAnswerer answerSheet([&](QWidget*) {
      if (const QString chooser = CloseOpenChooser(); !chooser.isEmpty()) {
        sheetChoosers << chooser;
        return;
      }
      if (!pressed)
        pressed = TabToAndPressEnter(&sheet, "browseSaveDir");
      else if (sheetChoosers.size() == 1)
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(sheet.RunSheet(), 2);
    QCOMPARE(sheetChoosers, QStringList{"保存フォルダの選択"});
    // A chooser closed without picking a folder leaves the value alone.
    QCOMPARE(sheet.Settings.SaveDir, std::string("/elsewhere"));
  }

  // Uses show() instead of exec(), so the input can be sent line by line without a callback. Each
  // count builds on the one before: 1, 2, 12, 0, 1, 2.
  void numberFieldsStepByArrowsKeysAndWheelWithinZeroAndUp() {
    ExtendedConfirmDialog dialog;
    dialog.Settings = StoredSettings();
    dialog.Settings.Figure = 1;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    NumberSpinBox* figure = Number(&dialog, "figure");
    QCOMPARE(figure->minimum(), 0);
    // The largest 32-bit signed integer, so the field itself sets no narrower limit.
    QCOMPARE(figure->maximum(), 2147483647);
    figure->setFocus();
    QTest::keyClick(figure, Qt::Key_Up);
    QCOMPARE(figure->Text(), QString("2"));
    QTest::keyClick(figure, Qt::Key_PageUp);  // ten at a time
    QCOMPARE(figure->Text(), QString("12"));
    // From 12 the first press gives 2; the second stops at 0 and does not go to -8, and the third
    // changes nothing.
    for (int i = 0; i < 3; ++i) QTest::keyClick(figure, Qt::Key_PageDown);
    QCOMPARE(figure->Text(), QString("0"));  // never below 0
    QTest::keyClick(figure, Qt::Key_Down);
    QCOMPARE(figure->Text(), QString("0"));

    // The mouse: the up arrow at the right edge, and the wheel.
    const QRect box = figure->rect();
    // Four pixels in from the top right corner, which must fall on the up arrow.
    QTest::mouseClick(figure, Qt::LeftButton, {}, QPoint(box.right() - 4, box.top() + 4));
    QCOMPARE(figure->Text(), QString("1"));
    // 120 is one notch of an ordinary wheel; a positive value turns it away from the user and
    // steps up by one.
    QWheelEvent wheel(QPointF(box.center()), figure->mapToGlobal(QPointF(box.center())), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(figure, &wheel);
    QCOMPARE(figure->Text(), QString("2"));

    // Typed text stays as typed until the dialog reads it: no number, the message, no start.
    QTest::keyClick(figure, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(figure, "x");
    // Leaving the field is when a spin box would normally correct its text; here "x" must survive.
    QTest::keyClick(figure, Qt::Key_Tab);
    QCOMPARE(figure->Text(), QString("x"));
    // Made before Enter, since the box appears during that key press and has to be answered for it
    // to return.
    testing::ModalAnswerer answerer;
    QTest::keyClick(figure, Qt::Key_Return);
    // Still open: the refused number kept the dialog from starting.
    QVERIFY(dialog.isVisible());
    QCOMPARE(answerer.boxes, QStringList{"Lumidrop|正の整数を入力してください。"});
  }
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::SettingsWindowsTest>();
      });
}

#include "settings_windows_test.moc"
