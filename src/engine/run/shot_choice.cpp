/*
 * Looks a shot's paths up in the user's choice until one is found; a choice that is set but empty
 * lets no shot travel.
 */
#include "engine/run/shot_choice.h"

#include <algorithm>

namespace lumidrop {

bool ShotIsChosen(const std::optional<ChosenFiles>& chosen,
                  const std::vector<std::string>& members) {
  if (!chosen)
    return true;
  return std::any_of(members.begin(), members.end(),
                     [&](const std::string& member) { return chosen->count(member) != 0; });
}

}  // namespace lumidrop
