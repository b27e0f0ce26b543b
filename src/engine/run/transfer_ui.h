#pragma once

namespace lumidrop {

// The errors a run stops at, under the numbers users see in their boxes ("エラー4").
enum class RunError {
  kNoSourceFolder = 1,    // the run was given no folder to walk
  kFolderUnreadable = 2,  // a folder's listing could not be opened: it is passed over
  kSubfolderFailed = 3,   // the walk of a subfolder ended with an error
  kFolderNotMade = 4,     // a destination folder could not be made
  kCopyFailed = 5,        // a copy failed
  kAfterFailedFile = 6,   // another entry follows a failed file in the same folder
};

// The number a box shows for an error.
constexpr int ErrorNumber(RunError error) {
  return static_cast<int>(error);
}

// How a transfer run reaches the user. The windows show boxes over the progress window and
// wait; the command line prints; tests record.
class TransferUi {
 public:
  virtual ~TransferUi() = default;
  // Shows the box "エラーN" and returns once the user has dismissed it.
  virtual void ShowTransferError(RunError error) = 0;
  // Makes sure the progress window is visible (a question may have hidden it).
  virtual void ShowProgressWindow() {}
};

}  // namespace lumidrop
