// The tray menu and every one of its commands, on the real application object.
#include <stdlib.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "dialogs/confirm_dialogs.h"
#include "dialogs/database_editor_dialog.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/settings_sheet.h"
#include "metadata/maker_camera_db.h"
#include "metadata/maker_camera_db_update.h"
#include "platform/desktop_services.h"
#include "settings/memory_settings_store.h"
#include "settings/shell_state.h"
#include "shell/command_window.h"
#include "shell/tray_app.h"
#include "shell/tray_commands.h"
#include "shell/tray_frame.h"
#include "support/modal_answerer.h"
#include "support/no_media.h"
#include "support/test_pictures.h"
#include "support/window_test_main.h"

namespace lumidrop {

namespace {
using testing::NoMedia;

// Reads an int the application stored. A setting that was not written makes at() throw, and one
// stored as text makes std::get throw, so neither can pass for a 0.
int Number(const MemorySettingsStore& store, const char* name) {
  return std::get<int>(store.values_.at(name));
}
}  // namespace

// Qt Test calls init() before each test slot and cleanup() after it, so each case has its own
// folder, store and started application. Cases drive the shell through RunCommand(), its menus or
// its window, then read the outcome from three places: store_ for what was saved, app_->Settings
// for what is in force, and opened_ for what would have gone to the desktop. Menus and dialogs
// block the caller, so whatever answers them is set up before the command runs.
class TrayAppTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::TempDir> dir_;
  // Declared ahead of app_, as media_ is: members are destroyed in reverse order, so the
  // application goes before the two objects it was built on.
  std::unique_ptr<MemorySettingsStore> store_;
  NoMedia media_;
  std::unique_ptr<TrayApp> app_;
  // One string for each observed desktop request: kind, target and, if there are any, arguments,
  // separated by spaces, as in "path /some/folder/".
  QStringList opened_;

 private slots:
  void init() {
    dir_ = std::make_unique<testing::TempDir>();
    // Has to precede Start(): the start folder is expected to be this temporary folder, and the
    // manual is placed there by its test.
    QDir::setCurrent(QString::fromStdString(dir_->str()));
    store_ = std::make_unique<MemorySettingsStore>();
    store_->picturesFolder_ = dir_->str() + "/Pictures";
    store_->exists_ = true;
    // The starting point several cases count on: WatchDrive 1 has the poll running, ShowConfirm 1
    // differs from the first mode chosen later, and ChangeFilename 2 lets the toggle test see a
    // value other than 0 and 1.
    store_->values_ = {{"ShowSplash", 0},     {"WatchDrive", 1}, {"ShowConfirm", 1},
                       {"ChangeFilename", 2}, {"FileDelete", 0}, {"Exts", std::string("JPG")}};
    app_ = std::make_unique<TrayApp>(*store_, media_);
    QVERIFY(app_->Start());
    opened_.clear();
    // Set after Start() and after the list is cleared, so opened_ holds just what the test itself
    // causes.
    DesktopServices::SetObserverForTests(
        [this](const QString& kind, const QString& target, const QStringList& arguments) {
          opened_ << (kind + " " + target + (arguments.isEmpty() ? "" : " " + arguments.join(' ')));
        });
  }
  void cleanup() {
    // The observer captures this object, so it is taken out before anything it could report on is
    // torn down.
    DesktopServices::SetObserverForTests({});
    // The application is destroyed while its folder and store still exist; the store stays until
    // the next init() replaces it.
    app_.reset();
    dir_.reset();
  }

  void startUpLeavesTheShellIdleAndWatching() {
    QVERIFY(app_->State.Ready);
    // No stored value names an interval, so this is what start-up arrives at without one.
    QCOMPARE(app_->State.WatchIntervalSeconds, 2);
    QVERIFY(app_->Frame().WatchTimerRunning());
    QCOMPARE(QString::fromStdString(StartFolder()), QString::fromStdString(dir_->str() + "/"));
    // Asked for directly, so the tool tip is current without waiting for a later refresh.
    app_->Frame().UpdateTrayIcon();
    QCOMPARE(app_->Frame().TrayIcon().toolTip(), QString("Lumidrop デジタルカメラ接続監視 ON"));
  }

