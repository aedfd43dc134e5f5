/*
 * Serves the browser's pages and JSON over Qt's HTTP server. handleRequest leaves WebSocket
 * upgrades to Qt, refuses foreign Host names, picks a branch by path and writes one Reply;
 * sign-ins and trend reads are the exceptions, which may answer later through a queued call back
 * to this object. Requests that change something pass foreignOrigin, and writes and
 * acknowledgements also need an operator's session. WebSockets skip handleRequest's tests and are
 * judged in acceptWebSockets instead. start must succeed before the port, and with it url() and
 * the host checks, means anything.
 */
#include "web/webserver.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <cmath>

#include "platform/regularfile.h"
#include "project/session.h"
#include "web/alarmack.h"
#include "web/alarmpush.h"
#include "web/alarmsjson.h"
#include "web/guardedlistener.h"
#include "web/operatorinput.h"
#include "web/pagesjson.h"
#include "web/trendjson.h"
#include "web/webaccess.h"
#include "webauth/webcookies.h"

namespace web {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

struct Reply {
  Status status = Status::Ok;
  QByteArray type = "text/plain; charset=utf-8";
  QByteArray body;
  QByteArray allow;           // for 405
  QList<QByteArray> cookies;  // Set-Cookie values
};

Reply text(Status status, const char* body) {
  return Reply{status, "text/plain; charset=utf-8", QByteArray(body) + '\n', {}, {}};
}

Reply json(const QJsonObject& o, Status status = Status::Ok) {
  return Reply{status, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact), {}, {}};
}

// HTTP asks a 405 to name the methods that would do, hence the Allow value.
Reply methodNotAllowed(const char* allow) {
  Reply r = text(Status::MethodNotAllowed, "method not allowed");
  r.allow = allow;
  return r;
}

// A file of the pages from the program's resources, or 404.
Reply asset(const QString& name) {
  // One flat lower-case name with a known extension: "page.js" passes, "../page.js" and "a/b.js"
  // do not, so a request names files directly under :/web/ and nowhere else.
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9-]+\\.(html|css|js)$"));
  QFile file(QStringLiteral(":/web/") + name);
  if (!plain.match(name).hasMatch() || !file.open(QIODevice::ReadOnly))
    return text(Status::NotFound, "not found");
  QByteArray type = "text/html; charset=utf-8";
  if (name.endsWith(QLatin1String(".css"))) type = "text/css; charset=utf-8";
  if (name.endsWith(QLatin1String(".js"))) type = "text/javascript; charset=utf-8";
  return Reply{Status::Ok, type, file.readAll(), {}, {}};
}

