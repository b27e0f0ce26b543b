// Renders every window of Lumidrop with realistic contents to PNG files in a folder, under
// whatever platform Qt runs on (offscreen needs no display).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include <sys/stat.h>
#include "base/text_translation.h"

#include <QDateTime>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include "dialogs/artwork.h"
#include "dialogs/choose_files_window.h"
#include "dialogs/confirm_dialogs.h"
#include "dialogs/database_editor_dialog.h"
#include "dialogs/desktop_ui.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "dialogs/settings_sheet.h"
#include "dialogs/splash_window.h"
#include "dialogs/tile_loader.h"
#include "dialogs/transfer_progress_dialog.h"
#include "dialogs/transfer_result_dialog.h"
#include "engine/run/transfer_log.h"
#include "engine/verify/import_ledger.h"
#include "metadata/maker_camera_db.h"
#include "metadata/new_name_prompt.h"
#include "platform/database_location.h"
#include "platform/identify_card.h"
#include "settings/forbidden_chars.h"
#include "settings/memory_settings_store.h"
#include "shell/command_window.h"
#include "shell/tray_app.h"
#include "shell/tray_frame.h"

namespace {

// Set once in main from the first argument, before anything is drawn; Save, SavePixmap and the
// database sample all build their paths from it.
QDir g_out;

// Sample pictures folder and log lines in the language of the windows.
std::string Pictures() {
  return lumidrop::CurrentUiLanguage() == lumidrop::UiLanguage::English ? "/home/ken/Pictures"
                                                                        : "/home/ken/ピクチャ";
}

std::string Log(const char* source) {
  return lumidrop::UiText("TransferLog", source);
}

// The text is looked up first and filled afterwards, so the %1 and %2 markers are those of the
// translated line and a translation may reorder them. The arguments are views, often into
// temporary strings built in the call; those live until the whole call expression ends, long
// enough for the filled copy to be returned.
std::string Log(const char* source, std::initializer_list<std::string_view> args) {
  return lumidrop::FillText(Log(source), args);
}

// Shows the window without blocking, lets pending layout and paint events run, then grabs the
// widget's own rendering. A failed write is reported on stderr and the run goes on to the next
// picture. The window is left hidden, so a caller that wants to go on working with it on screen
// must show it again.
void Save(QWidget& window, const QString& name) {
  window.show();
  QApplication::processEvents();
  const QString path = g_out.filePath(name + ".png");
  if (!window.grab().save(path))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  std::printf("%s\n", qPrintable(path));
  window.hide();
}

// The box goes through Save, which uses show() rather than exec(), so nobody has to press OK for
// the run to continue.
void SaveBox(QMessageBox::Icon icon, const QString& title, const QString& text,
             const QString& name) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  Save(box, name);
}

// For images that exist already as pixmaps, such as icons and grabbed menus, which don't go
// through Save's show and hide.
void SavePixmap(const QPixmap& pixmap, const QString& name) {
  const QString path = g_out.filePath(name + ".png");
  pixmap.save(path);
  std::printf("%s\n", qPrintable(path));
}

}  // namespace

