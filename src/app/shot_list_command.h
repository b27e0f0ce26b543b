#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/card_identity.h"
#include "engine/choose/card_catalogue.h"
#include "engine/run/shot_choice.h"

namespace lumidrop {

class ImportLedger;

// --list: prints the shots an import of the card would take, one line each (shot_list_lines.h),
// dated as the run names them and marked by the ledger (without one every shot is new).
void PrintShotList(std::vector<CatalogueShot>& shots, const CatalogueRules& rules,
                   const std::string& source, ImportLedger* ledger, const CardIdentity& card,
                   std::FILE* out);

// --files-from: the card files the lines of in name, each bringing its whole shot. A listed
// path that is no file of the catalogue gets an error line on err and counts in notOnCard.
struct ListedChoice {
  ChosenFiles chosen;
  int notOnCard = 0;
  bool readFailed = false;  // the list itself could not be read to its end
};
ListedChoice ReadListedChoice(std::FILE* in, const std::vector<CatalogueShot>& shots,
                              const CardIdentity& card, std::FILE* err);

}  // namespace lumidrop
