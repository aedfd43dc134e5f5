/*
 * Writes and reads the session cookie, and compares the host and port a browser names with the
 * server's own. Origin and Host values both end in parseAuthority, which reduces them to a
 * lowercase host and a port with the scheme's default filled in, so that the checks compare like
 * with like. Whatever does not parse gives false or an empty token, with no separate error.
 */
#include "webauth/webcookies.h"

#include <QList>
#include <QUrl>
#include <algorithm>

namespace webauth {
namespace {

constexpr qsizetype kTokenLength = 64;

// Lowercase digits only, as QByteArray::toHex writes them; 'A' to 'F' are refused.
bool isToken(const QByteArray& value) {
  return value.size() == kTokenLength && std::all_of(value.begin(), value.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// `value` goes in as it is, so a ';' in it would begin a new attribute.
QByteArray cookieWith(const QByteArray& value, const QByteArray& extra, bool secure) {
  QByteArray cookie =
      QByteArray(kSessionCookieName) + '=' + value + "; Path=/; HttpOnly; SameSite=Strict" + extra;
  if (secure) cookie += "; Secure";
  return cookie;
}

struct Authority {
  QString host;
  int port = -1;
};

// A URL's authority as an origin or a Host header carries it: nothing but host and port.
bool parseAuthority(const QString& text, const QString& scheme, Authority& out) {
  const QUrl url(text, QUrl::StrictMode);
  // Even a lone "/" after the port is a path and refuses the text. `out` is left untouched then.
  if (!url.isValid() || url.scheme() != scheme || url.host().isEmpty() ||
      !url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
    return false;
  out.host = url.host().toLower();
  out.port = url.port(scheme == QLatin1String("https") ? 443 : 80);
  return true;
}

bool printableAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

}  // namespace

QByteArray sessionCookie(const QString& token, bool secure) {
  return cookieWith(token.toLatin1(), {}, secure);
}

QByteArray clearedSessionCookie(bool secure) {
  // Name and Path must stay those of sessionCookie, or the browser would keep the old cookie
  // beside this one.
  return cookieWith({}, "; Max-Age=0", secure);
}

QString sessionTokenFromCookieHeader(const QByteArray& cookieHeader) {
  for (const QByteArray& pair : cookieHeader.split(';')) {
    const qsizetype equals = pair.indexOf('=');
    if (equals < 0) continue;
    if (pair.left(equals).trimmed() != kSessionCookieName) continue;
    QByteArray value = pair.mid(equals + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    // A value of the wrong form does not end the search: with "x" in the first stendor_session and
    // a whole token in the second, the second is returned.
    if (isToken(value)) return QString::fromLatin1(value);
  }
  return {};
}

namespace {

// A Host header as host and port: a plain host[:port] only.
bool parseHostHeader(const QByteArray& hostHeader, const QString& scheme, Authority& out) {
  const QByteArray host = hostHeader.trimmed();
  // These characters would shift the parts of the URL built below: "a@b" would be read as user a
  // at host b.
  if (host.isEmpty() || !printableAscii(host) || host.contains('/') || host.contains('@') ||
      host.contains('?') || host.contains('#'))
    return false;
  return parseAuthority(scheme + QStringLiteral("://") + QString::fromLatin1(host), scheme, out);
}

QString schemeOf(bool tls) {
  return tls ? QStringLiteral("https") : QStringLiteral("http");
}

}  // namespace

bool isSameOrigin(const QByteArray& originHeader, const QByteArray& hostHeader, bool tls) {
  const QByteArray origin = originHeader.trimmed();
  if (origin.isEmpty() || origin == "null" || !printableAscii(origin)) return false;
  const QString scheme = schemeOf(tls);
  Authority fromOrigin, fromHost;
  return parseAuthority(QString::fromLatin1(origin), scheme, fromOrigin) &&
         parseHostHeader(hostHeader, scheme, fromHost) && fromOrigin.host == fromHost.host &&
         fromOrigin.port == fromHost.port;
}

bool hostHeaderNames(const QByteArray& hostHeader, const QString& host, int port, bool tls) {
  Authority fromHost;
  if (!parseHostHeader(hostHeader, schemeOf(tls), fromHost) || fromHost.port != port) return false;
  // The address as QUrl writes it, so that IPv6 forms compare alike.
  QUrl own;
  own.setHost(host);
  return !own.host().isEmpty() && own.host().toLower() == fromHost.host;
}

}  // namespace webauth
