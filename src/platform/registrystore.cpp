/*
 * Keeps two hives of keys and values in memory, each a copy of one text file. Reads and changes
 * take g_mutex and then go through hiveData, which parses the file again when its path, time or
 * size differs from what was recorded. A change edits the maps, and writeHive then prints the
 * whole hive and records the new time and size. The maps are keyed by lower-case text for
 * matching, while the written spelling is kept beside each entry for output.
 */
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <map>
#include <mutex>
#include <variant>

#include "platform/atomicfile.h"
#include "platform/stendorhome.h"

namespace platform::registry {
namespace {

using Data = std::variant<QString, std::uint32_t>;

struct Value {
  QString name;
  Data data;
};

struct Key {
  QString path;                     // as first written
  std::map<QString, Value> values;  // by lower-case name
};

// A fresh one has an empty file name, which equals no hive's path, so the first access reads the
// file. resetCache relies on this.
struct HiveFile {
  QString file;       // the file the cache was read from
  qint64 stamp = -1;  // its modification time and size at that point
  qint64 size = -1;
  std::map<QString, Key> keys;  // by lower-case path
};

std::mutex g_mutex;
HiveFile g_hives[2];

QString hiveFileName(Hive hive) {
  return registryFolder() + (hive == Hive::ClassesRoot ? QStringLiteral("classes.reg")
                                                       : QStringLiteral("machine.reg"));
}

// "/CLSID/{A}/" becomes "CLSID\{A}". A key made only of separators becomes empty, which the
// functions that change keys refuse.
QString normalisedPath(const QString& key) {
  QString k = key;
  k.replace(u'/', u'\\');
  while (k.startsWith(u'\\')) k.remove(0, 1);
  while (k.endsWith(u'\\')) k.chop(1);
  return k;
}

// Line breaks must be escaped because parseInto splits the text into lines before it looks at
// quotes.
QString escaped(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  for (QChar c : s) {
    switch (c.unicode()) {
      case '\\':
        out += QStringLiteral("\\\\");
        break;
      case '"':
        out += QStringLiteral("\\\"");
        break;
      case '\n':
        out += QStringLiteral("\\n");
        break;
      case '\r':
        out += QStringLiteral("\\r");
        break;
      case '\t':
        out += QStringLiteral("\\t");
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reads a quoted string starting at pos (which holds the opening quote); advances pos past it.
bool readQuoted(const QString& line, qsizetype& pos, QString& out) {
  if (pos >= line.size() || line[pos] != u'"') return false;
  ++pos;
  out.clear();
  while (pos < line.size()) {
    QChar c = line[pos++];
    if (c == u'"') return true;
    if (c == u'\\' && pos < line.size()) {
      QChar e = line[pos++];
      out += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e == u't' ? QChar(u'\t') : e;
    } else {
      out += c;
    }
  }
  // The closing quote is missing. out may hold part of the text, so callers drop the line.
  return false;
}

// Adds to what the hive holds, so the caller clears the keys first. Lines that do not parse are
// skipped, and neither they nor comments are kept, so the next writeHive leaves them out of the
// file.
void parseInto(HiveFile& hive, const QString& text) {
  Key* current = nullptr;
  for (const QString& raw : text.split(u'\n')) {
    const QString line = raw.endsWith(u'\r') ? raw.chopped(1) : raw;
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString path = normalisedPath(line.mid(1, line.size() - 2));
      // A section that appears twice is merged into one key, under the first spelling.
      Key& k = hive.keys[path.toLower()];
      if (k.path.isEmpty()) k.path = path;
      current = &k;
      continue;
    }
    if (!current) continue;
    qsizetype pos = 0;
    QString name;
    if (line.startsWith(u'@')) {
      // The name stays empty, which marks the key's default value.
      pos = 1;
    } else if (!readQuoted(line, pos, name)) {
      continue;
    }
    if (pos >= line.size() || line[pos] != u'=') continue;
    ++pos;
    // The digits are hexadecimal: "dword:0000001f" gives 31. Text that is not hexadecimal or
    // exceeds 32 bits sets no value.
    if (line.mid(pos).startsWith(QStringLiteral("dword:"))) {
      bool ok = false;
      const std::uint32_t v = line.mid(pos + 6).toUInt(&ok, 16);
      if (ok) current->values[name.toLower()] = Value{name, v};
    } else {
      QString v;
      if (readQuoted(line, pos, v)) current->values[name.toLower()] = Value{name, v};
    }
  }
}

void statFile(const QString& file, qint64& stamp, qint64& size) {
  QFileInfo info(file);
  stamp = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
  size = info.exists() ? info.size() : -1;
}

// Brings the cache of a hive up to date with its file. Call with g_mutex held.
HiveFile& hiveData(Hive hive) {
  HiveFile& h = g_hives[hive == Hive::ClassesRoot ? 0 : 1];
  const QString file = hiveFileName(hive);
  qint64 stamp, size;
  // Taken before the read: if the file is replaced in between, the recorded state is the older one
  // and the next access reads again.
  statFile(file, stamp, size);
  if (h.file != file || h.stamp != stamp || h.size != size) {
    h.keys.clear();
    h.file = file;
    h.stamp = stamp;
    h.size = size;
    QFile f(file);
    // A file that is missing or cannot be opened leaves the hive empty.
    if (f.open(QIODevice::ReadOnly)) parseInto(h, QString::fromUtf8(f.readAll()));
  }
  return h;
}

bool writeHive(HiveFile& h) {
  QDir().mkpath(QFileInfo(h.file).absolutePath());
  QString text = QStringLiteral("; Stendor registry\n");
  // The maps are sorted, so the same contents give the same text whatever order they were set in.
  for (const auto& [lower, key] : h.keys) {
    text += u'[' + key.path + QStringLiteral("]\n");
    for (const auto& [lname, value] : key.values) {
      text += value.name.isEmpty() ? QStringLiteral("@") : u'"' + escaped(value.name) + u'"';
      text += u'=';
      if (const auto* s = std::get_if<QString>(&value.data))
        text += u'"' + escaped(*s) + QStringLiteral("\"\n");
      else
        text += QStringLiteral("dword:%1\n")
                    .arg(std::get<std::uint32_t>(value.data), 8, 16, QChar(u'0'));
    }
  }
  if (!writeFileAtomically(h.file, text.toUtf8())) return false;
  // Without this, the next hiveData would take our own write for a foreign change and parse it
  // again.
  statFile(h.file, h.stamp, h.size);
  return true;
}

// For "A\B\C" this finds or makes "A", "A\B" and "A\B\C" and returns the last. The path must not
// be empty, or there is no key to return; callers check that.
Key& ensureKey(HiveFile& h, const QString& path) {
  // Parents exist whenever a child does, as in the registry.
  const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
  QString prefix;
  Key* key = nullptr;
  for (const QString& part : parts) {
    prefix = prefix.isEmpty() ? part : prefix + u'\\' + part;
    key = &h.keys[prefix.toLower()];
    if (key->path.isEmpty()) key->path = prefix;
  }
  return *key;
}

// Lock, refresh, edit and write happen under one hold of the mutex, so no other thread's change
// slips in between. The comparison covers the type too: the string "1" does not equal the number
// 1.
bool setValue(Hive hive, const QString& key, const QString& name, Data data) {
  const QString path = normalisedPath(key);
  if (path.isEmpty()) return false;
  std::lock_guard lock(g_mutex);
  HiveFile& h = hiveData(hive);
  Key& k = ensureKey(h, path);
  auto existing = k.values.find(name.toLower());
  // Registering what is already registered leaves the file alone.
  if (existing != k.values.end() && existing->second.data == data) return true;
  // Takes the new spelling of the name as well, unlike a key's path, which keeps its first.
  k.values[name.toLower()] = Value{name, std::move(data)};
  return writeHive(h);
}

// The pointer leads into the cache and is good only while g_mutex is held, since a later refresh
// may clear the maps. The getters therefore copy the data out before they unlock.
const Value* findValue(HiveFile& h, const QString& key, const QString& name) {
  auto k = h.keys.find(normalisedPath(key).toLower());
  if (k == h.keys.end()) return nullptr;
  auto v = k->second.values.find(name.toLower());
  return v == k->second.values.end() ? nullptr : &v->second;
}

}  // namespace

bool setString(Hive hive, const QString& key, const QString& name, const QString& value) {
  return setValue(hive, key, name, value);
}

std::optional<QString> getString(Hive hive, const QString& key, const QString& name) {
  std::lock_guard lock(g_mutex);
  const Value* v = findValue(hiveData(hive), key, name);
  if (!v) return std::nullopt;
  // No conversion: a number stored under this name reads as absent here, as a string does in
  // getDword.
  if (const auto* s = std::get_if<QString>(&v->data)) return *s;
  return std::nullopt;
}

bool setDword(Hive hive, const QString& key, const QString& name, std::uint32_t value) {
  return setValue(hive, key, name, value);
}

std::optional<std::uint32_t> getDword(Hive hive, const QString& key, const QString& name) {
  std::lock_guard lock(g_mutex);
  const Value* v = findValue(hiveData(hive), key, name);
  if (!v) return std::nullopt;
  if (const auto* d = std::get_if<std::uint32_t>(&v->data)) return *d;
  return std::nullopt;
}

bool createKey(Hive hive, const QString& key) {
  const QString path = normalisedPath(key);
  if (path.isEmpty()) return false;
  std::lock_guard lock(g_mutex);
  HiveFile& h = hiveData(hive);
  ensureKey(h, path);
  return writeHive(h);
}

bool keyExists(Hive hive, const QString& key) {
  std::lock_guard lock(g_mutex);
  HiveFile& h = hiveData(hive);
  return h.keys.count(normalisedPath(key).toLower()) != 0;
}

bool deleteKeyTree(Hive hive, const QString& key) {
  const QString lower = normalisedPath(key).toLower();
  if (lower.isEmpty()) return false;
  std::lock_guard lock(g_mutex);
  HiveFile& h = hiveData(hive);
  bool removed = false;
  for (auto it = h.keys.begin(); it != h.keys.end();) {
    // The added separator keeps siblings: deleting "CLSID" removes "clsid\{a}" but not "clsidx".
    // The scan covers the whole map because a key such as "clsid-x" sorts between the two.
    if (it->first == lower || it->first.startsWith(lower + u'\\')) {
      it = h.keys.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed && writeHive(h);
}

void resetCache() {
  std::lock_guard lock(g_mutex);
  for (auto& h : g_hives) h = HiveFile{};
}

}  // namespace platform::registry
