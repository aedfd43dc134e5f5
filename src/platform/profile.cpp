#include "platform/profile.h"

#include <QSettings>

#include "platform/stendorhome.h"

namespace platform::profile {
namespace {

QString keyOf(const QString& section, const QString& entry) {
  return section + u'/' + entry;
}

}  // namespace

// A settings object per call: the file follows STENDOR_HOME and stays consistent across processes.
QString getString(const QString& section, const QString& entry, const QString& fallback) {
  QSettings s(profileFile(), QSettings::IniFormat);
  return s.value(keyOf(section, entry), fallback).toString();
}

bool writeString(const QString& section, const QString& entry, const QString& value) {
  QSettings s(profileFile(), QSettings::IniFormat);
  s.setValue(keyOf(section, entry), value);
  s.sync();
  return s.status() == QSettings::NoError;
}

int getInt(const QString& section, const QString& entry, int fallback) {
  QSettings s(profileFile(), QSettings::IniFormat);
  bool ok = false;
  const int v = s.value(keyOf(section, entry)).toInt(&ok);
  return ok ? v : fallback;
}

bool writeInt(const QString& section, const QString& entry, int value) {
  QSettings s(profileFile(), QSettings::IniFormat);
  s.setValue(keyOf(section, entry), value);
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace platform::profile
