/*
 * Checks the web user functions directly against the profile file: adding, replacing, verifying,
 * listing and removing users, and the refusal of unfit input. The fixture points STENDOR_HOME at a
 * new temporary directory before each of its cases and puts the old value back afterwards, so no
 * case sees another's users. Some cases go below these functions and read or write the raw entry,
 * a role name, a colon and a password hash, to check what is stored and how damaged entries are
 * treated.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "platform/profile.h"
#include "platform/stendorhome.h"
#include "webauth/webusers.h"

using namespace webauth;

namespace {

// Each case on a profile of its own.
class WebUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    // Must come before the variable is overwritten, as TearDown restores from it.
    saved = qgetenv("STENDOR_HOME");
    qputenv("STENDOR_HOME", home.path().toUtf8());
  }
  void TearDown() override { qputenv("STENDOR_HOME", saved); }

  // Returns the raw entry as stored, with no check of its role or hash.
  static QString stored(const QString& name) {
    return platform::profile::getString(QStringLiteral("WebUsers"), name);
  }

  // As a member it outlives TearDown, so the directory is deleted only after STENDOR_HOME points
  // elsewhere again.
  QTemporaryDir home;
  QByteArray saved;
};

}  // namespace

TEST_F(WebUsers, AddVerifyReplaceAndRemove) {
  QString error;
  ASSERT_TRUE(addWebUser(QStringLiteral("anna"), QStringLiteral("first-pass"), Role::Viewer, error))
      << error.toStdString();
  ASSERT_TRUE(addWebUser(QStringLiteral("Boris K."), QStringLiteral("zweites Paßwort"),
                         Role::Operator, error));
  // The names come back sorted by character code, not in the order added: "B" (0x42) goes before
  // "a" (0x61).
  EXPECT_EQ(webUserNames(), QStringList({QStringLiteral("Boris K."), QStringLiteral("anna")}));

  const auto anna = verifyWebUser(QStringLiteral("anna"), QStringLiteral("first-pass"));
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->name, QStringLiteral("anna"));
  EXPECT_EQ(anna->role, Role::Viewer);
  const auto boris = verifyWebUser(QStringLiteral("Boris K."), QStringLiteral("zweites Paßwort"));
  ASSERT_TRUE(boris);
  EXPECT_EQ(boris->role, Role::Operator);

  // The profile holds the role and a hash, never the password.
  QFile profile(platform::profileFile());
  // Reads the file itself rather than the profile functions, to see what really reached the disk.
  ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
  const QByteArray text = profile.readAll();
  EXPECT_FALSE(text.contains("first-pass"));
  // The mask keeps the read and write bits of group and others; an empty result means neither has
  // such access.
  EXPECT_EQ(profile.permissions() &
                (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  EXPECT_TRUE(stored(QStringLiteral("anna")).startsWith(QStringLiteral("viewer:pbkdf2-sha256$")));

  // Replacing changes the password and the role.
  ASSERT_TRUE(
      addWebUser(QStringLiteral("anna"), QStringLiteral("new-pass-9"), Role::Operator, error));
  // The old password must stop working at once, and the size check below shows that the entry was
  // replaced rather than a third one added.
  EXPECT_FALSE(verifyWebUser(QStringLiteral("anna"), QStringLiteral("first-pass")));
  const auto replaced = verifyWebUser(QStringLiteral("anna"), QStringLiteral("new-pass-9"));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->role, Role::Operator);
  EXPECT_EQ(webUserNames().size(), 2);

  // The result tells whether there was something to remove, so the second call returns false.
  EXPECT_TRUE(removeWebUser(QStringLiteral("anna")));
  EXPECT_FALSE(removeWebUser(QStringLiteral("anna")));
  EXPECT_FALSE(verifyWebUser(QStringLiteral("anna"), QStringLiteral("new-pass-9")));
  EXPECT_EQ(webUserNames(), QStringList{QStringLiteral("Boris K.")});
  EXPECT_TRUE(verifyWebUser(QStringLiteral("Boris K."), QStringLiteral("zweites Paßwort")));
}

TEST_F(WebUsers, WrongPasswordsUnknownUsersAndDamagedEntriesRefuse) {
  QString error;
  ASSERT_TRUE(addWebUser(QStringLiteral("op"), QStringLiteral("right-one"), Role::Operator, error));
  // One character missing, one trailing space, and an empty password: the comparison is exact and
  // nothing is trimmed. The user name is also case-sensitive, as "OP" shows.
  EXPECT_FALSE(verifyWebUser(QStringLiteral("op"), QStringLiteral("right-on")));
  EXPECT_FALSE(verifyWebUser(QStringLiteral("op"), QStringLiteral("right-one ")));
  EXPECT_FALSE(verifyWebUser(QStringLiteral("op"), QString()));
  EXPECT_FALSE(verifyWebUser(QStringLiteral("OP"), QStringLiteral("right-one")));
  EXPECT_FALSE(verifyWebUser(QStringLiteral("nobody"), QStringLiteral("right-one")));
  EXPECT_FALSE(verifyWebUser(QString(), QStringLiteral("right-one")));

  const QString good = stored(QStringLiteral("op"));
  // Takes what follows the first colon. In an entry that begins "operator:" the colon is at index
  // 8, so the hash starts at 9.
  const QString hash = good.mid(good.indexOf(u':') + 1);
  QString flipped = good;
  // An "A" becomes "B" and anything else becomes "A", so the character changes whatever the hash
  // was, while the length stays the same.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == u'A' ? u'B' : u'A';
  // In order: an altered hash, an unknown role before a good hash, no role, no hash, and the plain
  // password where the hash belongs. The last must not be accepted as a match.
  const QString damaged[] = {
      flipped,
      QStringLiteral("admin:") + hash,
      hash,
      QStringLiteral("operator:"),
      QStringLiteral("operator:right-one"),
  };
  // Writes through the profile directly, since addWebUser would not produce such entries.
  for (const QString& entry : damaged) {
    ASSERT_TRUE(
        platform::profile::writeString(QStringLiteral("WebUsers"), QStringLiteral("op"), entry));
    EXPECT_FALSE(verifyWebUser(QStringLiteral("op"), QStringLiteral("right-one")))
        << entry.toStdString();
  }
  // With the good entry back the login works again, so the refusals above came from the damage
  // alone.
  ASSERT_TRUE(
      platform::profile::writeString(QStringLiteral("WebUsers"), QStringLiteral("op"), good));
  EXPECT_TRUE(verifyWebUser(QStringLiteral("op"), QStringLiteral("right-one")));
}

TEST_F(WebUsers, UnfitNamesAndShortPasswordsAreRefused) {
  const QString badNames[] = {
      QString(),
      QString(65, u'a'),
      QStringLiteral(" lead"),
      QStringLiteral("trail "),
      QStringLiteral("line\nbreak"),
      QStringLiteral("tab\there"),
      QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("x"),
      QStringLiteral("del\x7f"),
      QStringLiteral("zero") + QChar(0x200b) + QStringLiteral("width"),
      QStringLiteral("a/b"),
      QStringLiteral("a\\b"),
      QStringLiteral("a:b"),
      QString(QChar(0xd800)) + QStringLiteral("lone"),
  };
  for (const QString& name : badNames) {
    // Declared anew for each name, so a message left by the one before cannot satisfy the check.
    QString error;
    EXPECT_FALSE(addWebUser(name, QStringLiteral("long enough"), Role::Viewer, error))
        << name.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_TRUE(webUserNames().isEmpty());

  QString error;
  // Seven characters, one below the minimum; the next password is refused for its length of 1025.
  EXPECT_FALSE(addWebUser(QStringLiteral("sam"), QStringLiteral("seven77"), Role::Viewer, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(addWebUser(QStringLiteral("sam"), QString(1025, u'x'), Role::Viewer, error));
  EXPECT_TRUE(webUserNames().isEmpty());
  // The longest fit name and the shortest fit password.
  EXPECT_TRUE(addWebUser(QString(64, u'n'), QStringLiteral("eight888"), Role::Viewer, error));
  // A space inside a name and letters beyond ASCII are fine.
  EXPECT_TRUE(
      addWebUser(QStringLiteral("Jürgen Müller"), QStringLiteral("eight888"), Role::Viewer, error));
  EXPECT_TRUE(verifyWebUser(QStringLiteral("Jürgen Müller"), QStringLiteral("eight888")));
}

// Both role names convert back to their role, a capitalised "Operator" is understood too, and an
// unknown or empty name yields no role.
TEST(WebUserRoles, NamesReadBack) {
  EXPECT_EQ(roleFromName(roleName(Role::Viewer)), Role::Viewer);
  EXPECT_EQ(roleFromName(roleName(Role::Operator)), Role::Operator);
  EXPECT_EQ(roleFromName(QStringLiteral("Operator")), Role::Operator);
  EXPECT_FALSE(roleFromName(QStringLiteral("admin")));
  EXPECT_FALSE(roleFromName(QString()));
}

TEST_F(WebUsers, NamesTheProfileMustEscapeReadBackExactly) {
  // Names with characters that could be taken for syntax in a text file of keys and values, such
  // as = ; [ " % and #, plus a non-ASCII one.
  const QString names[] = {
      QStringLiteral("a=b"),     QStringLiteral("x;y"),        QStringLiteral("[grp]"),
      QStringLiteral("\"q\""),   QStringLiteral("%41"),        QStringLiteral("#c"),
      QStringLiteral("General"), QStringLiteral("Оператор 1"), QStringLiteral("a,b"),
  };
  QString error;
  for (const QString& name : names)
    ASSERT_TRUE(addWebUser(name, QStringLiteral("password-") + name, Role::Viewer, error))
        << name.toStdString() << error.toStdString();
  // The list is expected in sorted order, so the order of the array does not matter.
  QStringList expected(std::begin(names), std::end(names));
  expected.sort();
  EXPECT_EQ(webUserNames(), expected);
  for (const QString& name : names) {
    // Each password contains its own name, so two entries mixed up or merged would fail here.
    const auto user = verifyWebUser(name, QStringLiteral("password-") + name);
    ASSERT_TRUE(user) << name.toStdString();
    EXPECT_EQ(user->name, name);
  }
  // "%41" is the percent-encoded form of "A"; if the name were decoded once too often, this login
  // would succeed.
  EXPECT_FALSE(verifyWebUser(QStringLiteral("A"), QStringLiteral("password-%41")));
  EXPECT_TRUE(removeWebUser(QStringLiteral("%41")));
  // Eight of the nine names remain, so the removal hit just the one.
  EXPECT_EQ(webUserNames().size(), std::size(names) - 1);
}
