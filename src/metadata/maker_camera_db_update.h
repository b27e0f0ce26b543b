#pragma once

#include <string>

#include "metadata/maker_camera_db.h"

namespace lumidrop {

// The outcome of adding one entry to the database file.
struct DbUpdate {
  bool written = false;
  // Where the file's earlier bytes were kept when they could not be carried over unchanged;
  // empty otherwise. The user is to be told.
  std::string keptCopy;
};

// Adds one entry line to its section of the database file as the file stands on disk now,
// leaving every other byte where it stood: comment lines, lines it cannot parse, the user's
// own layout and edits made since the transfer loaded it. The line goes after the section's
// last entry (after its column legend when it has none; a missing section is added at the
// end), in the file's own encoding and line ends. A file that does not exist yet is written
// whole from db, in the fixed format. Where a code page 932 file would have to become UTF-8
// (a name without a CP932 form) and its bytes do not convert without loss, they are kept
// beside it ("MakerAndCameraDB.txt.broken", never over an earlier copy) and the file is
// written whole from db.
DbUpdate AddMakerCameraDbEntry(const std::string& path, bool maker, const MakerCameraEntry& entry,
                               const MakerCameraDb& db);

// The database's text (UTF-8, as an editor holds it) with one entry line added to its section
// as AddMakerCameraDbEntry adds it to the file; everything else stays as it stood.
std::string WithMakerCameraDbEntry(std::string text, bool maker, const MakerCameraEntry& entry);

}  // namespace lumidrop
