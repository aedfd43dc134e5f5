#pragma once
// The bounds a request must keep before Qt's HTTP parser sees it: the head (request line and
// headers) within `headBytes`, a declared body within `bodyBytes`, no chunked bodies (nothing we
// serve takes one, and their size is not known in advance). The guard follows the request
// boundaries of a connection's byte stream as it arrives, in pieces of any size; after a
// WebSocket upgrade the bytes are frames, which the socket bounds itself.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace web {

struct RequestLimits {
  int headBytes = 16 * 1024;
  std::int64_t bodyBytes = 64 * 1024;
};

class RequestGuard {
 public:
  enum class Verdict {
    Continue,      // within bounds so far
    HeadTooLarge,  // 431
    BodyTooLarge,  // 413
    Malformed,     // 400: a length that is no number, a chunked or doubly sized body, a line
                   // end other than CR LF
    Upgraded,      // a WebSocket upgrade went by: what follows is not HTTP
  };

  explicit RequestGuard(RequestLimits limits = {}) : m_limits(limits) {}

  // The next bytes of the connection, in order. Once the verdict is not Continue it stays.
  Verdict feed(QByteArrayView bytes);
  Verdict verdict() const { return m_verdict; }
  // Requests whose head was complete (for tests of the boundaries).
  int requestsSeen() const { return m_requests; }

 private:
  Verdict takeHead();

  RequestLimits m_limits;
  Verdict m_verdict = Verdict::Continue;
  QByteArray m_head;
  std::int64_t m_bodyLeft = 0;
  int m_requests = 0;
};

// Whether a request is one Qt's parser hands to its WebSocket: GET with "Upgrade: websocket" and
// the token "upgrade" in Connection. Any other request is HTTP, whatever its Upgrade header says.
bool isWebSocketUpgrade(QByteArrayView method, QByteArrayView upgrade, QByteArrayView connection);

// The status line of a refusal ("431 Request Header Fields Too Large"); empty for Continue and
// Upgraded.
QByteArray refusalResponse(RequestGuard::Verdict verdict);

}  // namespace web
