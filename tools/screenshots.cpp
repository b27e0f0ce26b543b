// Renders every window of Lumidrop with realistic contents to PNG files in a folder, under
// whatever platform Qt runs on (offscreen needs no display).
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "dialogs/artwork.h"
#include "dialogs/japanese_ui.h"
#include "dialogs/new_data_dlg.h"
#include "dialogs/splash_dlg.h"
#include "dialogs/transfer_progress_dlg.h"
#include "dialogs/transfer_result_dlg.h"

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
    lumidrop::CTransferProgressDlg progress;
    auto& job = progress.Job();
    job.TotalCount = 248;
    job.ProcessedCount = 97;
    job.SetLabels(
        "転送元：/media/ken/EOS_DIGITAL/DCIM/100CANON/IMG_0097.JPG",
        "転送先：/home/ken/ピクチャ/2026年/2026年12月/2026-12-16/2026-12-16_10-42-07.JPG");
    progress.RefreshProgress();
    Save(progress, "progress");
  }
  {
    lumidrop::CNewDataDlg question;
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
    lumidrop::CTransferResultDlg result;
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
    lumidrop::CSplashDlg splash;
    Save(splash, "splash");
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
