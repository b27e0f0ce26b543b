#pragma once

#include <QStringList>

namespace lumidrop {

// The languages Lumidrop speaks. Japanese is the source of every text.
enum class UiLanguage { Japanese, English };

// The language for a desktop whose languages, most wanted first, are `uiLanguages` (as
// QLocale::uiLanguages gives them from LANGUAGE, LC_ALL, LC_MESSAGES and LANG): the first that
// is Japanese or English; when the desktop names only other languages, English (the one of
// the two such a user more likely reads); with none named (the C or POSIX locale), Japanese.
UiLanguage ChooseUiLanguage(const QStringList& uiLanguages);

// Chooses the language from the system locale, loads its catalogue and gives the core's texts
// (UiText) its translation; where an application object stands, installs the catalogue there
// too, with Qt's own for the standard buttons, for the windows' tr(). Call once at start, after
// the application object is made (where there is one) and before any text is shown.
UiLanguage InstallUiLanguage();
// The same for a language chosen by the caller (tests that need one language whatever the
// machine's locale).
UiLanguage InstallUiLanguage(UiLanguage language);

// The language installed by InstallUiLanguage (Japanese before it).
UiLanguage CurrentUiLanguage();

}  // namespace lumidrop
