/*
 * Checks how passwords are derived, stored and compared. The derivation is held against published
 * vectors; on top of it, hashPassword writes a text of four fields parted by '$' (scheme,
 * iteration count, salt, hash), from which passwordMatches has to repeat the derivation. Damaged
 * texts must be refused without a match, and the byte comparison is tested by itself.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QStringList>

#include "webauth/passwordhash.h"

using namespace webauth;

// The PBKDF2-HMAC-SHA256 vectors published with scrypt (64 bytes: two blocks of output).
TEST(PasswordHash, DerivationMatchesThePublishedVectors) {
  struct Case {
    const char* password;
    const char* salt;
    int iterations;
    const char* hex;
  };
  const Case cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pbkdf2Sha256(c.password, c.salt, c.iterations, 64).toHex(), QByteArray(c.hex))
        << c.password;
}

TEST(PasswordHash, HashesDescribeThemselvesAndCarryAFreshSalt) {
  // Password and count are the same in both calls, so a difference between a and b can only come
  // from the salt.
  const QString a = hashPassword(QStringLiteral("correct horse"), 2000);
  const QString b = hashPassword(QStringLiteral("correct horse"), 2000);
  const QStringList parts = a.split(u'$');
  ASSERT_EQ(parts.size(), 4);
  EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
  EXPECT_EQ(parts[1], QStringLiteral("2000"));
  // Salt and hash are stored as base64; decoded they are 16 and 32 bytes, the latter the length of
  // one SHA-256 output.
  EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
  EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.contains(QStringLiteral("correct")));
  EXPECT_TRUE(passwordMatches(QStringLiteral("correct horse"), a));
  EXPECT_TRUE(passwordMatches(QStringLiteral("correct horse"), b));
  EXPECT_FALSE(passwordMatches(QStringLiteral("correct horsE"), a));
  // Without a count the default of 200000 is used, and it is written into the text, so hashes made
  // with another count can still be checked.
  EXPECT_TRUE(
      hashPassword(QStringLiteral("x")).startsWith(QStringLiteral("pbkdf2-sha256$200000$")));
}

TEST(PasswordHash, DamagedHashesNeverMatch) {
  const QString good = hashPassword(QStringLiteral("secret12"), 1000);
  const QStringList p = good.split(u'$');
  // The first base64 character goes wholly into the first byte, so changing it surely changes the
  // hash. The last character of 32 encoded bytes has two unused bits, and a change there could go
  // unseen.
  QString flipped = p[3];
  flipped[0] = flipped[0] == u'A' ? u'B' : u'A';
  // Most rows keep the other fields of a good hash and spoil one, so a refusal is due to that
  // field. The count 1001 is well formed but leads to another hash.
  const QString damaged[] = {
      QString(),
      QStringLiteral("secret12"),
      p[0] + u'$' + p[1] + u'$' + p[2],                                   // no hash
      QStringLiteral("pbkdf2-sha1$") + p[1] + u'$' + p[2] + u'$' + p[3],  // other scheme
      p[0] + QStringLiteral("$1001$") + p[2] + u'$' + p[3],               // other count
      p[0] + QStringLiteral("$999999999$") + p[2] + u'$' + p[3],          // a stalling count
      p[0] + QStringLiteral("$-1$") + p[2] + u'$' + p[3],
      p[0] + u'$' + p[1] + u'$' + p[2] + u'$' + flipped,               // altered hash
      p[0] + u'$' + p[1] + u'$' + p[2] + u'$' + p[3].left(20),         // cut hash
      p[0] + u'$' + p[1] + u'$' + p[2] + QStringLiteral("!$") + p[3],  // not base64
      good + QStringLiteral("$x"),
  };
  for (const QString& stored : damaged)
    EXPECT_FALSE(passwordMatches(QStringLiteral("secret12"), stored)) << stored.toStdString();
  // The undamaged text still matches, so the refusals above don't come from a wrong password.
  EXPECT_TRUE(passwordMatches(QStringLiteral("secret12"), good));
}

TEST(PasswordHash, ConstantTimeEqualCompares) {
  EXPECT_TRUE(constantTimeEqual("abc", "abc"));
  EXPECT_TRUE(constantTimeEqual({}, {}));
  EXPECT_FALSE(constantTimeEqual("abc", "abd"));
  EXPECT_FALSE(constantTimeEqual("abc", "ab"));
  // The two bytes differ in the top bit alone, so a comparison that drops it would call them
  // equal.
  EXPECT_FALSE(constantTimeEqual(QByteArray(1, '\x80'), QByteArray(1, '\0')));
}
