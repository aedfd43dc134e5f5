/*
 * Writes keys and values through the registry functions and reads them back, also after the cache
 * has been dropped. Hives are separate from each other, and the machine hive is backed by a file
 * that another writer may replace while the program runs. The tests work on one store, so they
 * keep to different key names.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "platform/registrystore.h"
#include "platform/stendorhome.h"

using namespace platform::registry;

TEST(RegistryStore, KeysAreCaseInsensitiveAndSurviveARereadOfTheFile) {
  ASSERT_TRUE(setString(Hive::ClassesRoot, QStringLiteral("CLSID\\{A}\\InprocServer32"), {},
                        QStringLiteral("/opt/m.so")));
  ASSERT_TRUE(
      setDword(Hive::LocalMachine, QStringLiteral("SOFTWARE\\QOV"), QStringLiteral("N"), 7));
  ASSERT_TRUE(setString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\QOV"), QStringLiteral("Text"),
                        QStringLiteral("a \"quoted\"\nline\\with\tall")));
  // Without this the reads below could be answered from memory, and the way quotes, line breaks,
  // backslashes and tabs are stored in the file would go untested.
  resetCache();
  EXPECT_EQ(getString(Hive::ClassesRoot, QStringLiteral("clsid\\{a}\\inprocserver32"), {}),
            QStringLiteral("/opt/m.so"));
  EXPECT_EQ(getDword(Hive::LocalMachine, QStringLiteral("software\\qov"), QStringLiteral("n")), 7u);
  EXPECT_EQ(getString(Hive::LocalMachine, QStringLiteral("SOFTWARE\\QOV"), QStringLiteral("Text")),
            QStringLiteral("a \"quoted\"\nline\\with\tall"));
  // Parents exist with their children; hives are apart.
  EXPECT_TRUE(keyExists(Hive::ClassesRoot, QStringLiteral("CLSID")));
  EXPECT_FALSE(keyExists(Hive::LocalMachine, QStringLiteral("CLSID")));
  EXPECT_FALSE(getString(Hive::ClassesRoot, QStringLiteral("CLSID\\{A}"), QStringLiteral("x")));
}

TEST(RegistryStore, DeletingAKeyTreeRemovesItsChildrenOnly) {
  setString(Hive::ClassesRoot, QStringLiteral("T\\Keep"), {}, QStringLiteral("k"));
  setString(Hive::ClassesRoot, QStringLiteral("T\\Gone\\Deep"), {}, QStringLiteral("d"));
  setString(Hive::ClassesRoot, QStringLiteral("T\\GoneToo"), {}, QStringLiteral("g"));
  // T\GoneToo starts with the same letters as T\Gone, so matching by bare text prefix would delete
  // it too; whole key names must be compared.
  EXPECT_TRUE(deleteKeyTree(Hive::ClassesRoot, QStringLiteral("t\\gone")));
  EXPECT_FALSE(keyExists(Hive::ClassesRoot, QStringLiteral("T\\Gone\\Deep")));
  EXPECT_TRUE(keyExists(Hive::ClassesRoot, QStringLiteral("T\\GoneToo")));
  EXPECT_TRUE(keyExists(Hive::ClassesRoot, QStringLiteral("T\\Keep")));
  EXPECT_FALSE(deleteKeyTree(Hive::ClassesRoot, QStringLiteral("T\\Gone")));
}

TEST(RegistryStore, SeesChangesWrittenByAnotherProcess) {
  setString(Hive::LocalMachine, QStringLiteral("X"), QStringLiteral("v"), QStringLiteral("old"));
  // Another writer replaces the file (the size differs, so the change is noticed at once).
  QFile f(platform::registryFolder() + QStringLiteral("machine.reg"));
  // WriteOnly empties the file on opening, so this replaces the whole machine hive, not just the
  // key X.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[X]\n\"v\"=\"written elsewhere\"\n");
  // Closing flushes the text, so the read below finds the complete file.
  f.close();
  EXPECT_EQ(getString(Hive::LocalMachine, QStringLiteral("X"), QStringLiteral("v")),
            QStringLiteral("written elsewhere"));
}
