#pragma once
// A file-backed hierarchical key/value store standing in for the system registry.
//
// Keys are backslash-separated paths ("CLSID\{...}\InprocServer32"), matched without regard to
// case as the registry does; the value name "" is a key's default value. Each hive is one file
// under the registry folder, rewritten atomically on every change and re-read when another
// process has changed it. All functions are thread-safe.

#include <QString>
#include <cstdint>
#include <optional>

namespace platform::registry {

enum class Hive { ClassesRoot, LocalMachine };

bool setString(Hive hive, const QString& key, const QString& name, const QString& value);
std::optional<QString> getString(Hive hive, const QString& key, const QString& name);
bool setDword(Hive hive, const QString& key, const QString& name, std::uint32_t value);
std::optional<std::uint32_t> getDword(Hive hive, const QString& key, const QString& name);

// Creates the key (and its parents) without values.
bool createKey(Hive hive, const QString& key);
bool keyExists(Hive hive, const QString& key);
// Removes the key and every key below it; false when there was nothing to remove.
bool deleteKeyTree(Hive hive, const QString& key);

// Forgets what was read, so the next access reads the files again (after STENDOR_HOME changed).
void resetCache();

}  // namespace platform::registry