// A status newly used in a Reply needs its case here, or its line reads "Status"; browsers go by
// the number.
QByteArray reasonOf(Status status) {
  switch (status) {
    case Status::Ok:
      return "OK";
    case Status::BadRequest:
      return "Bad Request";
    case Status::Unauthorized:
      return "Unauthorized";
    case Status::Forbidden:
      return "Forbidden";
    case Status::NotFound:
      return "Not Found";
    case Status::MethodNotAllowed:
      return "Method Not Allowed";
    case Status::Conflict:
      return "Conflict";
    case Status::UpgradeRequired:
      return "Upgrade Required";
    case Status::MisdirectedRequest:
      return "Misdirected Request";
    case Status::TooManyRequests:
      return "Too Many Requests";
    case Status::ServiceUnavailable:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// The whole answer, written at once (an answer that waited for a sign-in check too).
void write(QTcpSocket* socket, const Reply& r) {
  // Content-Length counts the bytes of the body, not characters, and tells the browser where the
  // answer ends on a connection that stays open.
  QByteArray head = "HTTP/1.1 " + QByteArray::number(static_cast<int>(r.status)) + ' ' +
                    reasonOf(r.status) + "\r\nContent-Type: " + r.type +
                    "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                    "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff"
                    "\r\nReferrer-Policy: no-referrer"
                    // The pages load nothing from elsewhere and are never framed.
                    "\r\nContent-Security-Policy: default-src 'self'; connect-src 'self'; "
                    "img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; "
                    "form-action 'self'\r\n";
  if (!r.allow.isEmpty()) head += "Allow: " + r.allow + "\r\n";
  for (const QByteArray& cookie : r.cookies) head += "Set-Cookie: " + cookie + "\r\n";
  socket->write(head + "\r\n" + r.body);
}

QByteArray tokenOf(const QHttpServerRequest& request) {
  // The first value of a token's form: a cookie a neighbouring site set shadows nothing.
  return webauth::sessionTokenFromCookieHeader(request.value("Cookie")).toLatin1();
}

// A request that changes something must come from a page of ours when it comes from a browser.
bool foreignOrigin(const WebServer& server, const QHttpServerRequest& request) {
  // A request without an Origin, as programs other than browsers send, is not counted as foreign.
  const QByteArray origin = request.value("Origin");
  return !origin.isEmpty() && !server.isSameOrigin(origin, request.value("Host"));
}

// POST /api/write: the session's role first, then the input.
Reply writeInput(const WebServer& server, project::Session& session, WebAccess* access,
                 const QHttpServerRequest& request) {
  // A form or script of another site may post here: its Origin says so.
  if (foreignOrigin(server, request)) return text(Status::Forbidden, "another origin");
  const QByteArray token = tokenOf(request);
  // Without an access object or a token the role is None, so the request ends at the 401 below.
  // 401 means nobody is signed in, 403 that the role is too low.
  const WebRole role = access && !token.isEmpty() ? access->roleOf(token) : WebRole::None;
  if (role == WebRole::None) return text(Status::Unauthorized, "sign in first");
  if (role != WebRole::Operator) return text(Status::Forbidden, "operators only");
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
  const QJsonObject o = doc.object();
  // Only the shape is judged here: a JSON object with a numeric id. The value goes on unseen to
  // applyOperatorInput, which answers BadValue for one the face cannot take.
  if (error.error != QJsonParseError::NoError || !doc.isObject() || !o.value(u"id").isDouble())
    return text(Status::BadRequest, "expected {\"id\": FACE, \"value\": V}");
  const double id = o.value(u"id").toDouble();
  // JSON numbers are doubles: 2.5, -1 and 2e9 end here, before the cast to int, which is undefined
  // for a number out of range. 1e9 itself fits in 32 bits.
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

// POST /api/alarms/ack: an operator's acknowledgement, journalled with the web user's name.
Reply acknowledgeAlarms(const WebServer& server, project::Session& session, WebAccess* access,
                        const QHttpServerRequest& request) {
  if (foreignOrigin(server, request)) return text(Status::Forbidden, "another origin");
  const QByteArray token = tokenOf(request);
  const WebRole role = access && !token.isEmpty() ? access->roleOf(token) : WebRole::None;
  if (role == WebRole::None) return text(Status::Unauthorized, "sign in first");
  if (role != WebRole::Operator) return text(Status::Forbidden, "operators only");
  int acknowledged = 0;
  // access is not null here: without one the role would have been None. The count of alarms
  // acknowledged comes back through the last argument.
  switch (acknowledgeFromWeb(session, request.body(), access->userOf(token),
                             QDateTime::currentMSecsSinceEpoch(), acknowledged)) {
    case AckResult::Done:
      break;
    case AckResult::BadRequest:
      return text(Status::BadRequest, "expected {\"alarm\": N} or {\"all\": true}");
    case AckResult::NoSuchAlarm:
      return text(Status::NotFound, "no such alarm");
  }
  return json(
      QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("acknowledged"), acknowledged}});
}

// GET /api/session: {"signedIn": true, "name": …, "role": "operator"} or {"signedIn": false},
// and whether signing in is offered at all.
Reply sessionOf(WebAccess* access, const QHttpServerRequest& request) {
  const QByteArray token = tokenOf(request);
  const WebRole role = access && !token.isEmpty() ? access->roleOf(token) : WebRole::None;
  QJsonObject o{{QStringLiteral("signedIn"), role != WebRole::None},
                {QStringLiteral("signInOffered"), access && access->offersSignIn()}};
  if (role != WebRole::None) {
    o.insert(QStringLiteral("name"), access->userOf(token));
    o.insert(QStringLiteral("role"), roleText(role));
  }
  return json(o);
}

// POST /api/logout: the session ends and the browser forgets its cookie.
Reply signOut(const WebServer& server, WebAccess* access, const QHttpServerRequest& request) {
  if (foreignOrigin(server, request)) return text(Status::Forbidden, "another origin");
  const QByteArray token = tokenOf(request);
  // No token is no failure: the answer is ok and the cookie is cleared all the same, so signing
  // out twice does no harm.
  if (access && !token.isEmpty()) access->closeSession(token);
  Reply r = json(QJsonObject{{QStringLiteral("ok"), true}});
  r.cookies << webauth::clearedSessionCookie(server.usesTls());
  return r;
}

}  // namespace

