// TLS when a certificate and key are configured: https and wss only, the cookie marked Secure,
// the origin an https one; the files are checked before anything listens.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/liveskip.h"
#include "webfixture.h"

using namespace webtest;

namespace {

// SetUp makes a throwaway certificate and key, loads them into the options and restarts the server
// with them, so the tests here reach a TLS server over the same running project.
class TlsTest : public WebServerTest {
 protected:
  void SetUp() override {
    // The base class opens and runs the project and starts a server without TLS. The startServer
    // call at the end replaces that server, so port is from then on that of the TLS one.
    WebServerTest::SetUp();
    REQUIRE_LIVE(!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(),
                 "openssl to make a certificate (scripts/install-deps)");
    certificate = dir.filePath(QStringLiteral("cert.pem"));
    key = dir.filePath(QStringLiteral("key.pem"));
    // With -nodes the key is written unencrypted, so no passphrase is asked for. execute waits for
    // the program to end and gives its exit code, so after a zero both files are there to load.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                 "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", certificate}),
              0);
    web::ServerOptions options;
    QString error;
    // The options must hold the TLS configuration before startServer, which takes them by value.
    ASSERT_TRUE(web::loadTlsFiles(certificate, key, options.tls, error)) << error.toStdString();
    startServer(options);
  }
  // One request over TLS, the server's certificate taken as it is (it is the test's own).
  HttpAnswer secureExchange(const QByteArray& raw) {
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    HttpAnswer answer;
    // Without a finished handshake the answer goes back untouched, so a caller's check of the
    // status fails instead of the test hanging.
    if (!pumpUntil([&] { return socket.isEncrypted(); })) return answer;
    socket.write(raw);
    QByteArray data;
    // The answer may come in pieces: data gathers them over the calls, and parseAnswer gets all
    // that has come so far until it reports true.
    pumpUntil([&] {
      data += socket.readAll();
      return parseAnswer(data, answer);
    });
    return answer;
  }
  // The directory is removed with its files when the fixture object goes, so certificate and key
  // stay readable for the whole test.
  QTemporaryDir dir;
  QString certificate, key;
};

}  // namespace

TEST_F(TlsTest, WithACertificateTheServerSpeaksOnlyTls) {
  EXPECT_TRUE(server->url().startsWith(QStringLiteral("https://127.0.0.1:")));
  const HttpAnswer pages = secureExchange(request("GET", "/api/pages", port));
  EXPECT_EQ(pages.status, 200);
  EXPECT_TRUE(pages.body.contains("\"project\":\"webview\""));
  // Plain HTTP gets no answer.
  EXPECT_EQ(exchange(port, request("GET", "/api/pages", port), 1000).status, 0);
  // The cookie is only for https.
  const HttpAnswer out =
      secureExchange(request("POST", "/api/logout", port,
                             "Origin: https://127.0.0.1:" + QByteArray::number(port) + "\r\n"));
  EXPECT_EQ(out.status, 200);
  EXPECT_TRUE(out.headers.value("set-cookie").contains("Secure"))
      << out.headers.value("set-cookie").toStdString();
  // An http page of the same host and port is another origin now.
  EXPECT_EQ(secureExchange(request("POST", "/api/logout", port,
                                   "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n"))
                .status,
            403);
}

TEST_F(TlsTest, TheWebSocketIsWssFromAnHttpsPage) {
  for (const bool https : {true, false}) {
    // The address is wss in both passes and just the page's origin changes, so a refusal in the
    // second pass comes from the origin's scheme.
    Listener browser(QStringLiteral("%1://127.0.0.1:%2").arg(https ? "https" : "http").arg(port));
    // The certificate is self-signed. Without this the handshake would fail and the https pass
    // would get no message either.
    QObject::connect(&browser.socket, &QWebSocket::sslErrors, &browser.socket,
                     [&](const QList<QSslError>&) { browser.socket.ignoreSslErrors(); });
    browser.socket.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws").arg(port)));
    // A first message means the connection was accepted; a closed socket with no message means it
    // was refused.
    pumpUntil([&] { return !browser.messages.empty() || browser.closed(); });
    EXPECT_EQ(!browser.messages.empty(), https) << https;
  }
}

TEST(TlsFilesTest, FilesThatAreNoCertificateOrKeyAreRefusedWithTheReason) {
  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("text.pem"));
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a certificate\n");
  f.close();
  QSslConfiguration configuration;
  QString error;
  // One file stands in for both certificate and key, and the message is about the certificate. It
  // begins with the path, so the user learns which file is meant.
  EXPECT_FALSE(web::loadTlsFiles(text, text, configuration, error));
  EXPECT_TRUE(error.startsWith(text + QStringLiteral(": no PEM certificate")))
      << error.toStdString();
  // A directory is a path that exists but can't be read as a file; the reason still starts with
  // that path.
  EXPECT_FALSE(web::loadTlsFiles(dir.path(), text, configuration, error));
  EXPECT_TRUE(error.startsWith(dir.path() + QStringLiteral(": "))) << error.toStdString();
  EXPECT_FALSE(
      web::loadTlsFiles(dir.filePath(QStringLiteral("none.pem")), text, configuration, error));
}
