#pragma once

#include "platform/interface_language.h"

class QApplication;

namespace lumidrop {

// Sets the application up for the desktop: its names and icon, the language the desktop's
// locale chooses (or `language`) with its catalogues, and in Japanese the Gothic font the
// dialogs were drawn with (in English the desktop's own font). Returns the language.
UiLanguage SetUpDesktopUi(QApplication& app);
UiLanguage SetUpDesktopUi(QApplication& app, UiLanguage language);

}  // namespace lumidrop
