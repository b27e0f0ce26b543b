#pragma once

#include <QString>
#include <string>
#include <vector>

namespace lumidrop {

// The thumbnails of the desktop's shared cache, which file managers and viewers read:
// a copy just imported gets its "large" one (256 pixels), so that file managers and viewers
// show it at once instead of reading it again.

// The cache's "large" folder: $XDG_CACHE_HOME/thumbnails/large.
QString LargeThumbnailFolder();

// Where a file's large thumbnail goes: named by the MD5 of its file URI, as file managers look
// it up.
QString LargeThumbnailPath(const QString& file);

// Writes the large thumbnail of one picture (from what it holds, or decoded scaled): a PNG
// that names the file's URI and write time, written through a temporary file in a folder
// only the user reads. False when the file gives no picture or the thumbnail cannot be written.
bool WriteLargeThumbnail(const std::string& file);

// The same for many files, on a thread of its own (the thumbnails of an import while its log is
// read); a file that fails is passed over.
void WriteLargeThumbnailsInBackground(std::vector<std::string> files);

}  // namespace lumidrop
