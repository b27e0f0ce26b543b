#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace lumidrop {

// The files a user chose before the run, by their paths as the run walks them: a shot travels
// when any of its files was chosen (a chosen JPEG brings its RAW and its sidecars).
using ChosenFiles = std::unordered_set<std::string>;

// Whether a shot (its files' paths, in name order) travels by the choice; every shot does
// where there is no choice.
bool ShotIsChosen(const std::optional<ChosenFiles>& chosen,
                  const std::vector<std::string>& members);

}  // namespace lumidrop
