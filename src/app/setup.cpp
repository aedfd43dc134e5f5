/*
 * Prepares the folders, module registrations, registry value and bundled files that an
 * installation needs. runSetup drives the rest: it makes the folders first, registers the modules,
 * then passes each library file and help page to installBundledFile. That function compares three
 * copies (bundled, installed and last installed) to decide whether a file may be replaced. Running
 * setup again is expected, and files already up to date are not rewritten.
 */
#include "app/setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "automation/classregistry.h"
#include "platform/atomicfile.h"
#include "platform/registrystore.h"
#include "platform/stendorhome.h"

namespace app {

QString bundledModuleFolder() {
  // The build tree keeps the modules beside bin/, an installation under lib/stendor/.
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../modules");
  // The fallback path is returned without a check that it exists.
  if (QFileInfo(beside).isDir()) return beside;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/stendor/modules");
}

QString bundledDataFolder() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/stendor");
}

SetupResult registerBundledModules(const QString& moduleFolder) {
  SetupResult result;
  const QDir modules(moduleFolder.isEmpty() ? bundledModuleFolder() : moduleFolder);
  // Modules are registered in name order, and one that fails does not stop those after it; it
  // clears ok and adds a line to failures.
  for (const QString& name : modules.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
    const QString file = modules.absoluteFilePath(name);
    const automation::HRESULT h = automation::classes::registerModule(file);
    if (automation::succeeded(h)) {
      result.registered << file;
    } else {
      result.ok = false;
      // The cast to unsigned keeps a failure code from printing with a minus sign, and the padding
      // gives eight digits: 0x80004005, or 0x00000001 for 1.
      result.failures << QStringLiteral("%1: 0x%2")
                             .arg(file)
                             .arg(static_cast<std::uint32_t>(h), 8, 16, QChar(u'0'));
    }
  }
  return result;
}

namespace {

// The optional flag tells an empty file from one that could not be opened, since both give empty
// contents.
QByteArray contentsOf(const QString& path, bool* read = nullptr) {
  QFile f(path);
  const bool opened = f.open(QIODevice::ReadOnly);
  if (read) *read = opened;
  return opened ? f.readAll() : QByteArray();
}

}  // namespace

void installBundledFile(const QString& source, const QString& target, const QString& pristine) {
  bool sourceRead = false;
  const QByteArray bundled = contentsOf(source, &sourceRead);
  if (!sourceRead) return;
  bool targetRead = false, pristineRead = false;
  const QByteArray installed = contentsOf(target, &targetRead);
  const QByteArray previous = contentsOf(pristine, &pristineRead);
  // A file the user changed (it differs from what was installed last), or one installed before
  // the last installed copy was kept, whose origin is unknown, stays as it is.
  const bool untouched = !QFileInfo::exists(target) || (pristineRead && installed == previous);
  // A failed write leaves before the pristine copy changes. With version 1 installed and version 2
  // bundled, pristine stays at 1, still equals the target, and the next setup tries again; had it
  // moved to 2, the file would look changed by the user.
  if (untouched && (!targetRead || installed != bundled) &&
      !platform::writeFileAtomically(target, bundled))
    return;
  // A file of unknown origin that equals the bundled one also gets a pristine copy here, so later
  // versions can replace it.
  if ((untouched || installed == bundled) && (!pristineRead || previous != bundled)) {
    // Names such as Help/page.htm need a subfolder that may not exist yet below .bundled.
    QDir().mkpath(QFileInfo(pristine).path());
    platform::writeFileAtomically(pristine, bundled);
  }
}

SetupResult runSetup(const QString& moduleFolder, const QString& dataFolder) {
  // Names are appended directly, so workingFolder() and stendorHome() have to end with a
  // separator. Folders that exist already are left alone.
  for (const QString& folder :
       {platform::registryFolder(), platform::workingFolder(),
        platform::workingFolder() + QStringLiteral("Templates"),
        platform::workingFolder() + QStringLiteral("Help"), platform::configFolder(),
        platform::projectBaseFolder(), platform::stendorHome() + QStringLiteral("QOV")})
    QDir().mkpath(folder);

  // The result covers the modules alone; failures here do not hold back the registry value or the
  // files.
  SetupResult result = registerBundledModules(moduleFolder);

  platform::registry::setString(platform::registry::Hive::LocalMachine,
                                QStringLiteral("SOFTWARE\\QOV\\MORVAT"),
                                QStringLiteral("DirScadaAppData"), platform::stendorHome());

  // The library files and the help pages; what the user already has is left as it is.
  const QDir scada(QDir(dataFolder.isEmpty() ? bundledDataFolder() : dataFolder)
                       .filePath(QStringLiteral("scada")));
  QStringList files{QStringLiteral("_LibInfo.xml"), QStringLiteral("_IgnoreInfo.inf")};
  for (const QString& page : QDir(scada.filePath(QStringLiteral("Help")))
                                 .entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name))
    files << QStringLiteral("Help/") + page;
  for (const QString& name : files)
    installBundledFile(scada.filePath(name), platform::workingFolder() + name,
                       platform::workingFolder() + QStringLiteral(".bundled/") + name);
  return result;
}

}  // namespace app
