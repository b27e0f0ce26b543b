#pragma once

#include <QString>

namespace lumidrop {

// Opens a text file in the desktop's text editor (the default program for plain text), also
// when the file does not exist yet: the editor then starts a new file of that name. False when
// no editor could be started.
bool OpenInTextEditor(const QString& path);

}  // namespace lumidrop
