#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

#include "platform/profile.h"
#include "platform/stendorhome.h"

using namespace platform;

namespace {

// Another process changing the profile: it writes the file; this one only hears of it.
void writeBehindTheProgramsBack(const QString& key, const QVariant& value) {
  QSettings other(profileFile(), QSettings::IniFormat);
  other.setValue(key, value);
  other.sync();
}

// Waits until the profile's answer is expected (the change notice comes through the event loop).
template <class Read>
bool eventually(Read read) {
  QElapsedTimer t;
  t.start();
  while (!read() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return read();
}

}  // namespace

TEST(Profile, ReadsWhatItWroteAndFallsBackForMissingEntries) {
  const QString section = QStringLiteral("ProfileTest");
  EXPECT_EQ(profile::getInt(section, QStringLiteral("missing"), 215), 215);
  EXPECT_EQ(profile::getString(section, QStringLiteral("missing"), QStringLiteral("x")),
            QStringLiteral("x"));
  // Read back at once, without waiting for any notice.
  ASSERT_TRUE(profile::writeInt(section, QStringLiteral("look"), 212));
  EXPECT_EQ(profile::getInt(section, QStringLiteral("look"), 215), 212);
  ASSERT_TRUE(profile::writeInt(section, QStringLiteral("look"), 213));
  EXPECT_EQ(profile::getInt(section, QStringLiteral("look"), 215), 213);
  ASSERT_TRUE(profile::writeString(section, QStringLiteral("LastPath"), QStringLiteral("/p/a b")));
  EXPECT_EQ(profile::getString(section, QStringLiteral("LastPath")), QStringLiteral("/p/a b"));
  // Text that is no number reads as missing for a number.
  EXPECT_EQ(profile::getInt(section, QStringLiteral("LastPath"), 7), 7);
}

TEST(Profile, SeesWhatAnotherProcessWrote) {
  const QString section = QStringLiteral("ProfileTest");
  ASSERT_TRUE(profile::writeInt(section, QStringLiteral("shared"), 1));
  ASSERT_EQ(profile::getInt(section, QStringLiteral("shared"), 0), 1);
  writeBehindTheProgramsBack(section + QStringLiteral("/shared"), 2);
  EXPECT_TRUE(
      eventually([&] { return profile::getInt(section, QStringLiteral("shared"), 0) == 2; }));
  // A second change is seen too: the replaced file is watched again.
  writeBehindTheProgramsBack(section + QStringLiteral("/shared"), 3);
  EXPECT_TRUE(
      eventually([&] { return profile::getInt(section, QStringLiteral("shared"), 0) == 3; }));
  // And an entry that appears in a file written elsewhere.
  writeBehindTheProgramsBack(section + QStringLiteral("/added"), QStringLiteral("new"));
  EXPECT_TRUE(eventually([&] {
    return profile::getString(section, QStringLiteral("added")) == QStringLiteral("new");
  }));
}