// push and alarmPush are read from m_options, since options has been moved from by then. That
// needs m_options to be declared ahead of the members built from it.
WebServer::WebServer(project::Session& session, ServerOptions options, WebAccess* access)
    : m_session(session),
      m_options(std::move(options)),
      m_access(access),
      m_live(std::make_unique<LiveValues>(session, m_options.push)),
      m_alarmPush(std::make_unique<AlarmPush>(session, m_options.alarmPush)),
      m_trendReads(std::make_unique<TrendReads>()) {
  // At most two password checks run at once; the others wait in the pool, up to kMaxPendingChecks
  // in all.
  m_checks.setMaxThreadCount(2);
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &WebServer::acceptWebSockets);
}

// Reads and parses both files before it touches configuration, so on false the caller's stays as
// it was and error names the file and the reason.
bool loadTlsFiles(const QString& certificateFile, const QString& keyFile,
                  QSslConfiguration& configuration, QString& error) {
  constexpr qint64 kLimit = 1024 * 1024;
  QByteArray certificateBytes, keyBytes;
  QString reason;
  if (!platform::readRegularFile(certificateFile, kLimit, certificateBytes, &reason)) {
    error = certificateFile + QStringLiteral(": ") + reason;
    return false;
  }
  if (!platform::readRegularFile(keyFile, kLimit, keyBytes, &reason)) {
    error = keyFile + QStringLiteral(": ") + reason;
    return false;
  }
  // The file may hold a whole chain; Qt expects the server's own certificate first, then the
  // intermediates.
  const QList<QSslCertificate> chain = QSslCertificate::fromData(certificateBytes, QSsl::Pem);
  if (chain.isEmpty()) {
    error = certificateFile + QStringLiteral(": no PEM certificate");
    return false;
  }
  QSslKey key;
  // QSslKey must be told the algorithm and gives a null key when it does not fit, so each is tried
  // in turn. No passphrase is passed, so an encrypted key stays null as well.
  for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
    key = QSslKey(keyBytes, algorithm, QSsl::Pem);
    if (!key.isNull()) break;
  }
  if (key.isNull()) {
    error = keyFile + QStringLiteral(": no unencrypted PEM private key");
    return false;
  }
  configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificateChain(chain);
  configuration.setPrivateKey(key);
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);  // browsers bring no certificate
  return true;
}

// Outcomes that finished password checks have queued for this object are dropped with it, since Qt
// discards calls to a QObject that is gone.
WebServer::~WebServer() {
  // A check still running answers into this server: it ends first.
  m_checks.waitForDone();
}

// Turns away what it can at once, then has a worker run verify. The outcome comes back to this
// thread by a queued call, which opens the session or notes the failure and answers, so the
// session table and the pending count are touched on one thread only.
void WebServer::signIn(const QHttpServerRequest& request, QTcpSocket* socket) {
  if (!m_access || !m_access->offersSignIn()) {
    write(socket, text(Status::NotFound, "signing in is not offered"));
    return;
  }
  if (foreignOrigin(*this, request)) {
    write(socket, text(Status::Forbidden, "another origin"));
    return;
  }
  // Text that is not JSON gives an empty object and so ends at the 400 below. An empty password
  // string goes on to verify like others; a number or a missing one does not.
  const QJsonObject o = QJsonDocument::fromJson(request.body()).object();
  const QString name = o.value(u"name").toString(), password = o.value(u"password").toString();
  if (name.isEmpty() || !o.value(u"password").isString()) {
    write(socket, text(Status::BadRequest, "expected {\"name\": …, \"password\": …}"));
    return;
  }
  // The check takes a good part of a second on purpose: the project's thread does not wait.
  if (m_pendingChecks >= kMaxPendingChecks) {
    // Tested ahead of mayTry: a try it has begun must be ended by openSession or noteFailure, and
    // a refusal after it would leave the try open.
    write(socket, text(Status::ServiceUnavailable, "too many sign-ins at once"));
    return;
  }
  // Taken now and carried along: the socket may be gone when the outcome arrives.
  const QString peer = socket->peerAddress().toString();
  if (!m_access->mayTry(name, peer)) {  // begins the check as far as the throttle goes
    write(socket, text(Status::TooManyRequests, "too many failed sign-ins: wait"));
    return;
  }
  ++m_pendingChecks;
  // Turns null when the socket is deleted, so an outcome that comes late finds out.
  QPointer<QTcpSocket> answerTo(socket);
  WebAccess* access = m_access;
  m_checks.start([this, access, name, password, peer, answerTo] {
    const std::optional<WebRole> role = access->verify(name, password);
    QMetaObject::invokeMethod(
        this,
        [this, access, name, peer, role, answerTo] {
          --m_pendingChecks;
          Reply r;
          if (!role) {
            // Counted even when the browser has left, as the socket is looked at only afterwards;
            // hanging up does not undo a failure.
            access->noteFailure(name, peer);
            r = text(Status::Unauthorized, "wrong name or password");
          } else {
            const QByteArray token = access->openSession(name, *role, peer);
            r = json(QJsonObject{{QStringLiteral("ok"), true},
                                 {QStringLiteral("name"), name},
                                 {QStringLiteral("role"), roleText(*role)}});
            r.cookies << webauth::sessionCookie(QString::fromLatin1(token), usesTls());
          }
          // The pointer covers a deleted socket, the state one that is closing but still there.
          if (answerTo && answerTo->state() == QAbstractSocket::ConnectedState) write(answerTo, r);
        },
        Qt::QueuedConnection);
  });
}

