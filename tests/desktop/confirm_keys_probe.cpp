// Shows one of the windows that answer Enter and Escape, as the program shows it, and prints
// what it answered: "start", "cancel", "yes" or "no". Driven by confirm_keys_test.sh with real
// key presses on an X server.
// Usage: confirm_keys_probe simple|extended|deletion
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "dialogs/confirm_dialogs.h"
#include "dialogs/deletion_question.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2)
    return 2;
  const char* window = argv[1];
  if (std::strcmp(window, "deletion") == 0) {
    std::puts(lumidrop::AskDeletion() ? "yes" : "no");
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::unique_ptr<lumidrop::ConfirmDialogBase> dialog;
  if (std::strcmp(window, "simple") == 0) {
    dialog = std::make_unique<lumidrop::SimpleConfirmDialog>();
  } else if (std::strcmp(window, "extended") == 0) {
    auto extended = std::make_unique<lumidrop::ExtendedConfirmDialog>();
    extended->Settings.SaveDir = "/tmp/lumidrop-probe";
    dialog = std::move(extended);
  } else {
    return 2;
  }
  dialog->Caption = lumidrop::ImportCaption();
  dialog->HeadlineText = lumidrop::ImportHeadline();
  dialog->CountText = lumidrop::ConfirmCountText(3);
  std::puts(dialog->exec() == lumidrop::ConfirmDialogBase::kStart ? "start" : "cancel");
  return std::fflush(stdout) == 0 ? 0 : 1;
}
