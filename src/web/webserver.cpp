#include "web/webserver.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <cmath>

#include "project/session.h"
#include "web/guardedlistener.h"
#include "web/operatorinput.h"
#include "web/pagesjson.h"
#include "web/webaccess.h"

namespace web {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

struct Reply {
  Status status = Status::Ok;
  QByteArray type = "text/plain; charset=utf-8";
  QByteArray body;
  QByteArray allow;  // for 405
};

Reply text(Status status, const char* body) {
  return Reply{status, "text/plain; charset=utf-8", QByteArray(body) + '\n', {}};
}

Reply json(const QJsonObject& o, Status status = Status::Ok) {
  return Reply{status, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact), {}};
}

Reply methodNotAllowed(const char* allow) {
  Reply r = text(Status::MethodNotAllowed, "method not allowed");
  r.allow = allow;
  return r;
}

// A file of the pages from the program's resources, or 404.
Reply asset(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9-]+\\.(html|css|js)$"));
  QFile file(QStringLiteral(":/web/") + name);
  if (!plain.match(name).hasMatch() || !file.open(QIODevice::ReadOnly))
    return text(Status::NotFound, "not found");
  QByteArray type = "text/html; charset=utf-8";
  if (name.endsWith(QLatin1String(".css"))) type = "text/css; charset=utf-8";
  if (name.endsWith(QLatin1String(".js"))) type = "text/javascript; charset=utf-8";
  return Reply{Status::Ok, type, file.readAll(), {}};
}

void write(QHttpServerResponder& responder, const Reply& r) {
  responder.writeStatusLine(r.status);
  responder.writeHeader("Content-Type", r.type);
  responder.writeHeader("Content-Length", QByteArray::number(r.body.size()));
  responder.writeHeader("Cache-Control", "no-store");
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  responder.writeHeader("Referrer-Policy", "no-referrer");
  // The pages load nothing from elsewhere and are never framed.
  responder.writeHeader("Content-Security-Policy",
                        "default-src 'self'; connect-src 'self'; img-src 'self' data:; "
                        "frame-ancestors 'none'; base-uri 'none'; form-action 'self'");
  if (!r.allow.isEmpty()) responder.writeHeader("Allow", r.allow);
  responder.writeBody(r.body);
}

// POST /api/write: the session's role first, then the input.
Reply writeInput(const WebServer& server, project::Session& session, const WebAccess* access,
                 const QHttpServerRequest& request) {
  // A form or script of another site may post here: its Origin says so.
  const QByteArray origin = request.value("Origin");
  if (!origin.isEmpty() && !server.isSameOrigin(origin, request.value("Host")))
    return text(Status::Forbidden, "another origin");
  const QByteArray token = cookieValue(request.value("Cookie"), kSessionCookie);
  const WebRole role = access && !token.isEmpty() ? access->roleOf(token) : WebRole::None;
  if (role == WebRole::None) return text(Status::Unauthorized, "sign in first");
  if (role != WebRole::Operator) return text(Status::Forbidden, "operators only");
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
  const QJsonObject o = doc.object();
  if (error.error != QJsonParseError::NoError || !doc.isObject() || !o.value(u"id").isDouble())
    return text(Status::BadRequest, "expected {\"id\": FACE, \"value\": V}");
  const double id = o.value(u"id").toDouble();
  if (id != std::floor(id) || id < 0 || id > 1e9) return text(Status::NotFound, "no such face");
  switch (applyOperatorInput(session, static_cast<int>(id), o.value(u"value"))) {
    case InputResult::Done:
      return json(QJsonObject{{QStringLiteral("ok"), true}});
    case InputResult::NoSuchFace:
      return text(Status::NotFound, "no such face");
    case InputResult::NotAnInput:
      return text(Status::Conflict, "this face takes no input");
    case InputResult::BadValue:
      return text(Status::BadRequest, "a value this face cannot take");
    case InputResult::Refused:
      break;
  }
  return text(Status::Conflict, "the component refused the input");
}

}  // namespace

