#pragma once

#include <vector>

#include "engine/run/transfer_ui.h"

namespace lumidrop::testing {

// Stands in for the windows of a run: records the error boxes instead of showing them.
class RecordingTransferUi : public TransferUi {
 public:
  void ShowTransferError(RunError error) override { errors.push_back(ErrorNumber(error)); }
  std::vector<int> errors;
};

}  // namespace lumidrop::testing
