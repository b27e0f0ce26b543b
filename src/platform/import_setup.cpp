/*
 * Completes a transfer job from the settings and the caller's choices, and ties it to the import
 * ledger unless the files come from a camera.
 */
#include "platform/import_setup.h"

#include "platform/database_location.h"
#include "platform/identify_card.h"
#include "settings/settings_io.h"

namespace lumidrop {

ImportSetup PrepareImport(TransferJob& job, SettingsStore& store, const ImportChoices& choices) {
  TransferParams& params = job.Params;
  ApplyTextDefaults(store, params.SaveDir, params.DirFormat, params.FilenameFormat, params.Exts);
  job.WriteCertificate = true;
  job.RecordSafeToDelete = choices.deletionMayFollow;
  job.ReadBackAhead = choices.deletionMayFollow;
  ImportSetup setup;
  if (choices.fromCamera)
    return setup;
  setup.ledgerPath = UserImportLedgerPath();
  setup.ledger = ImportLedger::Open(setup.ledgerPath, setup.ledgerProblem);
  // The job gets a bare pointer while setup owns the ledger, so the returned ImportSetup must
  // outlive the run.
  job.Imports = setup.ledger.get();
  if (!setup.ledger)
    job.ImportsProblem = setup.ledgerPath + ": " + setup.ledgerProblem;
  job.Card = IdentifyCard(params.SourceDir);
  // Without an open ledger this is false even when asked for.
  job.NewOnly = choices.newOnly && setup.ledger;
  return setup;
}

}  // namespace lumidrop
