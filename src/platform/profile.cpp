#include "platform/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QVariant>
#include <mutex>
#include <optional>

#include "platform/stendorhome.h"

namespace platform::profile {
namespace {

QString keyOf(const QString& section, const QString& entry) {
  return section + u'/' + entry;
}

// The profile's values as last read from its file. Settings are read several times a second (the
// command states), so they come from memory; a watcher of the file and its folder marks the copy
// stale whenever this or another process changes the file, and only then is it read again.
struct Cache {
  std::mutex mutex;
  QString file;  // the profile file the values belong to (follows STENDOR_HOME)
  QHash<QString, QVariant> values;
  bool stale = true;
  QPointer<QFileSystemWatcher> watcher;  // owned by the application; gone with it
};

Cache& cache() {
  static Cache c;
  return c;
}

// Watches the profile's folder (settings files are replaced by a rename) and the file itself (an
// edit in place). Made on the application's thread, whose event loop delivers the changes.
// Call with the cache locked.
bool watch(Cache& c, const QString& file) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return false;
  const QString folder = QFileInfo(file).absolutePath();
  if (!QDir().mkpath(folder)) return false;
  delete c.watcher;
  c.watcher = new QFileSystemWatcher(app);
  if (!c.watcher->addPath(folder)) {
    delete c.watcher;
    return false;
  }
  if (QFile::exists(file)) c.watcher->addPath(file);
  auto changed = [file] {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.stale = true;
    // A replaced file is a new one to watch.
    if (c.watcher && QFile::exists(file) && !c.watcher->files().contains(file))
      c.watcher->addPath(file);
  };
  QObject::connect(c.watcher, &QFileSystemWatcher::directoryChanged, c.watcher, changed);
  QObject::connect(c.watcher, &QFileSystemWatcher::fileChanged, c.watcher, changed);
  return true;
}

// The value of key, from memory while the file is unchanged; nullopt when the profile has none.
std::optional<QVariant> readValue(const QString& key) {
  const QString file = profileFile();
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  if (c.file != file || !c.watcher) {
    c.stale = true;
    c.file = watch(c, file) ? file : QString();
  }
  if (c.file.isEmpty()) {
    // Nothing tells this copy of a change: read the file itself.
    QSettings s(file, QSettings::IniFormat);
    return s.contains(key) ? std::optional(s.value(key)) : std::nullopt;
  }
  if (c.stale) {
    c.stale = false;
    c.values.clear();
    QSettings s(file, QSettings::IniFormat);
    for (const QString& k : s.allKeys()) c.values.insert(k, s.value(k));
  }
  const auto it = c.values.constFind(key);
  return it == c.values.constEnd() ? std::nullopt : std::optional(*it);
}

bool writeValue(const QString& key, const QVariant& value) {
  QSettings s(profileFile(), QSettings::IniFormat);
  s.setValue(key, value);
  s.sync();
  {
    // Read again next time, not only when the watcher's notice comes.
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.stale = true;
  }
  return s.status() == QSettings::NoError;
}

}  // namespace

QStringList entries(const QString& section) {
  QSettings s(profileFile(), QSettings::IniFormat);
  s.beginGroup(section);
  return s.childKeys();
}

bool removeEntry(const QString& section, const QString& entry) {
  QSettings s(profileFile(), QSettings::IniFormat);
  s.remove(keyOf(section, entry));
  s.sync();
  {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.stale = true;
  }
  return s.status() == QSettings::NoError;
}

QString getString(const QString& section, const QString& entry, const QString& fallback) {
  const std::optional<QVariant> v = readValue(keyOf(section, entry));
  return v ? v->toString() : fallback;
}

bool writeString(const QString& section, const QString& entry, const QString& value) {
  return writeValue(keyOf(section, entry), value);
}

int getInt(const QString& section, const QString& entry, int fallback) {
  const std::optional<QVariant> v = readValue(keyOf(section, entry));
  bool ok = false;
  const int n = v ? v->toInt(&ok) : 0;
  return ok ? n : fallback;
}

bool writeInt(const QString& section, const QString& entry, int value) {
  return writeValue(keyOf(section, entry), value);
}

}  // namespace platform::profile
