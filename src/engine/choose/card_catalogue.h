#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/card_identity.h"
#include "metadata/capture_facts.h"

namespace lumidrop {

class ImportLedger;
class StillsZones;

// What an import would take from a card, shot by shot, before it runs: the card seen as the run
// will walk it, so that a user (or a script) can choose. Listing reads names and file status
// alone; a shot's naming time and its place in the ledger are added after, shot by shot, so a
// window can show the card at once and fill it in.

// One file of a shot as listed.
struct CatalogueFile {
  std::string path;  // the card folder joined with its name
  std::string name;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
};

// Where the ledger says a shot went: each member it holds, by its save path.
enum class LedgerState { kUnknown, kNew, kImported };

struct CatalogueShot {
  std::string folder;
  std::vector<CatalogueFile> files;  // in name order
  // The time that names the shot in the run (its first dated still's, placed in its zone, with
  // the run's time shift); until NameShot, its first file's write time.
  PictureTime time;
  TimeSource timeSource = TimeSource::kFileTime;
  bool named = false;
  LedgerState state = LedgerState::kUnknown;
  std::vector<std::string> savedAs;       // where its imported files went, from the ledger
  std::vector<std::string> savedDigests;  // their SHA-256 as imported (as the certificate has it)

  std::uint64_t Bytes() const;
  std::vector<std::string> Paths() const;
};

// The rules of the run the catalogue follows.
struct CatalogueRules {
  std::string exts;
  int minFileSize = 0;
  std::string saveDir;  // never walked into, as the run never does
  std::int64_t timeShiftSeconds = 0;
};

// The shots under source as the run meets them: folders in name order (hidden ones and the save
// folder passed over), the target files of each grouped into shots, shots below the minimum
// size left out. Nothing when source cannot be listed.
std::vector<CatalogueShot> ListCardShots(const std::string& source, const CatalogueRules& rules);

// Reads the shot's naming time as the run will name it (zones: the card's stills, for movies'
// UTC times; may be null).
void NameShot(CatalogueShot& shot, const CatalogueRules& rules, StillsZones* zones);

// Looks the shot's files up in the ledger under the card: imported when every file is held
// with its size and time; where they went. Left unknown when the ledger cannot be read.
void LookUpShot(CatalogueShot& shot, ImportLedger& ledger, const CardIdentity& card);

// How the copies of an imported shot compare with what was imported: each copy read again and
// its SHA-256 compared with the one the import recorded (and wrote into its certificate).
struct SavedCopiesCheck {
  int same = 0;
  std::vector<std::string> missing;
  std::vector<std::string> changed;
};
SavedCopiesCheck CheckSavedCopies(const CatalogueShot& shot);

// The shot's time as "YYYY-MM-DD HH:MM:SS".
std::string ShotTimeText(const CatalogueShot& shot);

}  // namespace lumidrop