void WebServer::readTrend(const QHttpServerRequest& request, QTcpSocket* socket) {
  // Nine digits at most, so toInt cannot overflow (999999999 is below 2147483647); leading zeros
  // are refused, which leaves one spelling for each id.
  static const QRegularExpression trendPath(QStringLiteral("^/api/trend/(0|[1-9][0-9]{0,8})$"));
  const QRegularExpressionMatch m = trendPath.match(request.url().path());
  const int id = m.hasMatch() ? m.captured(1).toInt() : -1;
  // The order matters: record(id) is reached only once pageOfRecord has placed the id on a page.
  if (id < 0 || pageOfRecord(m_session, id) < 0 ||
      faceKindOf(m_session.common().record(id).progId) != FaceKind::Trend) {
    write(socket, text(Status::NotFound, "no such trend"));
    return;
  }
  TrendQuery query;
  QString error;
  if (!parseTrendQuery(QUrlQuery(request.url()), query, error)) {
    write(socket,
          Reply{Status::BadRequest, "text/plain; charset=utf-8", error.toUtf8() + '\n', {}, {}});
    return;
  }
  QPointer<QTcpSocket> answerTo(socket);
  // The callback may run before start returns, when nothing is recorded. When start returns false
  // it does not run at all, so the 503 below is no second answer.
  const bool started =
      m_trendReads->start(m_session, id, query, this, [answerTo](const QJsonObject& answer) {
        if (answerTo && answerTo->state() == QAbstractSocket::ConnectedState)
          write(answerTo, json(answer));
      });
  if (!started) write(socket, text(Status::ServiceUnavailable, "too many trend reads at once"));
}

bool WebServer::start(QString& error) {
  auto* listener = new GuardedListener(m_options.limits, m_options.maxConnections,
                                       m_options.idleTimeoutMs, this);
  if (!listener->listen(m_options.address, m_options.port)) {
    error = listener->errorString();
    delete listener;
    return false;
  }
  // TLS is set up before bind hands the listener to Qt's HTTP server.
  if (m_options.usesTls()) listener->useTls(m_options.tls);
  m_listener = listener;
  // Asked of the listener, not the options: with port 0 the system picks a free one.
  m_port = listener->serverPort();
  bind(listener);
  return true;
}

QString WebServer::url() const {
  QUrl u;
  u.setScheme(m_options.usesTls() ? QStringLiteral("https") : QStringLiteral("http"));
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
  // In brackets for IPv6, whose own colons would run into the one before the port.
  hosts << (a.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + a.toString() + u']'
                                                          : a.toString()) +
               u':' + port;
  if (a.isLoopback()) hosts << QStringLiteral("localhost:") + port;
  return hosts;
}

bool WebServer::isSameOrigin(const QByteArray& origin, const QByteArray& host) const {
  // A name that resolves to us is not enough (a page elsewhere can make its own name do so):
  // only the names of this server count.
  return isOwnHost(host) && webauth::isSameOrigin(origin, host, m_options.usesTls());
}

bool WebServer::isOwnHost(const QByteArray& host) const {
  // A wildcard address gives nothing to compare with, so here each Host counts as the server's
  // own.
  const QHostAddress& a = m_options.address;
  if (a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6)
    return true;
  const bool tls = m_options.usesTls();
  return webauth::hostHeaderNames(host, a.toString(), m_port, tls) ||
         (a.isLoopback() &&
          webauth::hostHeaderNames(host, QStringLiteral("localhost"), m_port, tls));
}

