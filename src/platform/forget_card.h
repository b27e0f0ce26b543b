#pragma once

#include <string>

namespace lumidrop {

// Forgets, in the user's ledger of imports, every row of the card that holds folder. The
// number of rows forgotten, or -1 with problem set when the ledger cannot be used; cardId
// tells which card it was.
int ForgetCardInLedger(const std::string& folder, std::string& cardId, std::string& problem);

}  // namespace lumidrop
