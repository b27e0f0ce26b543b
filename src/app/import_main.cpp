// lumidrop-import: the command-line front end of the transfer engine.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/camera_source.h"
#include "app/console_questions.h"
#include "app/console_transfer_ui.h"
#include "app/import_options.h"
#include "app/shot_list_command.h"
#include "app/verify_command.h"
#include "base/text_translation.h"
#include "engine/choose/shot_list_lines.h"
#include "engine/run/run_rules.h"
#include "engine/run/transfer_filter.h"
#include "engine/run/transfer_run.h"
#include "engine/verify/import_ledger.h"
#include "engine/verify/source_deletion.h"
#include "metadata/sorting_name_resolution.h"
#include "platform/camera_catalogue.h"
#include "platform/database_location.h"
#include "platform/forget_card.h"
#include "platform/import_setup.h"
#include "platform/interface_language.h"
#include "platform/qt_settings_store.h"
#include "settings/settings_io.h"
#include "settings/shell_state.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;

lumidrop::TransferJob* g_job = nullptr;
volatile std::sig_atomic_t g_interrupted = 0;

// Ctrl-C and a termination signal (a logout, kill) ask the run to stop after the file in
// hand; a second one ends the program at once.
void OnInterrupt(int) {
  g_interrupted = 1;
  if (g_job)
    g_job->Progress.CancelRequested.store(1);
}

// Installed first thing, so that no signal finds the program without it.
void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

