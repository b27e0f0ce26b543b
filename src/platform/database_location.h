#pragma once

#include <string>

namespace lumidrop {

// Where the maker and camera database lives for this user, whatever folder a program starts
// in: "MakerAndCameraDB.txt" in the per-user data folder (~/.local/share/Quillet/Lumidrop,
// XDG_DATA_HOME moves it), which is created when missing. A file an earlier version left in
// the home folder is moved there once, when none is there yet.
std::string UserMakerCameraDbPath();

// The ledger of imports, "imports.sqlite" beside the maker and camera database.
std::string UserImportLedgerPath();

}  // namespace lumidrop
