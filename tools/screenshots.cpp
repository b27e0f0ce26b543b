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

#include "dialogs/artwork.h"
#include "dialogs/confirm_dialogs.h"
#include "dialogs/database_editor_dialog.h"
#include "dialogs/japanese_ui.h"
#include "dialogs/new_sorting_name_dialog.h"
#include "dialogs/settings_sheet.h"
#include "dialogs/splash_window.h"
#include "dialogs/transfer_progress_dialog.h"
#include "dialogs/transfer_result_dialog.h"
#include "metadata/maker_camera_db.h"
#include "settings/memory_settings_store.h"
#include "shell/command_window.h"
#include "shell/tray_app.h"
#include "shell/tray_frame.h"

namespace {

QDir g_out;

void Save(QWidget& window, const QString& name) {
  window.show();
  QApplication::processEvents();
  const QString path = g_out.filePath(name + ".png");
  if (!window.grab().save(path))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  std::printf("%s\n", qPrintable(path));
  window.hide();
}

void SaveBox(QMessageBox::Icon icon, const QString& title, const QString& text,
             const QString& name) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  Save(box, name);
}

void SavePixmap(const QPixmap& pixmap, const QString& name) {
  const QString path = g_out.filePath(name + ".png");
  pixmap.save(path);
  std::printf("%s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lumidrop::SetUpJapaneseUi(app);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  g_out = QDir(QString::fromLocal8Bit(argv[1]));
  g_out.mkpath(QStringLiteral("."));

  {
    lumidrop::TransferProgressDialog progress;
    auto& job = progress.Job();
    job.Progress.TotalCount = 248;
    job.Progress.ProcessedCount = 97;
    job.Progress.TotalBytes = 248ull * 5400000;
    job.Progress.DoneBytes = 96ull * 5400000;
    job.Progress.FileBytes = 5400000;
    job.Progress.FileDoneBytes = 2100000;
    job.Progress.SetLabels(
        "転送元：/media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0097.JPG",
        "転送先：/home/ken/ピクチャ/2026年/2026年12月/2026-12-16/2026-12-16_10-42-07.JPG");
    progress.RefreshProgress();
    Save(progress, "progress");
  }
  {
    lumidrop::NewSortingNameDialog question;
    question.Caption = "カメラメーカーの新規登録";
    question.ExifLabel = "EXIF内のメーカー名";
    question.SortLabel = "振り分け用のメーカー名";
    question.FilePath = "/media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0097.JPG";
    question.ExifName = question.SortName = "Canon";
    Save(question, "new-maker");
    question.findChild<QLineEdit*>("sortName")->setText("キヤノン");
    Save(question, "new-maker-answered");
  }
  {
    lumidrop::TransferResultDialog result;
    result.AppendLog({
        "画像ファイルの転送を開始します.",
        "3 の転送対象ファイルがあります.",
        "ファイル転送(自動回転)  /media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0095.JPG  -->  "
        "/home/ken/ピクチャ/2026年/2026年12月/2026-12-16/2026-12-16_10-40-51.JPG",
        "ファイルの転送に成功しました.",
        "ファイル転送  /media/ken/EOS_DIGITAL/DCIM/100CANON/MVI_0096.MOV  -->  "
        "/home/ken/ピクチャ/2026年/2026年12月/2026-12-16/2026-12-16_10-41-30.MOV",
        "ファイルの転送に成功しました.",
        "スキップ：同名ファイルが存在  /media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0094.JPG  -->  "
        "/home/ken/ピクチャ/2026年/2026年12月/2026-12-16/2026-12-16_10-39-02.JPG",
        "3 中 2 のファイルを転送しました.",
        "3 中 1 のファイルの転送をスキップしました.",
        "ファイルの削除  /media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0095.JPG",
        "ファイルを削除しました.",
    });
    Save(result, "result");
  }
  {
    lumidrop::SplashWindow splash;
    Save(splash, "splash");
  }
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
                                       "/home/ken/ピクチャ",
                                       "@Y年\\@Y年@M月\\@Y-@M-@D",
                                       "@Y-@M-@D_@h-@m-@s",
                                       "/usr/bin/gwenview",
                                       "JPG,TIF,MOV,MPG,AVI,MP4",
                                       ""};
  {
    lumidrop::SimpleConfirmDialog simple;
    simple.Caption = lumidrop::kDetectedCardCaption;
    simple.HeadlineText = lumidrop::DetectedCardHeadline("EOS_DIGITAL");
    simple.CountText = lumidrop::ConfirmCountText(248);
    Save(simple, "confirm-simple");
  }
  {
    lumidrop::ExtendedConfirmDialog extended;
    extended.Settings = settings;
    extended.Caption = lumidrop::kImportCaption;
    extended.HeadlineText = lumidrop::kImportHeadline;
    extended.CountText = lumidrop::ConfirmCountText(248);
    Save(extended, "confirm-extended");
  }
  {
    lumidrop::SettingsSheet sheet(QStringLiteral("Lumidropの設定"), 0);
    sheet.Settings = settings;
    auto* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("tabs"));
    const char* names[] = {"settings-1-folders", "settings-2-file-names", "settings-3-transfer",
                           "settings-4-watching", "settings-5-about"};
    sheet.show();
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      Save(sheet, names[page]);
      sheet.show();
    }
    sheet.hide();
  }
  {
    // The tray menu as it opens with the settings above.
    struct NoMedia : lumidrop::MediaSource {
      std::vector<lumidrop::MountedVolume> ListVolumes() override { return {}; }
      std::uint64_t TotalBytes(const std::string&) override { return 0; }
      std::string VolumeName(const lumidrop::MountedVolume& v) override { return v.mountPoint; }
    } media;
    lumidrop::MemorySettingsStore store;
    lumidrop::TrayApp tray(store, media);
    tray.Settings = settings;
    auto menu = tray.Frame().BuildTrayMenu();
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    SavePixmap(menu->grab(), "tray-menu");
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
    lumidrop::CommandWindow window([&tray] { return tray.Frame().BuildTrayMenu(); }, [](int) {});
    window.Refresh(true, true);
    Save(window, "command-window");
  }
  {
    lumidrop::MakerCameraDb db;
    lumidrop::AppendEntry(db.Makers, "Canon", "キヤノン");
    lumidrop::AppendEntry(db.Makers, "NIKON CORPORATION", "ニコン");
    lumidrop::AppendEntry(db.Cameras, "Canon PowerShot A85", "A85");
    lumidrop::AppendEntry(db.Cameras, "NIKON D40", "D40");
    const QString path = g_out.filePath(QStringLiteral("MakerAndCameraDB.txt"));
    lumidrop::SaveMakerCameraDb(path.toStdString(), db);
    lumidrop::DatabaseEditorDialog editor(path.toStdString());
    editor.Load();
    Save(editor, "database-editor");
    QFile::remove(path);
  }
  SaveBox(QMessageBox::Critical, "エラー5", "エラー", "error-box");
  SaveBox(QMessageBox::NoIcon, "メーカーの検出", "新しいカメラメーカーの情報を検出しました.",
          "new-maker-notice");
  SaveBox(QMessageBox::Critical, "エラー", "次の文字は使えません.\n\\ / : , ; * ? \" < > |",
          "name-field-error");
  SavePixmap(lumidrop::ProgramIcon().pixmap(64, 64), "icon-program");
  SavePixmap(lumidrop::TrayIcon(true).pixmap(16, 16).scaled(64, 64), "icon-tray-watching");
  SavePixmap(lumidrop::TrayIcon(false).pixmap(16, 16).scaled(64, 64), "icon-tray-stopped");
  return 0;
}
