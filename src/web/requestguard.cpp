#include "web/requestguard.h"

#include <QList>
#include <algorithm>

namespace web {

namespace {

// A header's value when the line names it (case-insensitive), trimmed; null otherwise.
QByteArray headerValue(QByteArrayView line, QByteArrayView name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return {};
  if (line.first(name.size()).compare(name, Qt::CaseInsensitive) != 0) return {};
  return line.sliced(name.size() + 1).trimmed().toByteArray();
}

// Whether a comma-separated header value holds `token` (case-insensitive).
bool hasToken(QByteArrayView value, QByteArrayView token) {
  while (!value.isEmpty()) {
    const qsizetype comma = value.indexOf(',');
    if (value.first(comma < 0 ? value.size() : comma)
            .trimmed()
            .compare(token, Qt::CaseInsensitive) == 0)
      return true;
    value = comma < 0 ? QByteArrayView() : value.sliced(comma + 1);
  }
  return false;
}

// Qt's parser takes a lone LF as a line end too, so a head this guard splits on CR LF only would
// read differently there: a bare LF or CR anywhere in the head refuses it. The last byte may be a
// CR whose LF is yet to come.
bool strayLineEnd(QByteArrayView head, qsizetype from) {
  for (qsizetype i = std::max<qsizetype>(0, from); i < head.size(); ++i) {
    if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) return true;
    if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] != '\n') return true;
  }
  return false;
}

}  // namespace

RequestGuard::Verdict RequestGuard::feed(QByteArrayView bytes) {
  while (m_verdict == Verdict::Continue && !bytes.isEmpty()) {
    if (m_bodyLeft > 0) {
      const std::int64_t taken = std::min<std::int64_t>(m_bodyLeft, bytes.size());
      m_bodyLeft -= taken;
      bytes = bytes.sliced(static_cast<qsizetype>(taken));
      continue;
    }
    // Empty lines between requests are allowed before a request line.
    while (m_head.isEmpty() && !bytes.isEmpty() && (bytes[0] == '\r' || bytes[0] == '\n'))
      bytes = bytes.sliced(1);
    if (bytes.isEmpty()) break;
    // The head so far, never more than the bound and the four bytes that end it.
    const qsizetype kept = m_head.size();
    const qsizetype take = std::min<qsizetype>(bytes.size(), m_limits.headBytes + 4 - kept);
    m_head.append(bytes.first(take));
    const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, kept - 3));
    const QByteArrayView head = QByteArrayView(m_head).first(end < 0 ? m_head.size() : end + 4);
    if (strayLineEnd(head, kept - 1)) {
      m_verdict = Verdict::Malformed;
      break;
    }
    if (end < 0 || end > m_limits.headBytes) {
      // Not ended yet: everything came in (or the bound is reached).
      if (end >= 0 || m_head.size() >= m_limits.headBytes + 4) m_verdict = Verdict::HeadTooLarge;
      break;
    }
    const qsizetype used = end + 4 - kept;  // bytes of this piece that belong to the head
    m_head.truncate(end);
    bytes = bytes.sliced(used);
    m_verdict = takeHead();
    m_head.clear();
  }
  return m_verdict;
}

RequestGuard::Verdict RequestGuard::takeHead() {
  ++m_requests;
  bool sized = false;
  QByteArray upgrade, connection;
  const QByteArrayView head(m_head);
  qsizetype at = head.indexOf("\r\n");  // the request line is Qt's parser's to judge
  while (at >= 0) {
    const qsizetype from = at + 2;
    at = head.indexOf("\r\n", from);
    const QByteArrayView line = head.sliced(from, (at < 0 ? head.size() : at) - from);
    if (const QByteArray length = headerValue(line, "Content-Length"); !length.isNull()) {
      bool ok = !length.isEmpty();
      for (char c : length) ok = ok && c >= '0' && c <= '9';
      const qint64 n = ok && length.size() <= 18 ? length.toLongLong(&ok) : -1;
      if (!ok || n < 0 || sized) return Verdict::Malformed;
      if (n > m_limits.bodyBytes) return Verdict::BodyTooLarge;
      sized = true;
      m_bodyLeft = n;
    } else if (!headerValue(line, "Transfer-Encoding").isNull()) {
      return Verdict::Malformed;
    } else if (const QByteArray u = headerValue(line, "Upgrade"); !u.isNull()) {
      upgrade = u;
    } else if (const QByteArray c = headerValue(line, "Connection"); !c.isNull()) {
      connection += c + ',';
    }
  }
  // Only what Qt's parser takes for an upgrade is one; anything else stays HTTP and bounded.
  const qsizetype space = head.indexOf(' ');
  return isWebSocketUpgrade(head.first(std::max<qsizetype>(0, space)), upgrade, connection)
             ? Verdict::Upgraded
             : Verdict::Continue;
}

bool isWebSocketUpgrade(QByteArrayView method, QByteArrayView upgrade, QByteArrayView connection) {
  return method == "GET" && upgrade.trimmed().compare("websocket", Qt::CaseInsensitive) == 0 &&
         hasToken(connection, "upgrade");
}

QByteArray refusalResponse(RequestGuard::Verdict verdict) {
  QByteArray status;
  switch (verdict) {
    case RequestGuard::Verdict::HeadTooLarge:
      status = "431 Request Header Fields Too Large";
      break;
    case RequestGuard::Verdict::BodyTooLarge:
      status = "413 Payload Too Large";
      break;
    case RequestGuard::Verdict::Malformed:
      status = "400 Bad Request";
      break;
    default:
      return {};
  }
  return "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace web
