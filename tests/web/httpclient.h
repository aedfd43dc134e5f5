#pragma once
// A raw HTTP/1.1 client for tests of a server in the same thread: it writes the bytes given and
// pumps the event loop until the answer is complete, so the server can answer meanwhile.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTcpSocket>
#include <functional>

namespace webtest {

// Pumps events until `done` or `ms` pass; answers `done()`.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

struct HttpAnswer {
  int status = 0;                        // 0: no answer (closed or timed out)
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  bool closed = false;  // the server closed the connection
};

// Parses one answer from the front of `data`; false while incomplete.
inline bool parseAnswer(const QByteArray& data, HttpAnswer& out) {
  const qsizetype end = data.indexOf("\r\n\r\n");
  if (end < 0) return false;
  const QList<QByteArray> lines = data.left(end).split('\n');
  const QList<QByteArray> statusLine = lines.value(0).split(' ');
  out.status = statusLine.value(1).toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0)
      out.headers.insert(lines[i].left(colon).trimmed().toLower(),
                         lines[i].mid(colon + 1).trimmed());
  }
  const qsizetype length = out.headers.value("content-length", "0").toLongLong();
  if (data.size() < end + 4 + length) return false;
  out.body = data.mid(end + 4, length);
  return true;
}

inline HttpAnswer exchange(quint16 port, const QByteArray& raw, int ms = 5000) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  HttpAnswer answer;
  if (!pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, ms))
    return answer;
  socket.write(raw);
  QByteArray data;
  bool complete = false;
  pumpUntil(
      [&] {
        data += socket.readAll();
        complete = parseAnswer(data, answer);
        return complete || socket.state() == QAbstractSocket::UnconnectedState;
      },
      ms);
  data += socket.readAll();
  if (!complete) complete = parseAnswer(data, answer);
  if (!complete) answer.status = 0;
  // An answer that says it closes: the server does so.
  if (answer.headers.value("connection").toLower() == "close")
    pumpUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
  answer.closed = socket.state() == QAbstractSocket::UnconnectedState;
  return answer;
}

// A request with the usual headers; `extra` lines end in "\r\n".
inline QByteArray request(const QByteArray& method, const QByteArray& path, quint16 port,
                          const QByteArray& extra = {}, const QByteArray& body = {}) {
  QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\n" + extra;
  if (!body.isEmpty() || method == "POST")
    r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n";
  return r + "\r\n" + body;
}

}  // namespace webtest
