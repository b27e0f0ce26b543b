#pragma once

#include <string>

namespace lumidrop {

enum class NewNameKind { kMaker, kCamera };

// The texts with which a new maker or camera model is announced and asked for.
struct NewNameTexts {
  const char* message;         // the notice box
  const char* messageCaption;  // its title
  const char* dialogCaption;   // the title of the question
  const char* exifLabel;       // label of the name as found
  const char* sortLabel;       // label of the sorting name
};

inline NewNameTexts TextsFor(NewNameKind kind) {
  if (kind == NewNameKind::kMaker)
    return {"新しいカメラメーカーの情報を検出しました.", "メーカーの検出",
            "カメラメーカーの新規登録", "EXIF内のメーカー名", "振り分け用のメーカー名"};
  return {"新しいカメラ機種の情報を検出しました.", "機種の検出", "カメラ機種の新規登録",
          "EXIF内のカメラ機種名", "振り分け用のカメラ機種名"};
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
