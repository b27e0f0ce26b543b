/*
 * Gives the application its names, language, font and window icon; the two overloads differ only
 * in whether the caller passes the language. The font waits for the language returned by the
 * installation, because only Japanese replaces the desktop's own.
 */
#include "dialogs/desktop_ui.h"

#include <QApplication>
#include <QFont>

#include "dialogs/artwork.h"

namespace lumidrop {
namespace {

UiLanguage FinishSetUp(UiLanguage language) {
  if (language == UiLanguage::Japanese) {
    // IPAPGothic stands in for the proportional Gothic face the dialogs were drawn with.
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    QApplication::setFont(font);
  }
  QApplication::setWindowIcon(ProgramIcon());
  return language;
}

void SetNames() {
  QApplication::setOrganizationName(QStringLiteral("Quillet"));
  QApplication::setApplicationName(QStringLiteral("Lumidrop"));
}

}  // namespace

UiLanguage SetUpDesktopUi(QApplication&) {
  SetNames();
  return FinishSetUp(InstallUiLanguage());
}

UiLanguage SetUpDesktopUi(QApplication&, UiLanguage language) {
  SetNames();
  return FinishSetUp(InstallUiLanguage(language));
}

}  // namespace lumidrop