// Returns true on each path: the answer is written here, comes from signIn or readTrend, or is
// left to Qt's WebSocket. The upgrade is tested ahead of Host and path, since a proper one must
// not get an HTTP answer from here.
bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // An upgrade is Qt's WebSocket's to answer (acceptWebSockets judges it).
  const QByteArray upgrade = request.value("Upgrade");
  if (isWebSocketUpgrade(request.method() == Method::Get ? "GET" : "", upgrade,
                         request.value("Connection")))
    return true;
  // One Qt does not upgrade is no WebSocket, and what would follow it is no HTTP.
  if (!upgrade.isEmpty()) {
    socket->write(refusalResponse(RequestGuard::Verdict::Malformed));
    // disconnectFromHost sends what is still buffered before it closes, so the refusal gets out.
    socket->disconnectFromHost();
    return true;
  }
  // A name of another site resolved to this machine is not ours to answer (DNS rebinding).
  if (!isOwnHost(request.value("Host"))) {
    write(socket, text(Status::MisdirectedRequest, "not this server's name"));
    return true;
  }
  const QString path = request.url().path();
  const Method method = request.method();
  const bool get = method == Method::Get;
  Reply reply;
  static const QRegularExpression pagePath(QStringLiteral("^/page/(0|[1-9][0-9]{0,8})$"));
  if (path == QLatin1String("/")) {
    reply = get ? asset(QStringLiteral("index.html")) : methodNotAllowed("GET");
  } else if (const QRegularExpressionMatch m = pagePath.match(path); m.hasMatch()) {
    const int page = m.captured(1).toInt();
    // The page number is judged before the method: a POST to a page that does not exist gets 404,
    // to one that does 405.
    if (page >= static_cast<int>(m_session.pages().size()))
      reply = text(Status::NotFound, "no such page");
    else
      reply = get ? asset(QStringLiteral("page.html")) : methodNotAllowed("GET");
  } else if (path.startsWith(QLatin1String("/assets/"))) {
    // Past the 8 characters of "/assets/": "/assets/page.js" asks for "page.js".
    reply = get ? asset(path.mid(8)) : methodNotAllowed("GET");
  } else if (path == QLatin1String("/api/pages")) {
    reply = get ? json(pagesJson(m_session, m_options.projectName)) : methodNotAllowed("GET");
  } else if (path == QLatin1String("/api/write")) {
    if (method != Method::Post) {
      reply = methodNotAllowed("POST");
    } else {
      reply = writeInput(*this, m_session, m_access, request);
    }
  } else if (path == QLatin1String("/api/login")) {
    if (method != Method::Post) {
      reply = methodNotAllowed("POST");
    } else {
      signIn(request, socket);  // answers when the check is done
      // The return keeps the write at the end from sending a second, empty answer.
      return true;
    }
  } else if (path == QLatin1String("/api/logout")) {
    reply = method == Method::Post ? signOut(*this, m_access, request) : methodNotAllowed("POST");
  } else if (path == QLatin1String("/api/session")) {
    reply = get ? sessionOf(m_access, request) : methodNotAllowed("GET");
  } else if (path == QLatin1String("/api/alarms")) {
    const bool every =
        QUrlQuery(request.url()).queryItemValue(QStringLiteral("states")) == QLatin1String("all");
    reply = get ? json(alarmsJson(m_session, every)) : methodNotAllowed("GET");
  } else if (path == QLatin1String("/api/alarms/ack")) {
    reply = method == Method::Post ? acknowledgeAlarms(*this, m_session, m_access, request)
                                   : methodNotAllowed("POST");
  } else if (path.startsWith(QLatin1String("/api/trend/"))) {
    if (!get) {
      reply = methodNotAllowed("GET");
    } else {
      readTrend(request, socket);  // answers when the read is done
      return true;
    }
  } else if (path == QLatin1String("/ws")) {
    // A proper upgrade has left above, so a GET that arrives here is plain HTTP and gets 426.
    reply = get ? text(Status::UpgradeRequired, "WebSocket only") : methodNotAllowed("GET");
  } else {
    reply = text(Status::NotFound, "not found");
  }
  write(socket, reply);
  return true;
}

void WebServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
  write(socket, text(Status::NotFound, "not found"));
}

// Takes the waiting sockets in a loop, as one signal may stand for several.
void WebServer::acceptWebSockets() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) break;
    const QNetworkRequest& request = socket->request();
    const QByteArray host = request.rawHeader("Host");
    // An upgrade leaves handleRequest before its tests of Host and path, so both are made here,
    // along with the Origin.
    if (socket->requestUrl().path() != QLatin1String("/ws") ||
        !isSameOrigin(socket->origin().toLatin1(), host)) {
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("origin"));
      socket.release()->deleteLater();
      continue;
    }
    // Taken before the move, which leaves socket null: m_live is handed the ownership, and
    // m_alarmPush gets a plain pointer to the same client.
    QWebSocket* client = socket.get();
    m_live->addClient(std::move(socket));
    m_alarmPush->addClient(client);  // a socket refused above is closed by now
  }
}

}  // namespace web
