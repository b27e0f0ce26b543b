/*
 * Holds what the dialogs share: moving values between variables and controls, checking fields,
 * choosing folders and programs, and finding the manual. A dialog binds each control once to a
 * variable, which queues one writer and one reader; Write and Read then run these queues in
 * binding order. The choosers behind the "..." buttons wrap that pair around a modal dialog. The
 * checks show their own message and tell the caller by their result whether to go on.
 */
#include "dialogs/dialog_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "dialogs/number_spin_box.h"
#include "dialogs/portal_folder_chooser.h"
#include "engine/verify/backup_folder.h"
#include "platform/desktop_services.h"
#include "platform/identify_card.h"
#include "platform/interface_language.h"
#include "platform/termination_signal.h"
#include "settings/forbidden_chars.h"

#ifndef LUMIDROP_DATA_DIR
// Used only when the build does not define the folder itself; FindManual looks there last.
#define LUMIDROP_DATA_DIR "/usr/local/share/lumidrop"
#endif

namespace lumidrop {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Shows folders and the files that may be run, for the executables filter.
class ExecutablesOnly : public QSortFilterProxyModel {
 public:
  // Starts true because the executables filter is the first in the list BrowseForProgram sets, so
  // it applies before filterSelected has ever fired.
  bool active = true;

 protected:
  // Folders pass whatever the filter, or the user could not walk down to a program. With a source
  // model that is not a file system model nothing can be judged, so every row passes.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (!active)
      return true;
    const QModelIndex index = sourceModel()->index(row, 0, parent);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
      return true;
    const QFileInfo info = files->fileInfo(index);
    return info.isDir() || info.isExecutable();
  }
};

}  // namespace

// Both lambdas keep the box pointer and a reference to the value, so these must outlive every
// Write and Read, as with the other bindings. Writing also corrects the caller's variable: 7
// becomes 0. A 2 is left alone but shows unchecked, so the next read turns it into 0.
void FieldExchange::Check(QCheckBox* box, int& value) {
  writers_.push_back([box, &value] {
    if (value < 0 || value > 2)
      value = 0;
    box->setChecked(value == 1);
  });
  readers_.push_back([box, &value](QWidget*) {
    value = box->isChecked() ? 1 : 0;
    return true;
  });
}

// An index past the end of the list selects nothing: with three items, a value of 5 is written as
// -1, and reading without a new selection stores -1.
void FieldExchange::Choice(QComboBox* list, int& value) {
  writers_.push_back([list, &value] { list->setCurrentIndex(value < list->count() ? value : -1); });
  readers_.push_back([list, &value](QWidget*) {
    value = list->currentIndex();
    return true;
  });
}

void FieldExchange::Text(QLineEdit* field, std::string& value) {
  writers_.push_back([field, &value] { field->setText(Q(value)); });
  readers_.push_back([field, &value](QWidget*) {
    value = field->text().toStdString();
    return true;
  });
}

// A negative value is shown as its unsigned 32-bit reading, so -1 appears as 4294967295. It goes
// in as text because it exceeds what an int can carry to setValue.
void FieldExchange::Number(NumberSpinBox* field, int& value) {
  writers_.push_back([field, &value] {
    if (value >= 0)
      field->setValue(value);
    else
      field->SetText(QString::number(static_cast<unsigned>(value)));  // as stored, beyond range
  });
  // On a refused text the value keeps what it had, and false ends the whole read, so the user
  // deals with one field at a time.
  readers_.push_back([field, &value](QWidget* owner) {
    const auto number = ParseNumberField(field->Text());
    if (!number) {
      QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                      NumberFieldMessage(), QMessageBox::Ok, owner);
      box.exec();
      field->FocusAndSelectAll();
      return false;
    }
    value = static_cast<int>(*number);
    return true;
  });
}

void FieldExchange::Write() {
  for (auto& write : writers_) write();
}

bool FieldExchange::Read(QWidget* owner) {
  for (auto& read : readers_)
    if (!read(owner))
      return false;
  return true;
}

// An empty backup folder means no backup and passes at once. The overlap with the save folder is
// tested first, so a folder failing both tests gets only that message.
bool CheckBackupFolder(QWidget* owner, const std::string& saveDir, const std::string& backupDir,
                       const std::string& sourceDir) {
  if (backupDir.empty())
    return true;
  if (FoldersOverlap(saveDir, backupDir)) {
    ShowErrorBox(
        owner,
        QCoreApplication::translate(
            "Dialogs", "バックアップ先には、保存フォルダと重ならないフォルダを指定してください."));
    return false;
  }
  // The card is identified only when the source folder is known; without one this test is skipped.
  if (!sourceDir.empty() && OnSourceMedium(backupDir, sourceDir, IdentifyCard(sourceDir))) {
    ShowErrorBox(
        owner, QCoreApplication::translate(
                   "Dialogs", "バックアップ先には、転送元の媒体にないフォルダを指定してください."));
    return false;
  }
  return true;
}

QString NumberFieldMessage() {
  return QCoreApplication::translate("Dialogs", "正の整数を入力してください。");
}

void ShowErrorBox(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("Dialogs", "エラー"), text,
                  QMessageBox::Ok, owner);
  box.exec();
}

