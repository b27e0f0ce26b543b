#include "dialogs/japanese_ui.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "dialogs/artwork.h"

namespace lumidrop {

void SetUpJapaneseUi(QApplication& app) {
  QApplication::setOrganizationName(QStringLiteral("Quillet"));
  QApplication::setApplicationName(QStringLiteral("Lumidrop"));
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
  // IPAPGothic stands in for the proportional Gothic face the dialogs were drawn with.
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPointSize(9);
  QApplication::setFont(font);
  QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace lumidrop
