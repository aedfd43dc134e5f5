#pragma once
// The standard dialogs (file dialogs, button boxes) in Russian, from Qt's own translations.

#include <QStringList>

class QCoreApplication;

namespace app {

// Where Qt's translations are looked for, in order: Qt's own folder, then the Qt 5 set, whose
// strings for the standard dialogs are the same (Debian 12 ships only that one).
QStringList qtTranslationFolders();
// Installs Qt's Russian translations into the application; false when none was found.
bool installQtTranslations(QCoreApplication& application);

}  // namespace app
