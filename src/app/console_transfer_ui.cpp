#include "app/console_transfer_ui.h"

#include "base/text_translation.h"

#include <unistd.h>

namespace lumidrop {

ConsoleTransferUi::ConsoleTransferUi(TransferJob& job, std::FILE* out, std::FILE* err, bool showBar)
    : job_(job),
      out_(out),
      err_(err),
      showBar_(showBar),
      // A terminal shows every line as it comes; a file or pipe gets them in blocks (and
      // before anything goes to standard error, so that both keep their order).
      flushEachLine_(::isatty(::fileno(out)) == 1) {}

void ConsoleTransferUi::ShowTransferError(RunError error) {
  std::fflush(out_);
  ClearBar();
  std::fprintf(
      err_, "%s\n",
      FillText(UiText("ImportCommand", "エラー%1"), {std::to_string(ErrorNumber(error))}).c_str());
  std::fflush(err_);
  DrawBar(true);
}

void ConsoleTransferUi::PrintLogLine(const std::string& line) {
  ClearBar();
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  if (flushEachLine_)
    std::fflush(out_);
  DrawBar(false);
}

void ConsoleTransferUi::Finish() {
  std::fflush(out_);
  ClearBar();
}

void ConsoleTransferUi::ClearBar() {
  if (!barShown_)
    return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  barShown_ = false;
}

void ConsoleTransferUi::DrawBar(bool force) {
  if (!showBar_ || job_.Progress.Finished)
    return;
  const int done = job_.Progress.ProcessedCount;
  const auto now = std::chrono::steady_clock::now();
  // Redraw when the count moved, at most ten times a second, or when it was just cleared.
  if (!force && barShown_ &&
      (done == lastDrawnCount_ || now - lastDraw_ < std::chrono::milliseconds(100)))
    return;
  const int total = job_.Progress.TotalCount;
  constexpr int kWidth = 30;
  const int filled =
      total > 0 ? static_cast<int>(static_cast<long long>(done) * kWidth / total) : 0;
  std::string bar(static_cast<size_t>(std::min(filled, kWidth)), '#');
  bar.resize(kWidth, '.');
  std::fprintf(err_, "\r\033[K[%s] %d / %d", bar.c_str(), done, total);
  std::fflush(err_);
  barShown_ = true;
  lastDrawnCount_ = done;
  lastDraw_ = now;
}

}  // namespace lumidrop
