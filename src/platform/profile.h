#pragma once
// The user profile ("QOV\Stendor"): application settings kept between runs.
//
// Reads come from memory; the file is read again after a write and whenever it changes on disk,
// which this process learns from a file watcher through the application's event loop (so another
// process's change is seen once that notice has been delivered). Safe from any thread.

#include <QString>
#include <QStringList>

namespace platform::profile {

// Section of the plain settings ("LastPath", "ApplicationLook", "bScrollLines", "bGridLinkage").
inline constexpr const char* kSettingsSection = "Settings";

QString getString(const QString& section, const QString& entry, const QString& fallback = {});
bool writeString(const QString& section, const QString& entry, const QString& value);
int getInt(const QString& section, const QString& entry, int fallback);
bool writeInt(const QString& section, const QString& entry, int value);

// The entries of a section, as the file holds them now (read afresh: listing is rare).
QStringList entries(const QString& section);
// Removes one entry; true when the file holds no such entry afterwards.
bool removeEntry(const QString& section, const QString& entry);

}  // namespace platform::profile
