#pragma once

#include <string>

#include "base/text_translation.h"

namespace lumidrop {

enum class NewNameKind { kMaker, kCamera };

// The texts with which a new maker or camera model is announced and asked for.
struct NewNameTexts {
  std::string message;         // the notice box
  std::string messageCaption;  // its title
  std::string dialogCaption;   // the title of the question
  std::string exifLabel;       // label of the name as found
  std::string sortLabel;       // label of the sorting name
};

inline NewNameTexts TextsFor(NewNameKind kind) {
  if (kind == NewNameKind::kMaker)
    return {UiText("NewName", "新しいカメラメーカーの情報を検出しました."),
            UiText("NewName", "メーカーの検出"), UiText("NewName", "カメラメーカーの新規登録"),
            UiText("NewName", "EXIF内のメーカー名"), UiText("NewName", "振り分け用のメーカー名")};
  return {UiText("NewName", "新しいカメラ機種の情報を検出しました."),
          UiText("NewName", "機種の検出"), UiText("NewName", "カメラ機種の新規登録"),
          UiText("NewName", "EXIF内のカメラ機種名"), UiText("NewName", "振り分け用のカメラ機種名")};
}

// How the naming step asks the user about a maker or model that the database does not hold.
// Called on the transfer's worker; each call returns once the user has answered.
class NewNamePrompt {
 public:
  virtual ~NewNamePrompt() = default;
  // Shows the notice that a new name was found and waits for OK.
  virtual void NotifyNewName(NewNameKind kind) = 0;
  // Asks for the sorting name, proposing the EXIF name; returns the answer, or the proposal
  // when the question was closed without one.
  virtual std::string AskSortName(NewNameKind kind, const std::string& sourcePath,
                                  const std::string& exifName) = 0;
  // The progress window is hidden while the question is open.
  virtual void HideProgressWindow() {}
  virtual void ShowProgressWindow() {}
};

}  // namespace lumidrop