// The result is the step's place in the table plus one: a refused character in Exts alone gives 4.
// Reordering the rows changes what callers receive.
int CheckForbiddenChars(QWidget* owner, const CheckedFields& fields) {
  struct Step {
    // Refers to the caller's fields without copying, which holds because the table lives only
    // during this call.
    const std::string& text;
    std::string_view set;
    std::string message;
  } steps[] = {
      {fields.SaveDir, ForbiddenPathChars, FolderFieldMessage()},
      {fields.DirFormat, ForbiddenDirFormatChars, FolderFieldMessage()},
      {fields.FilenameFormat, ForbiddenFileFormatChars, NameFieldMessage()},
      {fields.Exts, ForbiddenExtsChars, NameFieldMessage()},
      {fields.ExeFileName, ForbiddenPathChars, FolderFieldMessage()},
  };
  for (int i = 0; i < 5; ++i) {
    if (HasNoForbiddenChars(steps[i].set, steps[i].text))
      continue;
    ShowErrorBox(owner, QString::fromStdString(steps[i].message));
    return i + 1;
  }
  return 0;
}

QString BrowseForFolderPath(QWidget* owner, const QString& title, const QString& current) {
  // A path that is no existing folder is dropped here, so neither chooser is pointed at it.
  const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QString();
  // The desktop's own chooser where a portal runs; Qt's elsewhere.
  if (const auto chosen = ChooseFolderThroughPortal(owner, title, start))
    return *chosen;
  // Once termination is requested, no further modal window is opened, and the caller sees the same
  // empty result as for a cancel.
  if (TerminationRequested())
    return {};
  // Qt's chooser opens where the field points, else in the home folder (not in the program's
  // working folder).
  return QFileDialog::getExistingDirectory(owner, title, start.isEmpty() ? QDir::homePath() : start,
                                           QFileDialog::ShowDirsOnly);
}

std::optional<QString> BrowseForProgram(QWidget* owner) {
  QFileDialog dialog(owner, QCoreApplication::translate("Dialogs", "ファイルを開く"));
  // The proxy model works only in Qt's own file dialog; a native one would ignore it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QString executables = QCoreApplication::translate("Dialogs", "実行ファイル(*)");
  const QString all = QCoreApplication::translate("Dialogs", "すべてのファイル(*)");
  dialog.setNameFilters({executables, all});
  // The dialog becomes the proxy's parent and deletes it.
  auto* proxy = new ExecutablesOnly;
  dialog.setProxyModel(proxy);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [proxy, executables](const QString& f) {
                     // Both filters carry the pattern *, so the file names alone never differ; the
                     // proxy makes the difference, and invalidate makes it judge the rows again.
                     proxy->active = f == executables;
                     proxy->invalidate();
                   });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().first();
}

namespace {

// Reading first lets the chooser open at a path just typed. An empty result is a cancel and leaves
// the folder as read; the final write shows the chosen one in its field.
void ChooseFolder(QWidget* dialog, FieldExchange& fields, std::string& folder,
                  const QString& title) {
  fields.Read(dialog);
  const QString chosen = BrowseForFolderPath(dialog, title, QString::fromStdString(folder));
  if (!chosen.isEmpty())
    folder = chosen.toStdString();
  fields.Write();
}

}  // namespace

void ChooseSaveFolder(QWidget* dialog, FieldExchange& fields, std::string& saveDir) {
  ChooseFolder(dialog, fields, saveDir,
               QCoreApplication::translate("Dialogs", "保存フォルダの選択"));
}

void ChooseBackupFolder(QWidget* dialog, FieldExchange& fields, std::string& backupDir) {
  ChooseFolder(dialog, fields, backupDir,
               QCoreApplication::translate("Dialogs", "バックアップ先の選択"));
}

void ChooseProgram(QWidget* dialog, FieldExchange& fields, std::string& exeFileName) {
  fields.Read(dialog);
  if (const auto program = BrowseForProgram(dialog))
    exeFileName = program->toStdString();
  fields.Write();
}

// Language outranks place: in English, a page in the last folder is taken before a Japanese one in
// the current folder. The Japanese manual remains the fallback.
QString FindManual() {
  // The English manual lives in the Japanese one's en/ folder.
  QStringList pages;
  if (CurrentUiLanguage() == UiLanguage::English)
    pages << QStringLiteral("マニュアル/en/index.htm");
  pages << QStringLiteral("マニュアル/index.htm");
  for (const QString& relative : pages) {
    const QStringList candidates = {
        QDir::current().filePath(relative),
        QDir(QCoreApplication::applicationDirPath()).filePath(relative),
        // Installed: the data folder beside the program's bin folder, wherever the prefix is.
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../share/lumidrop/") + relative),
        QDir(QStringLiteral(LUMIDROP_DATA_DIR)).filePath(relative),
    };
    for (const QString& candidate : candidates)
      if (QFileInfo(candidate).isFile())
        return QFileInfo(candidate).absoluteFilePath();
  }
  return {};
}

void ShowManual() {
  const QString manual = FindManual();
  if (!manual.isEmpty())
    DesktopServices::OpenPath(manual);
}

// Raising changes only the stacking order; activating also asks for the keyboard focus.
void BringToFrontOnShow(QWidget* dialog) {
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace lumidrop
