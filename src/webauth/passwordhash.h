#pragma once
// Salted password hashes in the text form "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and
// hash in base64): self-describing, so a later, stronger count still reads older hashes.

#include <QByteArray>
#include <QString>

namespace webauth {

// One derivation costs about a fifth of a second on a desktop core: slow enough to make guessing
// from a stolen profile expensive, fast enough for a sign-in.
inline constexpr int kDefaultIterations = 200000;
// Counts outside these bounds mark a damaged or tampered hash (a huge count would stall a sign-in).
inline constexpr int kMinIterations = 1000;
inline constexpr int kMaxIterations = 10000000;
// Longer passwords are refused: what a sign-in form may send is bounded.
inline constexpr int kMaxPasswordBytes = 1024;

// PBKDF2-HMAC-SHA256 of `password` and `salt`, `length` bytes.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length);

// A fresh hash of `password` with a 16-byte random salt.
QString hashPassword(const QString& password, int iterations = kDefaultIterations);

// Whether `password` matches `stored`. A malformed `stored` answers false after the same work as
// a default hash, so a caller can pass an empty one for an unknown user.
bool passwordMatches(const QString& password, const QString& stored);

// Equality whose time depends only on the lengths.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b);

}  // namespace webauth
