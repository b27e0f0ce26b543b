#include "platform/forget_card.h"

#include "engine/import_ledger.h"
#include "platform/card_identity.h"
#include "platform/database_location.h"

namespace lumidrop {

int ForgetCardInLedger(const std::string& folder, std::string& cardId, std::string& problem) {
  const std::string path = UserImportLedgerPath();
  auto ledger = ImportLedger::Open(path, problem);
  if (!ledger) {
    problem = path + ": " + problem;
    return -1;
  }
  cardId = IdentifyCard(folder).id;
  const int forgotten = ledger->Forget(cardId);
  if (forgotten < 0)
    problem = ledger->LastError();
  return forgotten;
}

}  // namespace lumidrop
