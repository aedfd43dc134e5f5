/*
 * Turns a password into one line of text and later checks a password against such text.
 * hashPassword draws a salt, derives 32 bytes and joins scheme, count, salt and hash with '$';
 * passwordMatches takes that apart through parseHash and derives again with the salt and count
 * found there. Text that parseHash refuses still goes through a full derivation before the answer
 * false.
 */
#include "webauth/passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <array>

namespace webauth {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

struct ParsedHash {
  int iterations = 0;
  QByteArray salt, hash;
};

bool decodeBase64(const QString& text, QByteArray& out) {
  const auto result =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return false;
  out = result.decoded;
  return true;
}

// `out` may be partly filled when this returns false, so it is usable only after true. Base64 has
// no '$', so the text hashPassword writes splits into exactly four parts.
bool parseHash(const QString& stored, ParsedHash& out) {
  const QStringList parts = stored.split(u'$');
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  bool ok = false;
  out.iterations = parts[1].toInt(&ok);
  if (!ok || out.iterations < kMinIterations || out.iterations > kMaxIterations) return false;
  return decodeBase64(parts[2], out.salt) && out.salt.size() >= 8 &&
         decodeBase64(parts[3], out.hash) && out.hash.size() == kHashBytes;
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                            static_cast<quint64>(length));
}

// `iterations` is not checked here: a count outside kMinIterations to kMaxIterations gives text
// that parseHash refuses.
QString hashPassword(const QString& password, int iterations) {
  std::array<quint32, kSaltBytes / 4> words{};
  QRandomGenerator::system()->generate(words.begin(), words.end());
  const QByteArray salt(reinterpret_cast<const char*>(words.data()), kSaltBytes);
  const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashBytes);
  return kScheme + u'$' + QString::number(iterations) + u'$' +
         QString::fromLatin1(salt.toBase64()) + u'$' + QString::fromLatin1(hash.toBase64());
}

bool passwordMatches(const QString& password, const QString& stored) {
  ParsedHash parsed;
  const bool wellFormed = parseHash(stored, parsed);
  if (!wellFormed) {
    // The same cost as a real check, so the answer's time tells nothing about the user.
    parsed.iterations = kDefaultIterations;
    parsed.salt = QByteArray(kSaltBytes, '\0');
    parsed.hash = QByteArray(kHashBytes, '\0');
  }
  const QByteArray derived =
      pbkdf2Sha256(password.toUtf8(), parsed.salt, parsed.iterations, kHashBytes);
  // The comparison stands first so that it runs for malformed text too; wellFormed then has the
  // last word.
  return constantTimeEqual(derived, parsed.hash) && wellFormed;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differences gather by OR without an early exit: 0x41 against 0x43 leaves 0x02, which no later
  // byte can clear.
  for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace webauth