// A card of a day out and the next morning, some of it imported before: pictures painted and
// written as JPEGs, dated by their file times, one with its RAW beside it.
void SaveChooser() {
  // Deletes the painted card when the function returns. The chooser is declared later and so is
  // destroyed first, while its files still exist.
  QTemporaryDir media;
  const QString root = media.path() + QStringLiteral("/EOS_DIGITAL");
  const QString folder = root + QStringLiteral("/DCIM/100CANON");
  QDir().mkpath(folder);
  const QDateTime first(QDate(2026, 12, 12), QTime(9, 12, 0));
  std::vector<std::string> imported;
  for (int i = 0; i < 14; ++i) {
    QImage picture(480, 320, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 320);
    // The modulo keeps the hue within 0 to 359 while each picture gets its own colour: for i = 13,
    // 481 wraps to 121.
    sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((i * 37 + 40) % 360, 200, 120));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor::fromHsv((i * 53) % 360, 160, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(120 + i * 20, 200), 70, 70);
    // The painter has to let go of the image before it is saved below.
    painter.end();
    const QString name = folder + QStringLiteral("/IMG_%1.JPG").arg(1201 + i);
    picture.save(name, "JPG", 85);
    const QString raw = folder + QStringLiteral("/IMG_%1.CR2").arg(1201 + i);
    // Only IMG_1205 gets a companion. Its .CR2 is a byte copy of the JPEG, so it has the name of a
    // RAW but not the contents.
    if (i == 4)
      QFile::copy(name, raw);
    // The first nine are 25 minutes apart, from 9:12 to 12:32 on 12 December. The other five are
    // 15 minutes apart on the next day: i = 9 adds 8100 seconds and gives 11:27, i = 13 gives
    // 12:27.
    const QDateTime taken = i < 9 ? first.addSecs(i * 1500) : first.addDays(1).addSecs(i * 900);
    for (const QString& path : {name, raw}) {
      QFile file(path);
      // Opening with ReadWrite would create a missing file, so without the exists() test every
      // picture would gain an empty .CR2. The file must be open for setFileTime to work.
      if (file.exists() && file.open(QIODevice::ReadWrite))
        file.setFileTime(taken, QFileDevice::FileModificationTime);
    }
    // Collected after the file times are set, so the stat below reads the same modification time
    // that the finished card shows.
    if (i < 3)
      imported.push_back(name.toStdString());
  }
  // The first three came in with an import before.
  const lumidrop::CardIdentity id = lumidrop::IdentifyCard(root.toStdString());
  std::string problem;
  // The rows are recorded and flushed, and the ledger is closed with this scope, before the
  // chooser is built. If the ledger can't be opened the rows are left out and the window is still
  // drawn.
  if (auto ledger = lumidrop::ImportLedger::Open(lumidrop::UserImportLedgerPath(), problem)) {
    for (const std::string& path : imported) {
      struct stat st;
      ::stat(path.c_str(), &st);
      lumidrop::ImportLedger::Row row;
      row.card = id.id;
      row.cardPath = lumidrop::CardRelativePath(id, path);
      row.size = static_cast<std::uint64_t>(st.st_size);
      // Seconds and nanoseconds joined into one count of nanoseconds; the LL constant makes the
      // product 64 bits wide. For example, 2 s and 5 ns give 2000000005.
      row.modifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
      // The day folder is the one on which the first three pictures were taken, at 9:12, 9:37 and
      // 10:02.
      row.savePath = Pictures() + "/2026年/2026年12月/2026-12-12/" + row.cardPath;
      (void)ledger->Record(row);
    }
    (void)ledger->Flush();
  }
  lumidrop::CatalogueRules rules;
  rules.exts = lumidrop::kDefaultExts;
  lumidrop::ChooseFilesWindow chooser(root.toStdString(), rules);
  chooser.resize(900, 640);
  chooser.show();
  QEventLoop wait;
  // Connected before CatalogueRead() is asked, so the signal can't slip by between the two. If the
  // catalogue is read already, the loop isn't entered, as it would then wait for a signal that has
  // gone. The timer ends the wait after ten seconds in any case.
  QObject::connect(&chooser, &lumidrop::ChooseFilesWindow::catalogueRead, &wait, &QEventLoop::quit);
  QTimer::singleShot(10000, &wait, &QEventLoop::quit);
  if (!chooser.CatalogueRead())
    wait.exec();
  // Events must be processed for finished tiles to reach the window. The loop ends as soon as the
  // loader is idle, or after 200 rounds of at least 20 ms, about four seconds; the picture is then
  // taken with the tiles there are.
  for (int i = 0; i < 200 && !chooser.Tiles()->Idle(); ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
  QApplication::processEvents();
  Save(chooser, "choose-files");
}

