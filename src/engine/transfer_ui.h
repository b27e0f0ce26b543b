#pragma once

namespace lumidrop {

// How a transfer run reaches the user. The windows show boxes over the progress window and
// wait; the command line prints; tests record.
class TransferUi {
 public:
  virtual ~TransferUi() = default;
  // Shows the box "エラーN" and returns once the user has dismissed it.
  virtual void ShowTransferError(int code) = 0;
  // Makes sure the progress window is visible (a question may have hidden it).
  virtual void ShowProgressWindow() {}
};

}  // namespace lumidrop
