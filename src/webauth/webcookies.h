#pragma once
// The session cookie of the web view and the same-origin check of requests that change things.

#include <QByteArray>
#include <QString>

namespace webauth {

inline constexpr const char* kSessionCookieName = "stendor_session";

// "stendor_session=<token>; Path=/; HttpOnly; SameSite=Strict", with "; Secure" when `secure`.
QByteArray sessionCookie(const QString& token, bool secure);
// The same cookie emptied with Max-Age=0, so the browser forgets it.
QByteArray clearedSessionCookie(bool secure);

// The session token of a Cookie header ("a=1; stendor_session=…; b=2"): the first
// stendor_session whose value has a token's form (64 hexadecimal digits); empty when none.
QString sessionTokenFromCookieHeader(const QByteArray& cookieHeader);

// Whether the Origin header names this server as the Host header does: the same scheme (https
// when `tls`), host (without regard to case) and port (80 or 443 when unnamed). A missing, "null"
// or malformed origin, or a host header that is not a plain host[:port], is refused.
bool isSameOrigin(const QByteArray& originHeader, const QByteArray& hostHeader, bool tls);
// Whether the Host header names `host` (an address or name, IPv6 without brackets) and `port`,
// the scheme's default port filled in when the header names none ("127.0.0.1" is
// "127.0.0.1:80" over http).
bool hostHeaderNames(const QByteArray& hostHeader, const QString& host, int port, bool tls);

}  // namespace webauth
