#pragma once

#include <memory>
#include <string>

#include "engine/run/transfer_job.h"
#include "engine/verify/import_ledger.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace lumidrop {

// What the caller of a run has decided beyond its options.
struct ImportChoices {
  bool newOnly = false;     // files the ledger holds for the card are skipped
  bool fromCamera = false;  // a camera's files, read into a folder: no card identity that lasts
  // Whether a deletion of the card's files may follow the run (asked or not): only then are
  // the sources remembered and their copies read back while the run goes on.
  bool deletionMayFollow = false;
};

// What a prepared import holds for its run: the ledger of imports, and where one was wanted and
// could not be opened, where it is and why (the run's log says it too).
struct ImportSetup {
  std::unique_ptr<ImportLedger> ledger;
  std::string ledgerPath;
  std::string ledgerProblem;
};

// Prepares a run whose options (job.Params) are set, the same way for both programs: the
// texts left empty take their defaults, the run writes its certificate, keeps what a deletion
// needs only where one may follow, and a card's files meet the ledger of imports under the
// card's identity.
[[nodiscard]] ImportSetup PrepareImport(TransferJob& job, SettingsStore& store,
                                        const ImportChoices& choices);

}  // namespace lumidrop
