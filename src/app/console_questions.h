#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "metadata/new_name_prompt.h"

namespace lumidrop {

// The questions of a run asked on the terminal: the sorting name of a new maker or camera
// model, and whether to delete the sources. Without a terminal nothing is asked: a new name
// keeps its EXIF name and nothing is deleted.
class ConsoleQuestions : public NewNamePrompt {
 public:
  ConsoleQuestions(std::FILE* in, std::FILE* out, bool interactive)
      : in_(in), out_(out), interactive_(interactive) {}

  void NotifyNewName(NewNameKind kind) override;
  std::string AskSortName(NewNameKind kind, const std::string& sourcePath,
                          const std::string& exifName) override;
  void HideProgressWindow() override {
    if (beforeQuestion_)
      beforeQuestion_();
  }

  // Asks the deletion question; true only on a yes.
  bool ConfirmDeletion();

  // Called before a question is asked (to take the progress bar off the line).
  void SetBeforeQuestion(std::function<void()> hook) { beforeQuestion_ = std::move(hook); }

 private:
  // One line of input without its line end; false at the end of input.
  bool ReadLine(std::string& line);

  std::FILE* in_;
  std::FILE* out_;
  bool interactive_;
  std::function<void()> beforeQuestion_;
};

}  // namespace lumidrop
