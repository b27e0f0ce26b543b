#pragma once

#include <string>

#include "engine/verify/import_ledger.h"

namespace lumidrop {

// Forgets, in the user's ledger of imports, every row of the card that holds folder. The
// number of rows forgotten, or -1 with problem set when the ledger cannot be used; card tells
// which card it was.
int ForgetCardInLedger(const std::string& folder, CardIdentity& card, std::string& problem);

// The card as the user knows it: the folder chosen and, where it has one, its label
// ("/media/ken/EOS_DIGITAL [EOS_DIGITAL]"); never the ledger's own key.
std::string CardDescription(const std::string& folder, const CardIdentity& card);

}  // namespace lumidrop
