#pragma once

#include <vector>

#include "engine/transfer_ui.h"

namespace lumidrop::testing {

// Stands in for the windows of a run: records the error boxes instead of showing them.
class RecordingTransferUi : public TransferUi {
 public:
  void ShowTransferError(int code) override { errors.push_back(code); }
  std::vector<int> errors;
};

}  // namespace lumidrop::testing