int main(int argc, char** argv) {
  // The samples' ledger of imports is the tool's own, never the user's.
  QTemporaryDir data;
  // Set before the application object exists and before any path is looked up, so no code has
  // already settled on the user's folders. The temporary folder is declared first in main and so
  // outlives everything that writes to it.
  qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(data.path()));
  QApplication app(argc, argv);
  lumidrop::SetUpDesktopUi(app);
  // Checked after QApplication is built, because that removes Qt's own options from argc and argv:
  // with "-platform offscreen out" only "out" is left as argv[1].
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  g_out = QDir(QString::fromLocal8Bit(argv[1]));
  // Creates the output folder itself, with any missing parents.
  g_out.mkpath(QStringLiteral("."));

  {
    lumidrop::TransferProgressDialog progress;
    auto& job = progress.Job();
    // A transfer caught in the middle of its 97th file: 96 whole files are counted as done,
    // 518400000 of 1339200000 bytes, and 2100000 of the current 5400000 bytes come on top. Keep
    // these figures in step when changing one.
    job.Progress.TotalCount = 248;
    job.Progress.ProcessedCount = 97;
    job.Progress.TotalBytes = 248ull * 5400000;
    job.Progress.DoneBytes = 96ull * 5400000;
    job.Progress.WrittenBytes = 96ull * 5400000;
    job.Progress.FileBytes = 5400000;
    job.Progress.FileDoneBytes = 2100000;
    job.Progress.SetLabels(
        Log("転送元：%1", {"/media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0097.JPG"}),
        Log("転送先：%1", {Pictures() + "/2026年/2026年12月/2026-12-16/2026-12-16_10-42-07.JPG"}));
    progress.RefreshProgress();
    Save(progress, "progress");
  }
  {
    lumidrop::NewSortingNameDialog question;
    const lumidrop::NewNameTexts texts = lumidrop::TextsFor(lumidrop::NewNameKind::kMaker);
    question.Caption = texts.dialogCaption;
    question.ExifLabel = texts.exifLabel;
    question.SortLabel = texts.sortLabel;
    question.FilePath = "/media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0097.JPG";
    question.ExifName = question.SortName = "Canon";
    Save(question, "new-maker");
    // Found by its object name, so a rename of that edit in the dialog must be followed here. Only
    // the sort name changes between the two pictures; the EXIF name stays "Canon".
    question.findChild<QLineEdit*>("sortName")
        ->setText(lumidrop::CurrentUiLanguage() == lumidrop::UiLanguage::English ? "Canon cameras"
                                                                                 : "キヤノン");
    Save(question, "new-maker-answered");
  }
  {
    lumidrop::TransferResultDialog result;
    const std::string card = "/media/ken/EOS_DIGITAL/DCIM/100CANON/";
    const std::string day = Pictures() + "/2026年/2026年12月/2026-12-16/";
    // The lines tell one consistent story: three files, of which two are transferred and one is
    // skipped, matching the totals of 2 and 1 out of 3 further down.
    result.AppendLog({
        Log("画像ファイルの転送を開始します."),
        Log("%1 の転送対象ファイルがあります.", {"3"}),
        lumidrop::ArrowLine(Log("ファイル転送(自動回転)"), card + "IMG_0095.JPG",
                            day + "2026-12-16_10-40-51.JPG"),
        Log("ファイルの転送に成功しました."),
        lumidrop::ArrowLine(Log("ファイル転送"), card + "MVI_0096.MOV",
                            day + "2026-12-16_10-41-30.MOV"),
        Log("ファイルの転送に成功しました."),
        lumidrop::ArrowLine(Log("スキップ：同名ファイルが存在"), card + "IMG_0094.JPG",
                            day + "2026-12-16_10-39-02.JPG"),
        Log("%1 中 %2 のファイルを転送しました.", {"3", "2"}),
        Log("%1 中 %2 のファイルの転送をスキップしました.", {"3", "1"}),
        Log("ファイルの削除  %1", {card + "IMG_0095.JPG"}),
        Log("ファイルを削除しました."),
    });
    Save(result, "result");
  }
  {
    lumidrop::SplashWindow splash;
    Save(splash, "splash");
  }
  // Shared by the extended confirmation, the settings sheet and the tray. The values are given by
  // position, so a change in the order of the members of AppSettings must be repeated here. The
  // folder and name patterns agree with the sample paths above, such as 2026年/2026年12月/2026-12-16
  // and 2026-12-16_10-42-07.
  const lumidrop::AppSettings settings{1,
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
                                       3,
                                       50,
                                       0,
                                       Pictures(),
                                       "@Y年\\@Y年@M月\\@Y-@M-@D",
                                       "@Y-@M-@D_@h-@m-@s",
                                       "/usr/bin/gwenview",
                                       "JPG,TIF,MOV,MPG,AVI,MP4",
                                       ""};
  {
    lumidrop::SimpleConfirmDialog simple;
    simple.Caption = lumidrop::DetectedCardCaption();
    simple.HeadlineText = lumidrop::DetectedCardHeadline("EOS_DIGITAL");
    simple.CountText = lumidrop::ConfirmCountText(248);
    Save(simple, "confirm-simple");
  }
  {
    lumidrop::ExtendedConfirmDialog extended;
    extended.Settings = settings;
    extended.Caption = lumidrop::ImportCaption();
    extended.HeadlineText = lumidrop::ImportHeadline();
    extended.CountText = lumidrop::ConfirmCountText(248);
    Save(extended, "confirm-extended");
  }
  {
    lumidrop::SettingsSheet sheet(QCoreApplication::translate("Tray", "Lumidropの設定"), 0);
    sheet.Settings = settings;
    auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("tabs"));
    // Indexed by tab page, so there must be a name for every tab, in tab order; a new tab needs a
    // new entry.
    const char* names[] = {"settings-1-folders", "settings-2-file-names", "settings-3-transfer",
                           "settings-4-watching", "settings-5-about"};
    sheet.show();
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      Save(sheet, names[page]);
      // Save has hidden the sheet; showing it again lets the next page be switched to on a visible
      // window.
      sheet.show();
    }
    sheet.hide();
  }
  {
    // The tray menu as it opens with the settings above.
    struct NoMedia : lumidrop::MediaSource {
      // An empty list keeps the sample independent of whatever is plugged into the machine.
      std::vector<lumidrop::MountedVolume> ListVolumes() override { return {}; }
      std::uint64_t TotalBytes(const std::string&) override { return 0; }
      std::string VolumeName(const lumidrop::MountedVolume& v) override { return v.mountPoint; }
    } media;
    // The store and the media source are declared before the tray that is handed them, so they are
    // destroyed after it.
    lumidrop::MemorySettingsStore store;
    lumidrop::TrayApp tray(store, media);
    tray.Settings = settings;
    tray.State.Ready = true;  // as after start-up: every command can be chosen
    // Comes after the settings and the state are filled in, so that the menu built next reflects
    // them.
    tray.Frame().RefreshContextMenu();
    auto menu = tray.Frame().BuildTrayMenu();
    // popup() returns at once, where exec() would wait for a choice; the events processed next let
    // the menu be laid out before it is grabbed.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    SavePixmap(menu->grab(), "tray-menu");
    // Entries without a submenu are passed over. The file name is fixed, which suits a menu with a
    // single submenu; a further one would need a name of its own.
    for (QAction* action : menu->actions()) {
      if (!action->menu())
        continue;
      action->menu()->popup(QPoint(0, 0));
      QApplication::processEvents();
      SavePixmap(action->menu()->grab(), "tray-menu-detection-window");
      action->menu()->close();
    }
    menu->close();

    // The window that holds the same commands where the desktop has no tray.
    lumidrop::CommandWindow window(tray.Frame().Actions(), [](int) {});
    window.Refresh(true, true);
    Save(window, "command-window");
  }
  {
    lumidrop::MakerCameraDb db;
    lumidrop::AppendEntry(db.Makers, "Canon", "キヤノン");
    lumidrop::AppendEntry(db.Makers, "NIKON CORPORATION", "ニコン");
    lumidrop::AppendEntry(db.Cameras, "Canon PowerShot A85", "A85");
    lumidrop::AppendEntry(db.Cameras, "NIKON D40", "D40");
    // The editor works from a file, so the sample database is written to the output folder, loaded
    // back by the editor and removed after the picture, leaving only PNGs there.
    const QString path = g_out.filePath(QStringLiteral("MakerAndCameraDB.txt"));
    lumidrop::SaveMakerCameraDb(path.toStdString(), db);
    lumidrop::DatabaseEditorDialog editor(path.toStdString());
    editor.Load();
    Save(editor, "database-editor");
    QFile::remove(path);
  }
  SaveChooser();
  const auto text = [](const std::string& value) { return QString::fromStdString(value); };
  const QString error = QCoreApplication::translate("TransferProgress", "エラー");
  SaveBox(QMessageBox::Critical, QCoreApplication::translate("TransferProgress", "エラー%1").arg(5),
          error, "error-box");
  const lumidrop::NewNameTexts maker = lumidrop::TextsFor(lumidrop::NewNameKind::kMaker);
  SaveBox(QMessageBox::NoIcon, text(maker.messageCaption), text(maker.message), "new-maker-notice");
  SaveBox(QMessageBox::Critical, error, text(lumidrop::NameFieldMessage()), "name-field-error");
  SavePixmap(lumidrop::ProgramIcon().pixmap(64, 64), "icon-program");
  // Drawn at 16 by 16, the size asked for here, and then enlarged fourfold, so the picture shows
  // the pixels of the small icon rather than a separate 64-pixel rendering.
  SavePixmap(lumidrop::TrayIcon(true).pixmap(16, 16).scaled(64, 64), "icon-tray-watching");
  SavePixmap(lumidrop::TrayIcon(false).pixmap(16, 16).scaled(64, 64), "icon-tray-stopped");
  return 0;
}
