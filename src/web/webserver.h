#pragma once
// The operator view in a browser, on Qt's HTTP server and WebSockets:
//   GET  /             the project's pages (HTML from the program's resources)
//   GET  /page/N       page N's operator view, drawn in the browser
//   GET  /assets/NAME  the pages' style and scripts
//   GET  /api/pages    the pages and faces as JSON (pagesjson.h)
//   POST /api/write    {"id": FACE, "value": V}: a person's input to a face (operatorinput.h);
//                      a signed-in session with the role operator only
//   POST /api/login    {"name": …, "password": …}: a session cookie (HttpOnly, SameSite=Strict)
//   POST /api/logout   the session ends, the cookie is cleared
//   GET  /api/session  {"signedIn": …, "signInOffered": …, "name": …, "role": …}
//   GET  /api/alarms   the alarms in the alarm pane's order (alarmsjson.h); ?states=all with the
//                      normal ones too
//   POST /api/alarms/ack {"alarm": N} or {"all": true}: acknowledged as the signed-in operator
//                      (alarmack.h)
//   GET  /api/trend/ID?from=MS&to=MS&width=PX  a trend face's recorded pens as pixel columns,
//                      read on a worker thread (trendjson.h)
//   GET  /ws           the WebSocket of value changes (livevalues.h) and of the alarms
//                      (alarmpush.h), same origin only
// Other paths answer 404, other methods 405; a request beyond its bounds (requestguard.h) is
// refused before it is parsed, and so is a connection beyond the number allowed; a request whose
// Host is not one of the server's names gets 421.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>

#include "web/alarmpush.h"
#include "web/livevalues.h"
#include "web/requestguard.h"

class QTcpServer;

namespace project {
class Session;
}

namespace web {

class TrendReads;
class WebAccess;

struct ServerOptions {
  QHostAddress address = QHostAddress(QHostAddress::LocalHost);
  quint16 port = 0;  // 0: a free port
  QString projectName;
  RequestLimits limits;
  int maxConnections = 128;
  int idleTimeoutMs = 60000;  // a connection without a byte for this long is closed
  PushOptions push;
  AlarmPushOptions alarmPush;
  // TLS when it holds a certificate and key: https and wss only, cookies marked Secure.
  QSslConfiguration tls;
  bool usesTls() const { return !tls.localCertificate().isNull() && !tls.privateKey().isNull(); }
};

// A TLS configuration of the certificate (chain) and unencrypted private key in PEM files; false
// with a one-line reason when either is no regular file of at most 1 MiB or holds no PEM of its
// kind. (A key that does not belong to the certificate fails every handshake.)
bool loadTlsFiles(const QString& certificateFile, const QString& keyFile,
                  QSslConfiguration& configuration, QString& error);

class WebServer : public QAbstractHttpServer {
 public:
  // `access` (may be null: nobody may write) must outlive the server.
  WebServer(project::Session& session, ServerOptions options, WebAccess* access = nullptr);
  ~WebServer() override;

  // Listens; false with the reason when the address cannot be had (a port in use).
  bool start(QString& error);
  quint16 port() const { return m_port; }
  // "http://127.0.0.1:8080/" ("https://…" with TLS)
  QString url() const;
  LiveValues& live() { return *m_live; }
  bool usesTls() const { return m_options.usesTls(); }

  // The Host header values this server answers to as its own origin: its address and port, and
  // on loopback "localhost" too. Empty when it listens on every address (any name is accepted).
  QStringList ownHosts() const;
  // Whether the Host header names this server (any name when it listens on every address); the
  // scheme's default port when it names none.
  bool isOwnHost(const QByteArray& host) const;
  // An Origin a browser sends for a page of this server with this Host header.
  bool isSameOrigin(const QByteArray& origin, const QByteArray& host) const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  void acceptWebSockets();
  // Checks the name and password on a worker thread and answers when done.
  void signIn(const QHttpServerRequest& request, QTcpSocket* socket);
  // Reads a trend's recorded pens on a worker thread and answers when done.
  void readTrend(const QHttpServerRequest& request, QTcpSocket* socket);

  static constexpr int kMaxPendingChecks = 8;

  project::Session& m_session;
  ServerOptions m_options;
  WebAccess* m_access;
  QThreadPool m_checks;  // sign-in checks
  int m_pendingChecks = 0;
  std::unique_ptr<LiveValues> m_live;
  std::unique_ptr<AlarmPush> m_alarmPush;
  std::unique_ptr<TrendReads> m_trendReads;
  QTcpServer* m_listener = nullptr;  // owned as a child
  quint16 m_port = 0;
};

}  // namespace web
