#include "platform/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "base/text_translation.h"

namespace lumidrop {
namespace {

UiLanguage g_language = UiLanguage::Japanese;

// Lumidrop's own catalogue for the chosen language; lives as long as the program.
QTranslator& OwnCatalogue() {
  static QTranslator* catalogue = new QTranslator;
  return *catalogue;
}

std::string TranslateWithCatalogue(const char* context, const char* source) {
  const QString text = OwnCatalogue().translate(context, source);
  return text.isEmpty() ? std::string(source) : text.toStdString();
}

bool IsLanguage(const QString& name, QLatin1StringView code) {
  return name.compare(code, Qt::CaseInsensitive) == 0 ||
         name.startsWith(code + QLatin1Char('-'), Qt::CaseInsensitive) ||
         name.startsWith(code + QLatin1Char('_'), Qt::CaseInsensitive);
}

}  // namespace

UiLanguage ChooseUiLanguage(const QStringList& uiLanguages) {
  bool otherNamed = false;
  for (const QString& name : uiLanguages) {
    if (IsLanguage(name, QLatin1StringView("ja")))
      return UiLanguage::Japanese;
    if (IsLanguage(name, QLatin1StringView("en")))
      return UiLanguage::English;
    if (!name.isEmpty() && name != QLatin1String("C") && name != QLatin1String("POSIX"))
      otherNamed = true;
  }
  return otherNamed ? UiLanguage::English : UiLanguage::Japanese;
}

UiLanguage InstallUiLanguage() {
  // The locale of messages as the C library finds it: with the C or POSIX locale no language
  // is named, whatever LANGUAGE says (gettext reads it so too); Qt's own reading would take it.
  QString messages;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    messages = qEnvironmentVariable(name);
    if (!messages.isEmpty())
      break;
  }
  const bool cLocale = messages.isEmpty() || messages == QLatin1String("C") ||
                       messages == QLatin1String("POSIX") ||
                       messages.startsWith(QLatin1String("C."));
  return InstallUiLanguage(
      ChooseUiLanguage(cLocale ? QStringList{} : QLocale::system().uiLanguages()));
}

UiLanguage InstallUiLanguage(UiLanguage language) {
  g_language = language;
  QCoreApplication* app = QCoreApplication::instance();
  if (language == UiLanguage::English) {
    // Read once, though the tray program asks before and after its application object stands.
    if (!OwnCatalogue().isEmpty() || OwnCatalogue().load(QStringLiteral(":/i18n/lumidrop_en.qm"))) {
      InstallTextTranslator(&TranslateWithCatalogue);
      if (app)
        QCoreApplication::installTranslator(&OwnCatalogue());
    }
  } else if (app) {
    // Qt's standard buttons ("Yes", "Cancel") in Japanese too.
    auto* qt = new QTranslator(app);
    if (qt->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(qt);
  }
  return language;
}

UiLanguage CurrentUiLanguage() {
  return g_language;
}

}  // namespace lumidrop