  // The window is checked against a freshly built menu, matched by the command number each action
  // carries in data(), so the two cannot drift apart in text or check mark.
  void withoutATrayHostTheWindowHoldsTheMenusCommands() {
    // Offscreen there is no tray host: start-up has put up the window.
    CommandWindow* window = app_->Frame().Window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Lumidrop"));
    QCOMPARE(window->findChild<QLabel*>("watchState")->text(),
             QString("Lumidrop デジタルカメラ接続監視 ON"));
    // Every command of the menu, with its text and check mark.
    const auto menu = app_->Frame().BuildTrayMenu();
    int commands = 0;
    for (QAction* action : menu->actions()) {
      // Flattens one level: an entry with a submenu stands for the submenu's actions, any other
      // entry for itself. The submenu's own title is therefore neither looked up nor counted.
      const QList<QAction*> items = action->menu() ? action->menu()->actions() : QList{action};
      for (QAction* item : items) {
        if (item->isSeparator())
          continue;
        ++commands;
        QAbstractButton* button = window->ButtonOf(item->data().toInt());
        QVERIFY2(button, qPrintable(item->text()));
        QCOMPARE(button->text(), item->text());
        QCOMPARE(button->isChecked(), item->isChecked());
      }
    }
    // Without the count, a menu that lost entries, or was empty, would still pass the loop. A
    // command added to the menu changes this number.
    QCOMPARE(commands, 17);

    // A click carries out the command, stores the settings and moves the marks.
    const int autoRotate = app_->Settings.AutoRotate;
    window->ButtonOf(kCmdAutoRotate)->click();
    // The setting is 0 or 1, so 1 - autoRotate is the flipped value: 0 gives 1, and 1 gives 0.
    QCOMPARE(app_->Settings.AutoRotate, 1 - autoRotate);
    QCOMPARE(Number(*store_, "AutoRotate"), 1 - autoRotate);
    QCOMPARE(window->ButtonOf(kCmdAutoRotate)->isChecked(), app_->Settings.AutoRotate == 1);
    window->ButtonOf(kCmdConfirmExtended)->click();
    // init() stored 1, so the click really changes the mode; the next two checks show that the
    // mark moved instead of being added.
    QCOMPARE(app_->Settings.ShowConfirm, 2);
    QVERIFY(window->ButtonOf(kCmdConfirmExtended)->isChecked());
    QVERIFY(!window->ButtonOf(kCmdConfirmSimple)->isChecked());
    // Tab into the group of choices lands on the chosen one.
    window->activateWindow();
    // The walk starts on the command before the group. One Tab must reach the chosen entry, and
    // the next must leave the group for kCmdShowResult instead of visiting the other choices.
    window->ButtonOf(kCmdOnlyDcf)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->ButtonOf(kCmdOnlyDcf), Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), window->ButtonOf(kCmdConfirmExtended));
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), window->ButtonOf(kCmdShowResult));
    // Enter and keypad Enter run the focused command, as Space does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      // Read again on each pass, because the previous key has already flipped the setting; after
      // both keys it is back where it began.
      const int before = app_->Settings.AutoRotate;
      window->ButtonOf(kCmdAutoRotate)->setFocus();
      // Qt reports the keypad's Enter as Key_Enter with the keypad modifier, and the main one as
      // Key_Return without it, so both forms are sent as a real keyboard would.
      QTest::keyClick(window->ButtonOf(kCmdAutoRotate), key,
                      key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QCOMPARE(app_->Settings.AutoRotate, 1 - before);
    }
    window->ButtonOf(kCmdWatchDrive)->click();
    QCOMPARE(window->findChild<QLabel*>("watchState")->text(),
             QString("Lumidrop デジタルカメラ接続監視 OFF"));

    // Closing only minimises; a tray host takes over, and when it goes the window is back.
    window->close();
    // Qt still counts a minimised window as visible; a window that had really closed would be
    // hidden and fail here.
    QVERIFY(window->isVisible());
    bool host = true;
    // Stands in for the desktop's answer about a tray host. Changing the variable does nothing by
    // itself: UpdateTrayIcon() has to run for the window to hide or return.
    app_->Frame().TrayAvailable = [&host] { return host; };
    app_->Frame().UpdateTrayIcon();
    QVERIFY(!window->isVisible());
    host = false;
    app_->Frame().UpdateTrayIcon();
    QVERIFY(window->isVisible());
    // While a command runs, the window's commands wait as the menu does; afterwards the
    // command that ran has the focus again, not the first one.
    window->ButtonOf(kCmdSettings)->setFocus();
    // Setting the flag by hand imitates a running command; the window's buttons follow at the next
    // UpdateTrayIcon().
    app_->State.Ready = false;
    app_->Frame().UpdateTrayIcon();
    QVERIFY(!window->ButtonOf(kCmdSettings)->isEnabled());
    app_->State.Ready = true;
    app_->Frame().UpdateTrayIcon();
    // Disabling a focused button takes its focus away, so finding it here again means the focus
    // was put back on purpose.
    QCOMPARE(window->focusWidget(), window->ButtonOf(kCmdSettings));
  }

  // The second click of a double click on the icon lands on the menu the first one opened:
  // it picks nothing; a later click does.
  void aDoubleClickOnTheIconPicksNoCommand() {
    // ShowTrayMenu() returns only when the menu has closed, so the clicks are queued on timers
    // beforehand and leave their findings in these two variables.
    bool stillOpen = false, picked = false;
    // 30 ms is time enough for the menu to open, yet short enough for the click to count as the
    // second half of a double click.
    QTimer::singleShot(30, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      QAction* first = menu->actions().first();
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
      stillOpen = menu->isVisible();
      // The later click falls outside the double-click interval: with 400 ms it comes after 450
      // ms. The QPointer turns null if the menu was destroyed in between.
      QTimer::singleShot(QApplication::doubleClickInterval() + 50, [&, menu = QPointer(menu)] {
        if (!menu)
          return;  // the first click chose
        // Auto-rotate is picked because its effect can be read from Settings once the menu has
        // closed.
        QAction* toggle = nullptr;
        for (QAction* action : menu->actions())
          if (action->data().toInt() == kCmdAutoRotate)
            toggle = action;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(toggle).center());
        picked = !menu->isVisible();
        // If the click picked nothing, the menu must still be closed, or ShowTrayMenu() would not
        // return and the test would hang.
        if (!picked)
          menu->close();
      });
    });
    const int autoRotate = app_->Settings.AutoRotate;
    app_->Frame().ShowTrayMenu();
    QVERIFY(stillOpen);
    QVERIFY(picked);
    QCOMPARE(app_->Settings.AutoRotate, 1 - autoRotate);
  }

  // The menu attached to the icon (what a StatusNotifierItem host shows on right-click) is the
  // tray menu, filled anew as it opens; its commands wait while the shell is busy.
  void theIconCarriesItsOwnMenu() {
    QMenu* menu = app_->Frame().ContextMenu();
    QCOMPARE(app_->Frame().TrayIcon().contextMenu(), menu);
    // No tray host opens the menu here, so the signal that has it filled is sent by hand; the
    // actions are looked up only afterwards.
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions())
      if (!action->isSeparator())
        texts << action->text();
    QCOMPARE(texts.first(), QString("Lumidropについて"));
    QCOMPARE(texts.last(), QString("終了"));
    QAction* rotate = nullptr;
    for (QAction* action : menu->actions())
      if (action->data().toInt() == kCmdAutoRotate)
        rotate = action;
    QVERIFY(rotate && rotate->isEnabled());
    QCOMPARE(rotate->isChecked(), app_->Settings.AutoRotate == 1);
    const int autoRotate = app_->Settings.AutoRotate;
    rotate->trigger();
    // Waits through the event loop, so the command need not have finished by the time trigger()
    // returns.
    QTRY_COMPARE(app_->Settings.AutoRotate, 1 - autoRotate);

    app_->State.Ready = false;
    emit menu->aboutToShow();
    // A separator may stay enabled, since it cannot be chosen.
    for (QAction* action : menu->actions()) QVERIFY(!action->isEnabled() || action->isSeparator());
    app_->State.Ready = true;
  }

  void togglesFlipTheirSettingAndStoreIt() {
    const std::pair<int, const char*> toggles[] = {{kCmdChangeFilename, "ChangeFilename"},
                                                   {kCmdDirTransfer, "DirTransfer"},
                                                   {kCmdOnlyDcf, "OnlyDCF"},
                                                   {kCmdShowResult, "ShowResult"},
                                                   {kCmdAutoRotate, "AutoRotate"}};
    // A copy, taken before the loop: by the end ChangeFilename has gone from 2 to 1 to 0, and its
    // first value could no longer be read from Settings.
    const AppSettings before = app_->Settings;
    // Two runs of each command must store 1 and then 0. Apart from ChangeFilename these settings
    // are absent from init()'s store, so the first comparison also depends on their start-up
    // value.
    for (const auto& [command, name] : toggles) {
      app_->RunCommand(command);
      QCOMPARE(Number(*store_, name), command == kCmdChangeFilename ? 1 : 1);
      app_->RunCommand(command);
      QCOMPARE(Number(*store_, name), command == kCmdChangeFilename ? 0 : 0);
    }
    QCOMPARE(before.ChangeFilename, 2);  // a stored 2 toggles to 1
  }

  void watchToggleStopsAndStartsThePollAndTheIcon() {
    app_->RunCommand(kCmdWatchDrive);
    QCOMPARE(Number(*store_, "WatchDrive"), 0);
    QVERIFY(!app_->Frame().WatchTimerRunning());
    QCOMPARE(app_->State.WatchTimerSet, 0);
    // The tool tip may follow the command with a delay, so it is polled for up to 1500 ms, while
    // the timer and the stored value must be right at once.
    QTRY_COMPARE_WITH_TIMEOUT(app_->Frame().TrayIcon().toolTip(),
                              QString("Lumidrop デジタルカメラ接続監視 OFF"), 1500);
    auto menu = app_->Frame().BuildTrayMenu();
    for (QAction* action : menu->actions())
      if (action->data().toInt() == kCmdWatchDrive)
        QVERIFY(!action->isChecked());
    app_->RunCommand(kCmdWatchDrive);
    QVERIFY(app_->Frame().WatchTimerRunning());
  }

  void confirmationModesAreCheckedInTheSubmenu() {
    // The order makes each step a change: the mode starts at 1, and the extended choice stores 2,
    // the none choice 0.
    for (int command : {kCmdConfirmExtended, kCmdConfirmNone, kCmdConfirmSimple}) {
      app_->RunCommand(command);
      // The stored mode is the command's distance from kCmdConfirmNone, so the three command
      // numbers have to stay in step with the setting's values.
      QCOMPARE(Number(*store_, "ShowConfirm"), command - kCmdConfirmNone);
      auto menu = app_->Frame().BuildTrayMenu();
      QMenu* sub = nullptr;
      for (QAction* action : menu->actions())
        if (action->menu())
          sub = action->menu();
      QVERIFY(sub);
      // Compares every choice, so a mark left behind on the previous mode fails as much as a
      // missing one.
      for (QAction* action : sub->actions())
        QCOMPARE(action->isChecked(), action->data().toInt() == command);
    }
  }

  void closingTheMenuSavesEverySetting() {
    // With one entry gone from the store, its return shows that closing the menu writes settings
    // that did not change too.
    store_->values_.erase("Figure");
    // Queued first because ShowTrayMenu() blocks; it closes the menu without choosing a command.
    QTimer::singleShot(100, [] {
      if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    });
    app_->Frame().ShowTrayMenu();
    // The number of settings written in one save; a setting added to the store changes it.
    QCOMPARE(store_->values_.size(), size_t(20));
    QCOMPARE(Number(*store_, "Figure"), 2);

    // While the shell is busy the menu does not open at all.
    store_->values_.clear();
    // No timer is waiting to close a popup now, so a menu that did open would hold the test here.
    // The emptied store would show any save.
    app_->State.Ready = false;
    app_->Frame().ShowTrayMenu();
    QVERIFY(store_->values_.empty());
  }

  void settingsSheetOkStoresWithDefaultsAndCancelDropsEdits() {
    {
      // The answerer is handed other windows as well, so anything that is not the sheet is passed
      // over. The enclosing block ends this one before the next is installed.
      testing::ModalAnswerer answerer([](QWidget* window) {
        auto* sheet = qobject_cast<SettingsSheet*>(window);
        if (!sheet)
          return;
        QCOMPARE(sheet->CurrentPage(), int(SettingsSheet::kFolders));
        // An emptied folder format is accepted, but the default pattern is stored in its place, as
        // checked below.
        sheet->findChild<QLineEdit*>("dirFormat")->setText("");
        sheet->accept();
      });
      app_->RunCommand(kCmdSettings);
      QVERIFY(app_->State.Ready);
      QCOMPARE(std::get<std::string>(store_->values_.at("DirFormat")),
               std::string("@Y年\\@Y年@M月\\@Y-@M-@D"));
      // init() gives no SaveDir, so the value stored is the store's pictures folder.
      QCOMPARE(std::get<std::string>(store_->values_.at("SaveDir")), dir_->str() + "/Pictures");
    }

    // The store counts its writes, so a cancelled sheet can be caught even if it wrote back the
    // same values.
    const int writes = store_->writes_;
    testing::ModalAnswerer cancel([](QWidget* window) {
      auto* sheet = qobject_cast<SettingsSheet*>(window);
      if (!sheet)
        return;
      QCOMPARE(sheet->CurrentPage(), int(SettingsSheet::kAbout));
      // Makes an edit for reject() to drop; without it an unchanged ShowSplash would prove
      // nothing.
      sheet->findChild<QCheckBox*>("showSplash")->setChecked(true);
      sheet->reject();
    });
    app_->RunCommand(kCmdAbout);
    QCOMPARE(store_->writes_, writes);
    QCOMPARE(app_->Settings.ShowSplash, 0);
  }

  void importOfAFolderWithoutTargetsSaysSo() {
    fs_create(dir_->str() + "/empty");
    // Replaces the folder chooser, so the import gets its folder without a dialog.
    app_->ChooseImportFolder = [this] { return QString::fromStdString(dir_->str() + "/empty"); };
    testing::ModalAnswerer answerer;
    app_->RunCommand(kCmdImport);
    // The answerer records a box as its title, a bar and its text.
    QCOMPARE(answerer.boxes,
             QStringList{"任意フォルダからの取り込み|"
                         "指定されたフォルダには転送対象のファイルが存在しませんでした."});
    QCOMPARE(app_->Settings.FileDelete, 0);
    QVERIFY(app_->State.Ready);
    app_->ChooseImportFolder = [] { return QString(); };  // the chooser cancelled: nothing
    app_->RunCommand(kCmdImport);
    QCOMPARE(answerer.boxes.size(), 1);
  }

  void importRunsTheWholeSequenceAndOpensTheDestinationFolders() {
    const std::string card = dir_->str() + "/camera";
    fs_create(card);
    // Two pictures taken on different days, so the run has to make and later open two destination
    // folders.
    for (int day = 1; day <= 2; ++day) {
      testing::ExifFields f{true, "Canon", "IXY", 1,
                            "2006:01:0" + std::to_string(day) + " 10:00:00"};
      testing::WriteBytes(card + "/IMG_000" + std::to_string(day) + ".JPG",
                          testing::MakeJpeg(32, 32, &f, day));
    }
    // Lists the maker and camera the pictures carry, so the run does not stop to ask for a sorting
    // name.
    testing::WriteText(dir_->path() / "MakerAndCameraDB.txt",
                       "Makers\r\n\"Canon\",\t\"C\"\r\nCameras\r\n\"IXY\",\t\"I\"\r\n");
    // Changed on the running application, since the store was read at start-up. With Finalize at 3
    // the destination folders are opened at the end; ShowResult 0 keeps the result out of the way.
    app_->Settings.Finalize = 3;
    app_->Settings.DirTransfer = 1;
    app_->Settings.ChangeFilename = 1;
    app_->Settings.ShowResult = 0;
    // The 32x32 pictures are tiny, and a minimum size could leave them out.
    app_->Settings.MinFileSize = 0;
    app_->Settings.SaveDir = dir_->str() + "/save";
    // A picture taken on 2006:01:02 goes to save/2006-01-02/, the second path expected below.
    app_->Settings.DirFormat = "@Y-@M-@D";
    app_->Settings.FilenameFormat = "@h@m@s";
    app_->ChooseImportFolder = [&] { return QString::fromStdString(card); };
    QStringList offeredDeletion;
    testing::ModalAnswerer answerer([&](QWidget* window) {
      auto* confirm = qobject_cast<ExtendedConfirmDialog*>(window);
      if (!confirm)
        return;
      // Read before the click, while the dialog still exists: it shows which deletion choice
      // FileDelete 0 offers.
      offeredDeletion << confirm->findChild<QComboBox*>("fileDelete")->currentText();
      confirm->findChild<QPushButton*>("startButton")->click();
    });
    app_->RunCommand(kCmdImport);
    QCOMPARE(offeredDeletion, QStringList{"削除確認ウインドウを表示する"});
    QCOMPARE(
        answerer.boxes,
        QStringList{"画像ファイルの削除|転送元の画像ファイルを削除します. \nよろしいですか？"});
    QVERIFY(std::filesystem::is_empty(card));
    const QString save = QString::fromStdString(dir_->str()) + "/save/";
    opened_.sort();  // in the order the card's listing gave them
    QCOMPARE(opened_,
             (QStringList{"path " + save + "2006-01-01/", "path " + save + "2006-01-02/"}));
    // Carrying out the deletion in this run must not alter the stored choice.
    QCOMPARE(app_->Settings.FileDelete, 0);
  }

  // The deletion question answers Return with yes and Escape with no on every desktop,
  // whatever order the desktop's style gives its buttons.
  void theDeletionQuestionTakesReturnForYesAndEscapeForNo() {
    const std::string card = dir_->str() + "/keys-card";
    testing::WriteText(dir_->path() / "MakerAndCameraDB.txt",
                       "Makers\r\n\"Canon\",\t\"C\"\r\nCameras\r\n\"IXY\",\t\"I\"\r\n");
    app_->Settings.ShowResult = 0;
    app_->Settings.MinFileSize = 0;
    app_->Settings.Finalize = 0;
    app_->Settings.SaveDir = dir_->str() + "/keys-save";
    app_->ChooseImportFolder = [&] { return QString::fromStdString(card); };
    // Kept to be put back after the loop, since the environment is shared by the whole process and
    // so by later cases.
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    for (const char* name : {"", "XFCE", "GNOME"}) {
      qputenv("XDG_CURRENT_DESKTOP", name);
      for (const auto key :
           {testing::ModalAnswerer::Answer::kEscape, testing::ModalAnswerer::Answer::kReturn}) {
        // Return empties the card and Escape leaves it, so each of the six runs (three desktops,
        // two keys) writes the picture again and starts without a destination folder.
        fs_create(card);
        testing::ExifFields f{true, "Canon", "IXY", 1, "2006:01:01 10:00:00"};
        testing::WriteBytes(card + "/IMG_0001.JPG", testing::MakeJpeg(32, 32, &f));
        std::filesystem::remove_all(dir_->str() + "/keys-save");
        testing::ModalAnswerer answerer([](QWidget* window) {
          if (auto* confirm = qobject_cast<ExtendedConfirmDialog*>(window))
            confirm->findChild<QPushButton*>("startButton")->click();
        });
        answerer.answer = key;
        app_->RunCommand(kCmdImport);
        // Exactly one box shows that the key went to the deletion question and to nothing else.
        QCOMPARE(answerer.boxes.size(), 1);
        const bool deleted = std::filesystem::is_empty(card);
        QCOMPARE(deleted, key == testing::ModalAnswerer::Answer::kReturn);
      }
    }
    qputenv("XDG_CURRENT_DESKTOP", desktop);
  }

  // The editor stays open while an import adds a maker: neither undoes the other, and 終了
  // asks about the edits in hand.
  void theEditorAndAnImportNeverUndoEachOther() {
    const std::string path = MakerCameraDbPath();
    MakerCameraDb db;
    db.Makers.push_back({"Canon", "Canon"});
    // Written before the editor opens, so the window starts from a file with one maker.
    QVERIFY(SaveMakerCameraDb(path, db));
    app_->RunCommand(kCmdEditDatabase);
    DatabaseEditorDialog* editor = app_->DatabaseEditor();
    auto* field = editor->findChild<QPlainTextEdit*>("textField");
    QVERIFY(field);
    // Without edits the window follows the file.
    MakerCameraDb withNikon = db;
    withNikon.Makers.push_back({"NIKON CORPORATION", "Nikon"});
    // true adds to the makers, false, further down, to the cameras. The file changes behind the
    // open editor, which shows it only after the event loop has run.
    QVERIFY(AddMakerCameraDbEntry(path, true, withNikon.Makers.back(), withNikon).written);
    QTRY_VERIFY(field->toPlainText().contains("NIKON CORPORATION"));
    QVERIFY(!field->document()->isModified());
    // With edits in hand, what an import adds joins them at its place, as an edit of its own:
    // an undo takes out only that entry, a redo brings it back, and saving keeps it even when
    // an undo has taken it out of the window.
    const int canon = field->toPlainText().indexOf("\t\"Canon\"");
    QVERIFY(canon > 0);
    QTextCursor typing(field->document());
    typing.setPosition(canon);
    // Eight characters are selected: the tab, two quotes and the five letters of Canon. The
    // replacement brings its own tab and quotes.
    typing.setPosition(canon + 8, QTextCursor::KeepAnchor);
    typing.insertText("\t\"キヤノン\"");
    // Built from the file's last state, without the typed name, just as an import that knows
    // nothing of the open editor would.
    MakerCameraDb withSony = withNikon;
    withSony.Cameras.push_back({"DSC-RX100", "RX100"});
    QVERIFY(AddMakerCameraDbEntry(path, false, withSony.Cameras.back(), withSony).written);
    QTRY_VERIFY(field->toPlainText().contains("DSC-RX100"));
    QVERIFY(field->toPlainText().contains("キヤノン"));
    field->undo();
    QVERIFY(!field->toPlainText().contains("DSC-RX100"));
    QVERIFY(field->toPlainText().contains("キヤノン"));
    field->redo();
    QVERIFY(field->toPlainText().contains("DSC-RX100"));
    // Leaves the added camera out of the window again, so the save below has to bring it back from
    // the file.
    field->undo();
    QVERIFY(editor->Save());
    QVERIFY(field->toPlainText().contains("DSC-RX100"));
    MakerCameraDb saved;
    // Loads the file afresh, so the three names are checked on disk: the typed one, the maker
    // added without edits in hand, and the camera whose entry was undone.
    QCOMPARE(LoadMakerCameraDb(path, saved), DbLoad::kLoaded);
    QCOMPARE(FindSortName(saved.Makers, "Canon").value_or(""), std::string("キヤノン"));
    QCOMPARE(FindSortName(saved.Makers, "NIKON CORPORATION").value_or(""), std::string("Nikon"));
    QCOMPARE(FindSortName(saved.Cameras, "DSC-RX100").value_or(""), std::string("RX100"));

    // 終了 with unsaved edits asks (保存 / 破棄 / キャンセル); キャンセル keeps the program and
    // the window.
    field->document()->setModified(true);
    testing::ModalAnswerer cancel;
    app_->RunCommand(kCmdExit);
    QVERIFY(app_->DatabaseEditor() && app_->DatabaseEditor()->isVisible());
    QVERIFY2(cancel.boxes.join('\n').contains("変更を保存しますか"),
             qPrintable(cancel.boxes.join('\n')));
    // Cleared so that closing does not ask again; the editor pointer then becomes null once the
    // event loop has run.
    field->document()->setModified(false);
    editor->close();
    QTRY_VERIFY(!app_->DatabaseEditor());
  }

  void databaseAndManualAreOpened() {
    // The database opens in Lumidrop's own editor window; choosing it again raises that one.
    app_->RunCommand(kCmdEditDatabase);
    DatabaseEditorDialog* editor = app_->DatabaseEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->findChild<QLabel*>("pathLabel")->text(),
             QString::fromStdString(MakerCameraDbPath()));
    app_->RunCommand(kCmdEditDatabase);
    // The same pointer shows that the second command raised the open window instead of making
    // another, which could have held edits of its own.
    QCOMPARE(app_->DatabaseEditor(), editor);
    editor->close();
    QTRY_VERIFY(!app_->DatabaseEditor());
    QVERIFY(!std::filesystem::exists(MakerCameraDbPath()));  // nothing written unasked

    fs_create(dir_->str() + "/マニュアル");
    testing::WriteText(dir_->path() / "マニュアル/index.htm", "<html></html>");
    app_->RunCommand(kCmdManual);
    QVERIFY2(opened_.last().startsWith("path ") && opened_.last().endsWith("/index.htm"),
             qPrintable(opened_.join('\n')));
  }

  void exitEndsTheEventLoop() {
    // Queued because ending an event loop that has not started has no effect; the command runs
    // once exec() is under way.
    QTimer::singleShot(0, [this] { app_->RunCommand(kCmdExit); });
    QCOMPARE(QApplication::exec(), 0);
  }

 private:
  // create_directories() accepts a folder that already exists, which the deletion test needs after
  // an Escape has left the card in place.
  static void fs_create(const std::string& path) { std::filesystem::create_directories(path); }
};

}  // namespace lumidrop

// Asks just for folders of its own; the factory ignores the bus it is handed, since these cases
// talk to no desktop service over one.
int main(int argc, char** argv) {
  return lumidrop::testing::RunWindowTest(
      argc, argv, lumidrop::testing::WindowTestSetup{.ownFolders = true},
      [](lumidrop::testing::PrivateSessionBus*) -> std::unique_ptr<QObject> {
        return std::make_unique<lumidrop::TrayAppTest>();
      });
}

#include "tray_app_test.moc"
