// The confirmation dialogs and the settings sheet.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "dialogs/japanese_ui.h"
#include "dialogs/setting_sheet_dlg.h"
#include "dialogs/transfer_confirm_dlgs.h"
#include "support/modal_answerer.h"

namespace lumidrop {

namespace {
AppSettings StoredSettings() {
  return AppSettings{1,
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
                     "/home/ken/ピクチャ",
                     "@Y年\\@Y年@M月\\@Y-@M-@D",
                     "@Y-@M-@D_@h-@m-@s",
                     "",
                     "JPG,TIF,MOV,MPG,AVI,MP4"};
}
QLineEdit* Field(QWidget* window, const char* name) {
  return window->findChild<QLineEdit*>(name);
}
const char* kNameMessage = "エラー|次の文字は使えません.\n\\ / : , ; * ? \" < > |";
}  // namespace

class SettingsWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void simpleConfirmationShowsTheCardAndCount() {
    CTransferConfirmSimpleDlg dialog;
    dialog.Caption = kDetectedCardCaption;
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
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), 1);

    CTransferConfirmSimpleDlg cancelled;
    testing::ModalAnswerer escape([&](QWidget* window) {
      if (window == &cancelled)
        QTest::keyClick(&cancelled, Qt::Key_Escape);
    });
    QCOMPARE(cancelled.exec(), 2);
  }

  void extendedRefusesABackslashInTheFileTemplateAndThenStarts() {
    CTransferConfirmDlg dialog;
    dialog.Settings = StoredSettings();
    dialog.Caption = kImportCaption;
    int step = 0;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &dialog)
        return;
      QLineEdit* file = Field(&dialog, "filenameFormat");
      if (step == 0) {
        ++step;
        QCOMPARE(file->text(), QString("@Y-@M-@D_@h-@m-@s"));
        file->setText("@Y\\@M");
        Field(&dialog, "dirFormat")->setText("%M\\@Y");
        QTest::keyClick(&dialog, Qt::Key_Return);
      } else if (step == 1 && answerer.boxes.size() == 1) {
        ++step;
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

  void escapeLeavesTheCallersValuesUntouched() {
    CTransferConfirmDlg dialog;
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

  void sheetReopensOnThePageOfTheBadFieldAndCancelDropsEdits() {
    CSettingSheetDlg sheet("Lumidropの設定", CSettingSheetDlg::kFileNames);
    sheet.Settings = StoredSettings();
    auto* tabs = sheet.findChild<QTabWidget*>("tabs");
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i) labels << tabs->tabText(i);
    QCOMPARE(labels, (QStringList{"フォルダ処理に関する設定", "ファイル名に関する設定",
                                  "転送に関する設定", "監視処理に関する設定", "Lumidropについて"}));
    int step = 0;
    QStringList pagesSeen;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &sheet)
        return;
      if (step == 0) {
        ++step;
        Field(&sheet, "exts")->setText("JPG;TIF");
        Field(&sheet, "saveDir")->setText("/never/shown/page");  // page 0 never shown: not read
        tabs->setCurrentIndex(CSettingSheetDlg::kAbout);
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      } else if (step == 1) {
        ++step;
        pagesSeen << tabs->tabText(sheet.CurrentPage());
        QCOMPARE(Field(&sheet, "exts")->text(), QString("JPG;TIF"));
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Cancel)->click();
      }
    });
    QCOMPARE(sheet.RunSheet(), 2);
    QCOMPARE(answerer.boxes, QStringList{kNameMessage});
    QCOMPARE(pagesSeen, QStringList{"ファイル名に関する設定"});
    QCOMPARE(sheet.Settings.SaveDir, StoredSettings().SaveDir);
  }

  void numberFieldWithoutANumberBlocksLeavingThePageAndOk() {
    CSettingSheetDlg sheet("Lumidropの設定", CSettingSheetDlg::kTransfer);
    sheet.Settings = StoredSettings();
    auto* tabs = sheet.findChild<QTabWidget*>("tabs");
    int step = 0;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      if (window != &sheet)
        return;
      if (step == 0) {
        ++step;
        Field(&sheet, "minFileSize")->setText("x");
        tabs->setCurrentIndex(CSettingSheetDlg::kWatching);
        QCOMPARE(sheet.CurrentPage(), int(CSettingSheetDlg::kTransfer));
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      } else if (step == 1 && answerer.boxes.size() == 2) {
        ++step;
        QVERIFY(sheet.isVisible());
        Field(&sheet, "minFileSize")->setText("120");
        sheet.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      }
    });
    QCOMPARE(sheet.RunSheet(), 1);
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes[0], QString("Lumidrop|正の整数を入力してください。"));
    QCOMPARE(sheet.Settings.MinFileSize, 120);
  }

  void numberArrowsStepWithinZeroAndUp() {
    CTransferConfirmDlg dialog;
    dialog.Settings = StoredSettings();
    dialog.Settings.Figure = 1;
    dialog.show();
    QLineEdit* figure = Field(&dialog, "figure");
    const auto arrow = [figure](const char* name) { figure->findChild<QAction*>(name)->trigger(); };
    arrow("up");
    QCOMPARE(figure->text(), QString("2"));
    arrow("down");
    arrow("down");
    arrow("down");
    QCOMPARE(figure->text(), QString("0"));
  }
};

}  // namespace lumidrop

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lumidrop::SetUpJapaneseUi(app);
  lumidrop::SettingsWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "settings_windows_test.moc"
