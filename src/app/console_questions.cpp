/*
 * Asks on out_ and reads answers line by line from in_, with a fallback for each question when
 * input ends: the proposed name is kept, and deletion is refused. NotifyNewName and
 * ConfirmDeletion run beforeQuestion_ themselves; AskSortName does not, so a progress bar has to
 * be cleared before it is called.
 */
#include "app/console_questions.h"

#include "base/text_translation.h"
#include "metadata/display_text.h"
#include "metadata/sorting_name_resolution.h"
#include "settings/forbidden_chars.h"

namespace lumidrop {

bool ConsoleQuestions::ReadLine(std::string& line) {
  line.clear();
  // An int keeps EOF distinct from the byte 0xFF.
  int c;
  while ((c = std::fgetc(in_)) != EOF && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  // A last line without a line end still counts as input; only EOF with nothing left in the line
  // gives false.
  return c != EOF || !line.empty();
}

void ConsoleQuestions::NotifyNewName(NewNameKind kind) {
  if (!interactive_)
    return;
  if (beforeQuestion_)
    beforeQuestion_();
  const NewNameTexts texts = TextsFor(kind);
  std::fprintf(out_, "[%s] %s\n", texts.messageCaption.c_str(), texts.message.c_str());
  std::fflush(out_);
}

std::string ConsoleQuestions::AskSortName(NewNameKind kind, const std::string& sourcePath,
                                          const std::string& exifName) {
  if (!interactive_)
    return exifName;
  const NewNameTexts texts = TextsFor(kind);
  // The card's file name and the picture's text, never raw on the terminal.
  const std::string shownPath = EscapedForDisplay(sourcePath);
  const std::string shownName = EscapedForDisplay(exifName);
  // Proposed as it would be stored, as the tray's question proposes it.
  const std::string proposal = StorableSortName(exifName);
  // The escaped form is for display only; the unescaped proposal is what gets returned.
  const std::string shownProposal = EscapedForDisplay(proposal);
  std::fprintf(out_, "%s\n  %s\n  %s: %s\n", texts.dialogCaption.c_str(),
               FillText(UiText("ImportCommand", "ファイル名: %1"), {shownPath}).c_str(),
               texts.exifLabel.c_str(), shownName.c_str());
  // Repeats until the answer can be stored; an empty line or the end of input leaves with the
  // proposal.
  for (;;) {
    std::fprintf(out_, "  %s [%s]: ", texts.sortLabel.c_str(), shownProposal.c_str());
    std::fflush(out_);
    std::string answer;
    if (!ReadLine(answer)) {
      std::fputc('\n', out_);
      return proposal;  // end of input keeps the proposal, as closing the question does
    }
    if (answer.empty())
      return proposal;
    if (IsStorableSortName(answer))
      return answer;
    std::fprintf(out_, "%s\n",
                 FillText(UiText("ImportCommand", "エラー: %1"), {NameFieldMessage()}).c_str());
  }
}

bool ConsoleQuestions::ConfirmDeletion() {
  if (!interactive_)
    return false;
  if (beforeQuestion_)
    beforeQuestion_();
  std::fputs(
      UiText("ImportCommand", "転送元の画像ファイルを削除します. よろしいですか？ [y/N]: ").c_str(),
      out_);
  std::fflush(out_);
  std::string answer;
  if (!ReadLine(answer)) {
    std::fputc('\n', out_);
    return false;
  }
  // The match is exact, so "Yes", "YES" or "y " with a trailing space count as no.
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "はい";
}

}  // namespace lumidrop
