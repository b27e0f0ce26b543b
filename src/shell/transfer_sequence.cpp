#include "shell/transfer_sequence.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "dialogs/background_count.h"
#include "dialogs/confirm_dialogs.h"
#include "dialogs/deletion_question.h"
#include "dialogs/transfer_progress_dialog.h"
#include "dialogs/transfer_result_dialog.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/verify/import_ledger.h"
#include "platform/desktop_services.h"
#include "platform/desktop_thumbnails.h"
#include "platform/import_setup.h"
#include "platform/termination_signal.h"
#include "settings/settings_io.h"
#include "shell/transfer_notices.h"

namespace lumidrop {
namespace {

void ShowOkBox(const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

// "Shell-open" of a file: a program is started, anything else opened with its program.
void OpenOrRun(const std::string& path) {
  const QString target = QString::fromStdString(path);
  const QFileInfo info(target);
  if (info.isFile() && info.isExecutable())
    DesktopServices::StartProgram(target);
  else
    DesktopServices::OpenPath(target);
}

}  // namespace

bool RunTransferSequence(const AppSettings& app, SettingsStore& store, const std::string& caption,
                         const std::string& givenSourceDir, std::optional<ConfirmMode> mode,
                         const std::string& headline, ReadInSource* readIn,
                         DesktopNotifier* notifier, std::optional<ChosenFiles> chosen) {
  TransferProgressDialog progress;
  const int count = readIn ? readIn->Count()
                           : CountTargetFilesServingEvents(givenSourceDir, app.Exts, app.SaveDir);
  if (count == 0)
    return false;

  // The extended dialog's values are the working copy of the settings for this transfer.
  ExtendedConfirmDialog extended;
  SimpleConfirmDialog simple;
  extended.Settings = app;
  simple.ChooseRules.exts = app.Exts;
  simple.ChooseRules.minFileSize = app.MinFileSize;
  simple.ChooseRules.saveDir = app.SaveDir;
  if (!readIn) {
    extended.SourceDir = givenSourceDir;
    // A folder's files can be chosen before the transfer; a camera's by its own previews.
    extended.ChooseFrom = simple.ChooseFrom = givenSourceDir;
  } else if (auto chooser = readIn->Chooser()) {
    extended.ChooseFrom = simple.ChooseFrom = chooser->shownName;
    extended.ChooseSource = simple.ChooseSource = std::move(*chooser);
  }
  for (ConfirmDialogBase* dialog :
       {static_cast<ConfirmDialogBase*>(&extended), static_cast<ConfirmDialogBase*>(&simple)}) {
    dialog->Caption = caption;
    dialog->HeadlineText = headline;
    dialog->CountText = ConfirmCountText(count);
  }
  if (TerminationRequested())
    return true;
  if (!chosen) {
    if (mode == ConfirmMode::kSimple && simple.exec() != ConfirmDialogBase::kStart)
      return true;
    if (mode == ConfirmMode::kExtended && extended.exec() != ConfirmDialogBase::kStart)
      return true;
    if (!mode || TerminationRequested())
      return true;
    if (mode == ConfirmMode::kNone)
      NoticeCardFound(notifier, headline, count);
    chosen = mode == ConfirmMode::kSimple ? simple.Chosen : extended.Chosen;
  }
  if (TerminationRequested())
    return true;
  const AppSettings& values = extended.Settings;

  std::string sourceDir = givenSourceDir;
  if (readIn) {
    // Only the chosen files are read in: the run then takes all that was read.
    if (chosen) {
      readIn->KeepOnly(*chosen);
      chosen.reset();
    }
    sourceDir = readIn->ReadIn();
    if (sourceDir.empty() || TerminationRequested())
      return true;
    progress.Job().RemoveSource = [readIn](const std::string& path) {
      return readIn->Remove(path);
    };
    progress.ShownSource = [readIn](const std::string& path) { return readIn->Shown(path); };
  }
  TransferJob& job = progress.Job();
  job.Params = TransferParamsFrom(values, sourceDir);
  job.Params.TimeShiftSeconds = extended.TimeShiftSeconds;  // this transfer's, never stored
  job.Chosen = std::move(chosen);
  const DeletionMode deletion = DeletionModeOf(values.FileDelete);
  ImportChoices choices;
  choices.newOnly = IsOn(values.NewOnly);
  choices.fromCamera = readIn != nullptr;
  choices.deletionMayFollow = deletion != DeletionMode::kKeep;
  // The ledger of imports is shared with lumidrop-import.
  const ImportSetup setup = PrepareImport(job, store, choices);
  job.ListCopies = true;  // for the desktop's thumbnails of the copies
  const TransferParams params = job.Params;
  progress.SetTransferParams(params);
  const int outcome = progress.RunProgressDialog();
  TransferResult result;
  const auto copyResult = [&] {
    progress.CopyTransferResult(result);
    if (readIn)
      for (std::string& line : result.Log) line = readIn->Shown(line);
  };
  copyResult();
  // Ended by a termination signal: nothing is deleted, shown or started after the run.
  if (TerminationRequested())
    return true;
  // File managers show the copies at once: their thumbnails are made while the log is read.
  WriteLargeThumbnailsInBackground(result.CopiedFiles);
  NoticeTransferEnded(notifier,
                      outcome == TransferProgressDialog::kDone        ? TransferEnd::kDone
                      : outcome == TransferProgressDialog::kCancelled ? TransferEnd::kCancelled
                                                                      : TransferEnd::kFailed,
                      result, params.SaveDir);

  // A run that failed for nothing but card files it could not read may still delete what it
  // copied (and says afterwards that it failed).
  const bool sourcesMayGo =
      outcome == TransferProgressDialog::kDone ||
      (outcome == TransferProgressDialog::kFailed && progress.Job().Progress.SourcesMayGo == 1);
  if (sourcesMayGo) {
    // A camera that was not read to the end keeps every file.
    const bool mayDelete = !readIn || readIn->ReadCompletely();
    const bool deleteSources = mayDelete && (deletion == DeletionMode::kWithoutAsking ||
                                             (deletion == DeletionMode::kAsk && AskDeletion()));
    if (TerminationRequested())
      return true;
    if (deleteSources) {
      progress.Job().StopRequested = TerminationRequested;
      const int deleted = progress.DeleteSourceFiles(sourceDir);
      copyResult();
      NoticeDeletionDone(notifier, deleted,
                         progress.Job().Progress.KeptUnverifiedCount +
                             progress.Job().Progress.DeletionFailedCount);
      if (progress.Job().Progress.KeptUnverifiedCount > 0 ||
          progress.Job().Progress.DeletionFailedCount > 0 ||
          outcome == TransferProgressDialog::kFailed)
        ShowOkBox(QCoreApplication::translate("TransferSequence", "画像の転送に失敗しました."),
                  QCoreApplication::translate("TransferSequence", "画像の転送失敗"));
    } else if (outcome == TransferProgressDialog::kFailed) {
      ShowOkBox(QCoreApplication::translate("TransferSequence", "画像の転送に失敗しました."),
                QCoreApplication::translate("TransferSequence", "画像の転送失敗"));
    }
  } else if (outcome == TransferProgressDialog::kCancelled) {
    ShowOkBox(QCoreApplication::translate("TransferSequence", "画像の転送を中止しました."),
              QCoreApplication::translate("TransferSequence", "画像の転送中止"));
  } else if (outcome == TransferProgressDialog::kFailed) {
    ShowOkBox(QCoreApplication::translate("TransferSequence", "画像の転送に失敗しました."),
              QCoreApplication::translate("TransferSequence", "画像の転送失敗"));
  }

  if (IsOn(values.ShowResult)) {
    TransferResultDialog resultWindow;
    resultWindow.AppendLog(result.Log);
    resultWindow.exec();
  }
  if (TerminationRequested())
    return true;

  switch (values.Finalize) {
    case 1:
      DesktopServices::OpenPath(QString::fromStdString(app.SaveDir));
      break;
    case 2:
      if (!app.ExeFileName.empty())
        OpenOrRun(app.ExeFileName);
      break;
    case 3:
      for (const std::string& folder : result.DestFolders)
        DesktopServices::OpenPath(QString::fromStdString(folder));
      break;
    default:
      break;
  }
  return true;
}

}  // namespace lumidrop