WebServer::WebServer(project::Session& session, ServerOptions options, const WebAccess* access)
    : m_session(session),
      m_options(std::move(options)),
      m_access(access),
      m_live(std::make_unique<LiveValues>(session, m_options.push)) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &WebServer::acceptWebSockets);
}

WebServer::~WebServer() = default;

bool WebServer::start(QString& error) {
  auto* listener = new GuardedListener(m_options.limits, m_options.maxConnections,
                                       m_options.idleTimeoutMs, this);
  if (!listener->listen(m_options.address, m_options.port)) {
    error = listener->errorString();
    delete listener;
    return false;
  }
  m_listener = listener;
  m_port = listener->serverPort();
  bind(listener);
  return true;
}

QString WebServer::url() const {
  QUrl u;
  u.setScheme(QStringLiteral("http"));
  u.setHost(m_options.address.toString());
  u.setPort(m_port);
  u.setPath(QStringLiteral("/"));
  return u.toString();
}

QStringList WebServer::ownHosts() const {
  const QHostAddress& a = m_options.address;
  if (a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6) return {};
  const QString port = QString::number(m_port);
  QStringList hosts;
  hosts << (a.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + a.toString() + u']'
                                                          : a.toString()) +
               u':' + port;
  if (a.isLoopback()) hosts << QStringLiteral("localhost:") + port;
  return hosts;
}

bool WebServer::isSameOrigin(const QByteArray& origin, const QByteArray& host) const {
  if (origin.isEmpty() || host.isEmpty()) return false;
  // A name that resolves to us is not enough (a page elsewhere can make its own name do so):
  // only the names of this server count.
  const QStringList own = ownHosts();
  const QString hostText = QString::fromLatin1(host).toLower();
  if (!own.isEmpty() && !own.contains(hostText)) return false;
  return origin.toLower() == "http://" + hostText.toLatin1();
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // An upgrade is Qt's WebSocket's to answer (acceptWebSockets judges it).
  if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
  QHttpServerResponder responder = makeResponder(request, socket);
  const QString path = request.url().path();
  const Method method = request.method();
  const bool get = method == Method::Get;
  Reply reply;
  static const QRegularExpression pagePath(QStringLiteral("^/page/(0|[1-9][0-9]{0,8})$"));
  if (path == QLatin1String("/")) {
    reply = get ? asset(QStringLiteral("index.html")) : methodNotAllowed("GET");
  } else if (const QRegularExpressionMatch m = pagePath.match(path); m.hasMatch()) {
    const int page = m.captured(1).toInt();
    if (page >= static_cast<int>(m_session.pages().size()))
      reply = text(Status::NotFound, "no such page");
    else
      reply = get ? asset(QStringLiteral("page.html")) : methodNotAllowed("GET");
  } else if (path.startsWith(QLatin1String("/assets/"))) {
    reply = get ? asset(path.mid(8)) : methodNotAllowed("GET");
  } else if (path == QLatin1String("/api/pages")) {
    reply = get ? json(pagesJson(m_session, m_options.projectName)) : methodNotAllowed("GET");
  } else if (path == QLatin1String("/api/write")) {
    if (method != Method::Post) {
      reply = methodNotAllowed("POST");
    } else {
      reply = writeInput(*this, m_session, m_access, request);
    }
  } else if (path == QLatin1String("/ws")) {
    reply = get ? text(Status::UpgradeRequired, "WebSocket only") : methodNotAllowed("GET");
  } else {
    reply = text(Status::NotFound, "not found");
  }
  write(responder, reply);
  return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  write(responder, text(Status::NotFound, "not found"));
}

void WebServer::acceptWebSockets() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) break;
    const QNetworkRequest& request = socket->request();
    const QByteArray host = request.rawHeader("Host");
    if (socket->requestUrl().path() != QLatin1String("/ws") ||
        !isSameOrigin(socket->origin().toLatin1(), host)) {
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("origin"));
      socket.release()->deleteLater();
      continue;
    }
    m_live->addClient(std::move(socket));
  }
}

}  // namespace web
