/*
 * Checks the text rules of the web login in tables of input and expected result: the Set-Cookie
 * values, finding the token in a Cookie header, whether an Origin belongs to the Host, and whether
 * a Host header names this server. The functions are called directly, with no server or
 * connection. Whether TLS is on is passed in as a flag, which decides the Secure attribute, the
 * expected scheme and the default port.
 */
#include <gtest/gtest.h>

#include "webauth/webcookies.h"

using namespace webauth;

namespace {
// A well-formed token: 64 lowercase hex digits, here the sixteen digits four times over.
const QString kToken =
    QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

TEST(WebCookies, SetCookieValues) {
  EXPECT_EQ(sessionCookie(kToken, false),
            "stendor_session=" + kToken.toLatin1() + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(sessionCookie(kToken, true),
            "stendor_session=" + kToken.toLatin1() + "; Path=/; HttpOnly; SameSite=Strict; Secure");
  // A cookie is cleared by setting it again under the same name and path, with an empty value and
  // Max-Age=0, which makes the browser drop it at once.
  EXPECT_EQ(clearedSessionCookie(false),
            QByteArray("stendor_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0"));
  EXPECT_EQ(clearedSessionCookie(true),
            QByteArray("stendor_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0; Secure"));
}

TEST(WebCookies, TheTokenOfACookieHeader) {
  const QByteArray t = kToken.toLatin1();
  // 'e' is a hex digit, so this is a second well-formed token, different from kToken, and a row
  // with both shows which one is taken.
  const QByteArray other = QByteArray(64, 'e');
  struct Case {
    QByteArray header;
    QString token;
  };
  // The name must match exactly, case included, and the value must be 64 lowercase hex digits;
  // spaces around the parts and quotes around the value are accepted. In "x=stendor_session=..."
  // the cookie's name is x, so it is skipped. The rows with "zzzz" and a line break keep the
  // length at 64, so it is the characters that get them refused.
  const Case cases[] = {
      {"stendor_session=" + t, kToken},
      {"a=1; stendor_session=" + t + "; b=2", kToken},
      {"a=1;stendor_session=" + t + ";b=2", kToken},
      {"  stendor_session = " + t + "  ", kToken},
      {"stendor_session=\"" + t + "\"", kToken},
      {"junk; ;;=;stendor_session; x=stendor_session=" + t + "; stendor_session=" + t, kToken},
      {"stendor_session=bad; stendor_session=" + t, kToken},  // the first well-formed one
      {"stendor_session=" + other + "; stendor_session=" + t, QString::fromLatin1(other)},
      {"", {}},
      {"stendor_session=", {}},
      {"stendor_session=" + t.left(63), {}},
      {"stendor_session=" + t + "0", {}},
      {"stendor_session=" + t.toUpper(), {}},
      {"Stendor_Session=" + t, {}},
      {"xstendor_session=" + t, {}},
      {"stendor_session=" + t.left(60) + "zzzz", {}},
      {"stendor_session=" + t.left(32) + "\n" + t.mid(33), {}},
      {QByteArray(100000, ';'), {}},
  };
  // The header is cut to 200 bytes in the message because one row is 100000 bytes long.
  for (const Case& c : cases)
    EXPECT_EQ(sessionTokenFromCookieHeader(c.header), c.token) << c.header.left(200).toStdString();
}

TEST(WebCookies, SameOrigin) {
  struct Case {
    QByteArray origin, host;
    bool tls, same;
  };
  const Case cases[] = {
      {"http://plant.local:8080", "plant.local:8080", false, true},
      {"http://PLANT.local:8080", "plant.LOCAL:8080", false, true},
      {"http://plant.local", "plant.local", false, true},
      {"http://plant.local:80", "plant.local", false, true},
      {"http://plant.local", "plant.local:80", false, true},
      {"https://plant.local", "plant.local:443", true, true},
      {"https://plant.local:8443", "plant.local:8443", true, true},
      {"http://192.168.1.5:8080", "192.168.1.5:8080", false, true},
      {"http://[::1]:8080", "[::1]:8080", false, true},
      {"http://plant.local:8080", "plant.local:8081", false, false},  // port
      {"http://plant.local", "plant.local:8080", false, false},
      {"http://evil.example:8080", "plant.local:8080", false, false},  // host
      {"http://plant.local.evil:8080", "plant.local:8080", false, false},
      {"https://plant.local:8080", "plant.local:8080", false, false},  // scheme
      {"http://plant.local:8443", "plant.local:8443", true, false},
      {"", "plant.local", false, false},  // missing
      {"null", "plant.local", false, false},
      {"http://plant.local", "", false, false},
      {"http://plant.local/", "plant.local", false, false},  // not an origin
      {"http://plant.local/path", "plant.local", false, false},
      {"http://user@plant.local", "plant.local", false, false},
      {"http://plant.local?x", "plant.local", false, false},
      {"plant.local", "plant.local", false, false},
      {"ftp://plant.local", "plant.local", false, false},
      {"http://plant.local", "evil@plant.local", false, false},
      {"http://plant.local", "plant.local/x", false, false},
      {"http://plant.local:8080", "plant.local:8080 x", false, false},
      {"http://plant.local:99999", "plant.local:99999", false, false},
      {"http://plant.local\r\n", "plant.local", false, true},  // header whitespace trimmed
      {"http://pl\x01"
       "ant.local",
       "pl\x01"
       "ant.local",
       false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isSameOrigin(c.origin, c.host, c.tls), c.same)
        << c.origin.toStdString() << " / " << c.host.toStdString() << " tls " << c.tls;
}

TEST(WebCookies, TheHostHeaderNamesTheServer) {
  struct Case {
    QByteArray hostHeader;
    QString host;
    int port;
    bool tls, names;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", QStringLiteral("127.0.0.1"), 8080, false, true},
      // A browser leaves out the scheme's default port.
      {"127.0.0.1", QStringLiteral("127.0.0.1"), 80, false, true},
      {"127.0.0.1:80", QStringLiteral("127.0.0.1"), 80, false, true},
      {"localhost", QStringLiteral("localhost"), 443, true, true},
      {"LocalHost:443", QStringLiteral("localhost"), 443, true, true},
      {"[::1]:8080", QStringLiteral("::1"), 8080, false, true},
      {"[0:0:0:0:0:0:0:1]", QStringLiteral("::1"), 80, false, true},
      {"127.0.0.1", QStringLiteral("127.0.0.1"), 443, false, false},
      {"127.0.0.1", QStringLiteral("127.0.0.1"), 8080, false, false},
      {"127.0.0.1:8081", QStringLiteral("127.0.0.1"), 8080, false, false},
      {"evil.example:8080", QStringLiteral("127.0.0.1"), 8080, false, false},
      {"127.0.0.1.evil:8080", QStringLiteral("127.0.0.1"), 8080, false, false},
      {"x@127.0.0.1:8080", QStringLiteral("127.0.0.1"), 8080, false, false},
      {"127.0.0.1:8080/x", QStringLiteral("127.0.0.1"), 8080, false, false},
      {"", QStringLiteral("127.0.0.1"), 80, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hostHeaderNames(c.hostHeader, c.host, c.port, c.tls), c.names)
        << c.hostHeader.toStdString() << " / " << c.host.toStdString() << ':' << c.port;
  // And an origin without the default port is this server's as the Host header names it.
  EXPECT_TRUE(isSameOrigin("http://127.0.0.1", "127.0.0.1", false));
}
