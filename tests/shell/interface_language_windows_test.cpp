// Every window in the language the desktop's locale chooses: English under an English locale
// (no Japanese text apart from the folder names in fields), the Japanese texts byte for byte
// under a Japanese one. LUMIDROP_EXPECTED_LANGUAGE ("en" or "ja") says which the test's locale
// should give.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include "dialogs/confirm_dialogs.h"
#include "dialogs/database_editor_dialog.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/dialog_services.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "dialogs/settings_sheet.h"
#include "dialogs/transfer_progress_dialog.h"
#include "dialogs/transfer_result_dialog.h"
#include "dialogs/verify_dialog.h"
#include "metadata/new_name_prompt.h"
#include "settings/memory_settings_store.h"
#include "shell/command_window.h"
#include "shell/tray_app.h"
#include "shell/tray_frame.h"
#include "support/japanese_text.h"
#include "support/no_media.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {
namespace {

using testing::HasJapanese;

// Every text a person reads in a window: its title, labels, buttons, group titles, tabs, list
// choices, hints and tips (the values in its fields are the user's, not the window's).
QStringList TextsOf(QWidget& window) {
  QStringList texts{window.windowTitle()};
  // findChildren goes down through all levels and also returns widgets on tab pages that are not
  // in front, so one call covers the whole window.
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    texts << widget->toolTip();
    if (auto* label = qobject_cast<QLabel*>(widget))
      texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
      texts << group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
      texts << edit->placeholderText();
    if (auto* tabs = qobject_cast<QTabWidget*>(widget))
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  }
  // Many widgets have no tip or text. If their empty strings stayed in, the final check for an
  // empty list could not notice a window without texts.
  texts.removeAll(QString());
  return texts;
}

QStringList TextsOf(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) {
    texts << action->text();
    // The title of a submenu is taken as an entry, and its items follow by recursion at any depth.
    if (action->menu())
      texts << TextsOf(*action->menu());
  }
  texts.removeAll(QString());
  return texts;
}

// Collects the texts of the windows in seen_ and checks them together at the end. The expected
// language is read from the environment when the object is built, so one program serves both
// locales; any value other than "en", even none, means Japanese.
class InterfaceLanguageWindowsTest : public QObject {
  Q_OBJECT

  bool english_ = qEnvironmentVariable("LUMIDROP_EXPECTED_LANGUAGE") == QLatin1String("en");
  QMap<QString, QStringList> seen_;  // window → its texts

  // The window is shown and its events are handled before reading, so texts set on showing are in
  // place. A name used twice would replace the earlier entry, so each window or page needs its
  // own.
  void Look(const QString& name, QWidget& window) {
    window.show();
    QApplication::processEvents();
    seen_[name] = TextsOf(window);
    window.hide();
  }

 private slots:
  void theLocaleChoosesTheLanguage() {
    QCOMPARE(CurrentUiLanguage(), english_ ? UiLanguage::English : UiLanguage::Japanese);
  }

  void theManualIsInItToo() {
    // The change of folder holds for the whole process, so it still applies in the slot that runs
    // next.
    QVERIFY(QDir::setCurrent(QStringLiteral(LUMIDROP_PROGRAM_DIR)));
    const QString manual = FindManual();
    QVERIFY2(manual.endsWith(english_ ? QStringLiteral("/マニュアル/en/index.htm")
                                      : QStringLiteral("/src/マニュアル/index.htm")),
             qPrintable(manual));
  }

