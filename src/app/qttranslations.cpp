/*
 * Loads Qt's Russian catalogue from the first folder that has it.
 */
#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QStringList qtTranslationFolders() {
  return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QStringLiteral("/usr/share/qt5/translations")};
}

bool installQtTranslations(QCoreApplication& application) {
  for (const QString& folder : qtTranslationFolders()) {
    // The application is the parent, so an installed translator outlives this function; one that
    // fails to load is deleted at once.
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
    delete translator;
  }
  return false;
}

}  // namespace app