std::string CurrentFolder() {
  std::string folder(4096, '\0');
  while (!::getcwd(folder.data(), folder.size())) {
    if (errno != ERANGE)
      return ".";
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

bool CanListFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return false;
  ::closedir(dir);
  return true;
}

// The user's ledger of imports; nothing, with a line on standard error, when it cannot be used
// (the import then goes on without it).
int ForgetCard(const std::string& folder) {
  lumidrop::CardIdentity card;
  std::string problem;
  const int forgotten = lumidrop::ForgetCardInLedger(folder, card, problem);
  if (forgotten < 0) {
    std::fprintf(stderr, "lumidrop-import: %s\n",
                 lumidrop::FillText(
                     lumidrop::UiText("ImportCommand", "取り込みの記録を使えません: %1"), {problem})
                     .c_str());
    return kExitRunFailed;
  }
  std::printf("%s\n",
              lumidrop::FillText(
                  lumidrop::UiText("ImportCommand", "取り込みの記録から %1 件を消しました (%2)."),
                  {std::to_string(forgotten), lumidrop::CardDescription(folder, card)})
                  .c_str());
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumidrop;
  InstallInterruptHandler();
  InstallUiLanguage();
  std::string error;
  const auto options = ParseImportOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(
        stderr, "lumidrop-import: %s\n%s\n", error.c_str(),
        UiText("ImportCommand", "使い方は lumidrop-import --help で表示されます.").c_str());
    return kExitUsage;
  }
  if (options->help) {
    std::fputs(ImportUsage().c_str(), stdout);
    return kExitOk;
  }
  if (options->verifyDir)
    return RunVerifyCommand(*options->verifyDir, stdout, stderr, ::isatty(STDERR_FILENO) == 1,
                            [] { return g_interrupted != 0; });
  if (options->forgetCard)
    return ForgetCard(*options->forgetCard);
  if (!options->cameraPort && !CanListFolder(options->source)) {
    std::fprintf(
        stderr, "lumidrop-import: %s\n",
        FillText(UiText("ImportCommand", "転送元フォルダを読めません: %1"), {options->source})
            .c_str());
    return kExitUsage;
  }

  QtSettingsStore store;
  AppSettings app;
  LoadSettings(store, app);
  if (const std::string notice = BrokenSettingsNotice(store); !notice.empty())
    std::fprintf(stderr, "lumidrop-import: %s\n", notice.c_str());

  TransferJob job;
  job.Params = TransferParamsFrom(app, options->source);
  ApplyImportOverrides(*options, job.Params);
  // Only a deletion that can happen needs the sources remembered (without a terminal the
  // question cannot be asked, and nothing is deleted).
  const DeletionMode deletion = DeletionModeOf(options->fileDelete.value_or(app.FileDelete));
  const bool canAsk = ::isatty(STDIN_FILENO) == 1;
  ImportChoices choices;
  choices.newOnly = IsOn(options->newOnly.value_or(app.NewOnly));
  choices.fromCamera = options->cameraPort.has_value();
  choices.deletionMayFollow =
      deletion == DeletionMode::kWithoutAsking || (deletion == DeletionMode::kAsk && canAsk);
  // The ledger of imports; a camera has no card identity that lasts, and is not recorded.
  const ImportSetup setup = PrepareImport(job, store, choices);
  if (!setup.ledgerProblem.empty())
    std::fprintf(stderr, "lumidrop-import: %s\n",
                 FillText(UiText("ImportCommand", "取り込みの記録を使えません (%1): %2"),
                          {setup.ledgerPath, setup.ledgerProblem})
                     .c_str());

  CatalogueRules rules;
  rules.exts = job.Params.Exts;
  rules.minFileSize = job.Params.MinFileSize;
  rules.saveDir = job.Params.SaveDir;
  rules.timeShiftSeconds = job.Params.TimeShiftSeconds;
  if (options->list && !options->cameraPort) {
    std::vector<CatalogueShot> shots = ListCardShots(job.Params.SourceDir, rules);
    PrintShotList(shots, rules, job.Params.SourceDir, setup.ledger.get(), job.Card, stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitRunFailed;
  }
  // The shots a list names, each with its whole shot; a listed path not on the card is an
  // error line, and the import of the others goes on.
  int notOnCard = 0;
  if (options->filesFrom && !options->cameraPort) {
    const bool fromStdin = *options->filesFrom == "-";
    std::FILE* in = fromStdin ? stdin : std::fopen(options->filesFrom->c_str(), "re");
    if (!in) {
      std::fprintf(stderr, "lumidrop-import: %s\n",
                   FillText(UiText("ImportCommand", "一覧のファイルを読めません: %1 (%2)"),
                            {*options->filesFrom, std::strerror(errno)})
                       .c_str());
      return kExitUsage;
    }
    ListedChoice listed =
        ReadListedChoice(in, ListCardShots(job.Params.SourceDir, rules), job.Card, stderr);
    if (!fromStdin)
      std::fclose(in);
    if (listed.readFailed) {
      std::fprintf(stderr, "lumidrop-import: %s\n",
                   FillText(UiText("ImportCommand", "一覧のファイルを読めません: %1 (%2)"),
                            {*options->filesFrom, std::strerror(EIO)})
                       .c_str());
      return kExitUsage;
    }
    notOnCard = listed.notOnCard;
    job.Chosen = std::move(listed.chosen);
  }

  g_job = &job;
  if (g_interrupted)
    return kExitCancelled;
  // A camera's files are read into a folder of their own first; the run walks that folder.
  std::optional<CameraSource> camera;
  if (options->cameraPort) {
    camera.emplace(stderr, ::isatty(STDERR_FILENO) == 1);
    // The camera's files are chosen, or listed, before any of them is read.
    bool listedOnly = false;
    bool listUnreadable = false;
    const CardIdentity cameraCard = CameraCard(*options->cameraPort);
    if (options->list) {
      camera->BeforeReadIn = [&](CameraReadIn& read) {
        for (const CatalogueShot& shot : CameraShots(read.Taken(), rules))
          std::printf("%s\n", ShotListLine(shot, cameraCard).c_str());
        listedOnly = true;
        return false;
      };
    } else if (options->filesFrom) {
      camera->BeforeReadIn = [&](CameraReadIn& read) {
        const bool fromStdin = *options->filesFrom == "-";
        std::FILE* in = fromStdin ? stdin : std::fopen(options->filesFrom->c_str(), "re");
        if (!in) {
          listUnreadable = true;
          return false;
        }
        ListedChoice listed =
            ReadListedChoice(in, CameraShots(read.Taken(), rules), cameraCard, stderr);
        if (!fromStdin)
          std::fclose(in);
        if (listed.readFailed) {
          listUnreadable = true;
          return false;
        }
        notOnCard = listed.notOnCard;
        read.KeepOnly(ChosenCameraFiles(std::move(listed.chosen)));
        return true;
      };
    }
    if (!camera->Prepare(*options->cameraPort, options->cameraModel.value_or(""), job.Params.Exts,
                         [] { return g_interrupted != 0; })) {
      if (listedOnly)
        return std::fflush(stdout) == 0 ? kExitOk : kExitRunFailed;
      if (listUnreadable) {
        std::fprintf(stderr, "lumidrop-import: %s\n",
                     FillText(UiText("ImportCommand", "一覧のファイルを読めません: %1 (%2)"),
                              {*options->filesFrom, std::strerror(errno)})
                         .c_str());
        return kExitUsage;
      }
      return kExitRunFailed;
    }
    if (g_interrupted)
      return kExitCancelled;
    job.Params.SourceDir = camera->Folder();
    job.RemoveSource = [&camera](const std::string& path) { return camera->Remove(path); };
  }
  const int total = CountTargetFiles(job.Params.SourceDir, job.Params.Exts, job.Params.SaveDir);
  if (total == 0) {
    std::fprintf(
        stderr, "%s\n",
        UiText("ImportCommand", "指定されたフォルダには転送対象のファイルが存在しませんでした.")
            .c_str());
    return camera && camera->HadProblems() ? kExitRunFailed : kExitOk;
  }

  // The maker and camera database is the user's one, shared with the tray program, wherever
  // the importer starts; --db names another.
  SetStartFolder(CurrentFolder());
  const std::string dbPath = options->database.value_or(UserMakerCameraDbPath());
  const std::string dbNotice = DbLoadNotice(LoadMakerCameraDb(dbPath, job.MakerCameraDb), dbPath);
  ConsoleTransferUi ui(job, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
  ConsoleQuestions questions(stdin, stderr, ::isatty(STDIN_FILENO) == 1);
  questions.SetBeforeQuestion([&ui] { ui.Finish(); });
  DatabaseSortingNames sortingNames(job.MakerCameraDb, dbPath, questions,
                                    [&job](const std::string& line) { job.Log.Append(line); });
  job.ResetForRun();
  job.Progress.TotalCount = total;
  job.Ui = &ui;
  job.SortingNames = &sortingNames;
  // The log is printed as it grows and not kept: memory stays flat however many files.
  job.Log.SetKeepLines(false);
  job.Log.SetObserver([&ui, &camera](const std::string& line) {
    ui.PrintLogLine(camera ? camera->Shown(line) : line);
  });
  if (!dbNotice.empty())
    std::fprintf(stderr, "lumidrop-import: %s\n", dbNotice.c_str());
  RunTransfer(job);
  ui.Finish();

  if (g_interrupted)
    return kExitCancelled;
  // A run that failed for nothing but card files it could not read may still delete what it
  // copied; any other failure keeps every file.
  if (job.Progress.RunFailed && !job.Progress.SourcesMayGo)
    return kExitRunFailed;
  // A camera that was not read to the end keeps all its files.
  if (camera && !camera->ReadCompletely())
    return kExitRunFailed;
  // Sources go only after a run that ended without cancel.
  if (deletion == DeletionMode::kWithoutAsking ||
      (deletion == DeletionMode::kAsk && questions.ConfirmDeletion())) {
    job.StopRequested = [] { return g_interrupted != 0; };
    DeleteSourceFiles(job, job.Params.SourceDir);
    if (g_interrupted)
      return kExitCancelled;
    // A source whose copy did not read back equal stayed, or one could not be deleted: the run
    // did not do all it was asked.
    if (job.Progress.KeptUnverifiedCount > 0 || job.Progress.DeletionFailedCount > 0)
      return kExitRunFailed;
  }
  if (job.Progress.RunFailed || notOnCard > 0)
    return kExitRunFailed;
  return camera && camera->HadProblems() ? kExitRunFailed : kExitOk;
}
