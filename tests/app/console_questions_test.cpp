/*
 * Runs ConsoleQuestions against in-memory streams, so prompts and answers can be checked without a
 * real terminal. Each test scripts the answers in a Terminal, hands its two streams and a flag to
 * ConsoleQuestions, and compares what the questions return and print. Answers are used up in order
 * across calls, so the number of scripted lines decides which question meets the end of input. The
 * Terminal is declared before the questions, so its streams outlive them.
 */
#include "app/console_questions.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>

namespace lumidrop {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Questions answered from a fixed input, their output collected.
struct Terminal {
  explicit Terminal(std::string input) : input_(std::move(input)) {
    // The stream reads straight from input_, which must stay unchanged while it is open; input_ is
    // declared before in, so it is destroyed after it.
    in.reset(fmemopen(input_.data(), input_.size(), "r"));
    out.reset(open_memstream(&buffer, &size));
  }
  ~Terminal() {
    // Closing the stream can still write to buffer and move it, so this must come before the free.
    out.reset();
    free(buffer);
  }
  std::string Output() {
    // open_memstream brings buffer and size up to date only on a flush or close.
    std::fflush(out.get());
    return std::string(buffer, size);
  }
  std::string input_;
  std::unique_ptr<std::FILE, FileCloser> in, out;
  char* buffer = nullptr;
  size_t size = 0;
};

TEST(ConsoleQuestions, SortNameRefusesForbiddenCharactersUntilAGoodAnswer) {
  Terminal terminal("a/b\nソニー\n");
  ConsoleQuestions questions(terminal.in.get(), terminal.out.get(), true);
  questions.NotifyNewName(NewNameKind::kMaker);
  EXPECT_EQ(questions.AskSortName(NewNameKind::kMaker, "/card/a.JPG", "SONY"), "ソニー");
  const std::string out = terminal.Output();
  EXPECT_NE(out.find("新しいカメラメーカーの情報を検出しました."), std::string::npos);
  EXPECT_NE(out.find("振り分け用のメーカー名 [SONY]: "), std::string::npos);
  EXPECT_NE(out.find("次の文字は使えません.\n\\ / : , ; * ? \" < > |"), std::string::npos);
}

TEST(ConsoleQuestions, EmptyAnswerOrEndOfInputKeepsTheProposal) {
  Terminal terminal("\n");
  ConsoleQuestions questions(terminal.in.get(), terminal.out.get(), true);
  EXPECT_EQ(questions.AskSortName(NewNameKind::kCamera, "/a", "DSC-W1"), "DSC-W1");
  // The single line break went to the first question, so this one and the deletion meet the end of
  // input.
  EXPECT_EQ(questions.AskSortName(NewNameKind::kCamera, "/a", "DSC-W2"), "DSC-W2");
  EXPECT_FALSE(questions.ConfirmDeletion());
}

// A picture's name that the question refuses (a comma) is proposed as it would be stored, as the
// tray's question proposes it: an empty answer takes it.
TEST(ConsoleQuestions, ARefusedNameIsProposedAsItWouldBeStored) {
  Terminal terminal("\n");
  ConsoleQuestions questions(terminal.in.get(), terminal.out.get(), true);
  EXPECT_EQ(questions.AskSortName(NewNameKind::kMaker, "/a", "Minolta Co., Ltd."),
            "Minolta Co._ Ltd.");
  EXPECT_NE(terminal.Output().find("[Minolta Co._ Ltd.]: "), std::string::npos);
}

TEST(ConsoleQuestions, DeletionNeedsAYes) {
  for (const auto& [input, yes] : std::vector<std::pair<std::string, bool>>{
           {"y\n", true}, {"はい\n", true}, {"n\n", false}, {"\n", false}}) {
    Terminal terminal(input);
    ConsoleQuestions questions(terminal.in.get(), terminal.out.get(), true);
    EXPECT_EQ(questions.ConfirmDeletion(), yes) << input;
    EXPECT_NE(terminal.Output().find("転送元の画像ファイルを削除します. よろしいですか？"),
              std::string::npos);
  }
  // A "y" is waiting, but with the flag false it does not count and no prompt is printed.
  Terminal none("y\n");
  ConsoleQuestions notATerminal(none.in.get(), none.out.get(), false);
  EXPECT_FALSE(notATerminal.ConfirmDeletion());
  EXPECT_EQ(notATerminal.AskSortName(NewNameKind::kMaker, "/a", "X"), "X");
  EXPECT_EQ(none.Output(), "");
}

}  // namespace
}  // namespace lumidrop
