/*
 * Opens the user's import ledger, finds out which card the folder lies on and forgets the rows
 * under that card's id.
 */
#include "platform/forget_card.h"

#include "engine/verify/import_ledger.h"
#include "platform/database_location.h"
#include "platform/identify_card.h"

namespace lumidrop {

int ForgetCardInLedger(const std::string& folder, CardIdentity& card, std::string& problem) {
  const std::string path = UserImportLedgerPath();
  auto ledger = ImportLedger::Open(path, problem);
  if (!ledger) {
    problem = path + ": " + problem;
    return -1;
  }
  // Filled in only once the ledger is open; after a failed open card is unchanged.
  card = IdentifyCard(folder);
  const int forgotten = ledger->Forget(card.id);
  if (forgotten < 0)
    problem = ledger->LastError();
  return forgotten;
}

std::string CardDescription(const std::string& folder, const CardIdentity& card) {
  return card.label.empty() ? folder : folder + " [" + card.label + "]";
}

}  // namespace lumidrop
