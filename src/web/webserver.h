#pragma once
// The operator view in a browser, on Qt's HTTP server and WebSockets:
//   GET  /             the project's pages (HTML from the program's resources)
//   GET  /page/N       page N's operator view, drawn in the browser
//   GET  /assets/NAME  the pages' style and scripts
//   GET  /api/pages    the pages and faces as JSON (pagesjson.h)
//   POST /api/write    {"id": FACE, "value": V}: a person's input to a face (operatorinput.h);
//                      a signed-in session with the role operator only
//   GET  /ws           the WebSocket of value changes (livevalues.h), same origin only
// Other paths answer 404, other methods 405; a request beyond its bounds (requestguard.h) is
// refused before it is parsed, and so is a connection beyond the number allowed.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <memory>

#include "web/livevalues.h"
#include "web/requestguard.h"

class QTcpServer;

namespace project {
class Session;
}

namespace web {

class WebAccess;

struct ServerOptions {
  QHostAddress address = QHostAddress(QHostAddress::LocalHost);
  quint16 port = 0;  // 0: a free port
  QString projectName;
  RequestLimits limits;
  int maxConnections = 128;
  int idleTimeoutMs = 60000;  // a connection without a byte for this long is closed
  PushOptions push;
};

class WebServer : public QAbstractHttpServer {
 public:
  // `access` (may be null: nobody may write) must outlive the server.
  WebServer(project::Session& session, ServerOptions options, const WebAccess* access = nullptr);
  ~WebServer() override;

  // Listens; false with the reason when the address cannot be had (a port in use).
  bool start(QString& error);
  quint16 port() const { return m_port; }
  // "http://127.0.0.1:8080/"
  QString url() const;
  LiveValues& live() { return *m_live; }

  // The Host header values this server answers to as its own origin: its address and port, and
  // on loopback "localhost" too. Empty when it listens on every address (any name is accepted).
  QStringList ownHosts() const;
  // An Origin a browser sends for a page of this server with this Host header.
  bool isSameOrigin(const QByteArray& origin, const QByteArray& host) const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  void acceptWebSockets();

  project::Session& m_session;
  ServerOptions m_options;
  const WebAccess* m_access;
  std::unique_ptr<LiveValues> m_live;
  QTcpServer* m_listener = nullptr;  // owned as a child
  quint16 m_port = 0;
};

}  // namespace web
