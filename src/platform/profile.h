#pragma once
// The user profile ("QOV\Stendor"): application settings kept between runs.

#include <QString>

namespace platform::profile {

// Section of the plain settings ("LastPath", "ApplicationLook", "bScrollLines", "bGridLinkage").
inline constexpr const char* kSettingsSection = "Settings";

QString getString(const QString& section, const QString& entry, const QString& fallback = {});
bool writeString(const QString& section, const QString& entry, const QString& value);
int getInt(const QString& section, const QString& entry, int fallback);
bool writeInt(const QString& section, const QString& entry, int value);

}  // namespace platform::profile