  // The windows are built in blocks, so each group is destroyed before the next one is made. Their
  // texts outlive them in seen_, where the loop at the end goes through them.
  void everyWindowSpeaksIt() {
    testing::TempDir dir;
    AppSettings settings;
    settings.SaveDir = dir.str();
    {
      SettingsSheet sheet(QCoreApplication::translate("Tray", "Lumidropの設定"), 0);
      sheet.Settings = settings;
      sheet.show();
      auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("tabs"));
      QVERIFY(tabs);
      // Each page is brought to the front and recorded under its own key, "settings 0" and so on,
      // so a text that changes with the page is caught too.
      for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        Look(QStringLiteral("settings %1").arg(page), sheet);
      }
      QStringList tabTexts;
      for (int page = 0; page < tabs->count(); ++page) tabTexts << tabs->tabText(page);
      const QStringList expected =
          english_ ? QStringList{"Folders", "File names", "Transfer", "Watching", "About Lumidrop"}
                   : QStringList{"フォルダ処理に関する設定", "ファイル名に関する設定",
                                 "転送に関する設定", "監視処理に関する設定", "Lumidropについて"};
      // Titles are compared as a whole list, so a page that is added, dropped or moved fails here
      // in either language.
      QCOMPARE(tabTexts, expected);
    }
    {
      SimpleConfirmDialog simple;
      // The texts handed in from outside are made by the program's own functions, so their
      // translation is tested along with the labels of the window.
      simple.Caption = DetectedCardCaption();
      simple.HeadlineText = DetectedCardHeadline("EOS_DIGITAL");
      simple.CountText = ConfirmCountText(3);
      Look(QStringLiteral("simple confirmation"), simple);
      ExtendedConfirmDialog extended;
      extended.Settings = settings;
      extended.Caption = ImportCaption();
      extended.HeadlineText = ImportHeadline();
      extended.CountText = ConfirmCountText(3);
      Look(QStringLiteral("extended confirmation"), extended);
    }
    {
      TransferProgressDialog progress;
      // No transfer runs here. The byte counts are put in by hand so that RefreshProgress has
      // something to work with: 1,000,000 for the file and 3,000,000 in total.
      progress.Job().Progress.TotalBytes = 3000000;
      progress.Job().Progress.FileBytes = 1000000;
      progress.RefreshProgress();
      Look(QStringLiteral("progress"), progress);
      TransferResultDialog result;
      Look(QStringLiteral("result"), result);
    }
    {
      NewSortingNameDialog question;
      const NewNameTexts texts = TextsFor(NewNameKind::kCamera);
      question.Caption = texts.dialogCaption;
      question.ExifLabel = texts.exifLabel;
      question.SortLabel = texts.sortLabel;
      question.FilePath = dir.str() + "/IMG_0001.JPG";
      question.ExifName = question.SortName = "Canon PowerShot A85";
      Look(QStringLiteral("new name"), question);
    }
    {
      DatabaseEditorDialog editor(dir.str() + "/MakerAndCameraDB.txt");
      editor.Load();
      Look(QStringLiteral("database editor"), editor);
      VerifyDialog verify(dir.str());
      Look(QStringLiteral("verify"), verify);
    }
    {
      MemorySettingsStore store;
      testing::NoMedia media;
      TrayApp tray(store, media);
      tray.Settings = settings;
      // The menu is built without calling Start(), so no watching begins; the settings live in
      // memory and the media source is a stub.
      const auto menu = tray.Frame().BuildTrayMenu();
      const QStringList menuTexts = TextsOf(*menu);
      // A nearly empty menu would make the language check below prove little, hence the lower
      // bound; entries of submenus count towards it.
      QVERIFY(menuTexts.size() >= 15);
      QVERIFY(menuTexts.contains(english_ ? QStringLiteral("Quit") : QStringLiteral("終了")));
      seen_[QStringLiteral("tray menu")] = menuTexts;
      // The window gets the frame's own actions and a callback that does nothing, as no button is
      // pressed here.
      CommandWindow window(tray.Frame().Actions(), [](int) {});
      window.Refresh(true, true);
      Look(QStringLiteral("command window"), window);
    }

    // A window without a single text fails in both languages. The search for Japanese letters
    // applies under English, and the key in the message names the window at fault.
    for (auto it = seen_.cbegin(); it != seen_.cend(); ++it) {
      QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
      for (const QString& text : it.value()) {
        if (english_)
          QVERIFY2(!HasJapanese(text), qPrintable(it.key() + QStringLiteral(": ") + text));
      }
    }
    if (!english_) {
      // A few of the Japanese texts, byte for byte as the windows have always shown them.
      QVERIFY(seen_[QStringLiteral("extended confirmation")].contains(
          QStringLiteral("[ 転送開始 ] をクリックしてください.")));
      QVERIFY(seen_[QStringLiteral("simple confirmation")].contains(QStringLiteral(
          "EOS_DIGITALドライブにデジタルカメラ（リムーバブルディスク）を検出しました.")));
      // This label is in half-width katakana; the same word in full-width letters would not
      // compare equal.
      QVERIFY(seen_[QStringLiteral("progress")].contains(QStringLiteral("ｷｬﾝｾﾙ")));
      QVERIFY(seen_[QStringLiteral("tray menu")].contains(
          QStringLiteral("デジタルカメラ（リムーバブルドライブ）の接続を監視する")));
    }
  }
};

}  // namespace
}  // namespace lumidrop

// No language is set here, so the locale decides instead of the test setup.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{.language = std::nullopt},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::InterfaceLanguageWindowsTest>();
      });
}

#include "interface_language_windows_test.moc"
