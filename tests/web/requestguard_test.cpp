// The bounds of a request before Qt's parser sees it, however the bytes are cut into pieces.

#include <gtest/gtest.h>

#include "web/requestguard.h"
#include "web/webaccess.h"

using web::RequestGuard;
using Verdict = web::RequestGuard::Verdict;

namespace {

// Feeds byte streams to a `RequestGuard` and compares its verdict and its count of complete heads
// with a table. `fed` cuts a stream into pieces of a given size and returns the guard as the last
// piece left it, so one row can be run over several cuts. The answers sent for refusals and the
// search for a cookie are checked by direct calls that need no guard.
struct Case {
  const char* name;
  QByteArray stream;
  Verdict verdict;
  int requests;  // heads seen complete
};

// Feeds the stream in pieces of `piece` bytes.
RequestGuard fed(const QByteArray& stream, qsizetype piece, web::RequestLimits limits) {
  RequestGuard guard(limits);
  // Pieces go on after a refusal, so a row also shows that later bytes do not change the verdict.
  // The last piece is cut to what is left, since `sliced` must stay within the view: the 27 bytes
  // of `get` in pieces of 7 go as 7, 7, 7 and 6.
  for (qsizetype at = 0; at < stream.size(); at += piece)
    guard.feed(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
  return guard;
}

}  // namespace

TEST(RequestGuardTest, FollowsRequestsAndRefusesWhatExceedsItsBounds) {
  const web::RequestLimits limits{100, 50};
  const QByteArray get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
  // The body has the 11 bytes declared: six up to the colon, two CR LF pairs and the closing
  // brace, so it holds an empty line of its own.
  const QByteArray post = "POST /api/write HTTP/1.1\r\nContent-Length: 11\r\n\r\n{\"id\":\r\n\r\n}";
  const QByteArray longHead = "GET / HTTP/1.1\r\nX: " + QByteArray(100, 'x') + "\r\n\r\n";
  const QByteArray bigBody = "POST / HTTP/1.1\r\nContent-Length: 51\r\n\r\n";
  // The request line with its CR LF is 16 bytes and the header's name, colon and space three, so
  // 81 letters make exactly 100. The CR LF CR LF that ends the head is not counted, or this row
  // would be refused at 104.
  const QByteArray atBound = "GET / HTTP/1.1\r\nX: " + QByteArray(100 - 19, 'x') + "\r\n\r\n";
  // A body is refused after its head was complete, so that request counts; a head that is itself
  // refused does not. The bodies of 51 bytes are refused on the declared length alone, as no byte
  // of them follows.
  const Case cases[] = {
      {"one request", get, Verdict::Continue, 1},
      // A body that looks like a head's end is body all the same: the next head follows it.
      {"pipelined, a body between", get + post + get, Verdict::Continue, 3},
      {"empty lines between requests", get + "\r\n" + get, Verdict::Continue, 2},
      {"a head at the bound", atBound, Verdict::Continue, 1},
      {"a head beyond the bound", longHead, Verdict::HeadTooLarge, 0},
      {"a head that never ends", "GET / HTTP/1.1\r\n" + QByteArray(200, 'x'), Verdict::HeadTooLarge,
       0},
      {"a body beyond the bound", "POST / HTTP/1.1\r\nContent-Length: 51\r\n\r\n",
       Verdict::BodyTooLarge, 1},
      {"a huge length", "POST / HTTP/1.1\r\ncontent-length: 99999999999999999999\r\n\r\n",
       Verdict::Malformed, 1},
      {"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
       Verdict::Malformed, 1},
      {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Verdict::Malformed, 1},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx",
       Verdict::Malformed, 1},
      {"a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
       Verdict::Malformed, 1},
      {"a WebSocket upgrade",
       "GET /ws HTTP/1.1\r\nConnection: keep-alive, Upgrade\r\nUpgrade: WebSocket\r\n\r\n" +
           QByteArray(500, 0),
       Verdict::Upgraded, 1},
      // Qt's parser upgrades only with Connection: upgrade; without, what follows is HTTP still.
      {"an Upgrade header alone", "GET / HTTP/1.1\r\nUpgrade: websocket\r\n\r\n" + bigBody,
       Verdict::BodyTooLarge, 2},
      {"an upgrade of another protocol",
       "GET / HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: h2c\r\n\r\n" + bigBody,
       Verdict::BodyTooLarge, 2},
      {"a POST that asks for an upgrade",
       "POST / HTTP/1.1\r\nConnection: upgrade\r\nUpgrade: websocket\r\n\r\n" + bigBody,
       Verdict::BodyTooLarge, 2},
      // Qt takes a lone LF for a line end: the head would end where this guard sees none.
      {"a bare LF", "POST / HTTP/1.1\nContent-Length: 51\n\n", Verdict::Malformed, 0},
      {"a bare LF after CR LF lines", "GET / HTTP/1.1\r\nHost: a\r\n\nPOST /", Verdict::Malformed,
       0},
      {"a lone CR", "GET / HTTP/1.1\r\nX: a\rContent-Length: 51\r\n\r\n", Verdict::Malformed, 0},
      {"a bare LF in a body", post.left(post.size() - 1) + "\n" + get, Verdict::Continue, 2},
  };
  for (const Case& c : cases) {
    // Single bytes put a cut inside each CR LF pair and header name, and the full size gives the
    // stream in one go.
    for (qsizetype piece : {qsizetype{1}, qsizetype{7}, c.stream.size()}) {
      const RequestGuard guard = fed(c.stream, piece, limits);
      EXPECT_EQ(guard.verdict(), c.verdict) << c.name << ", pieces of " << piece;
      EXPECT_EQ(guard.requestsSeen(), c.requests) << c.name << ", pieces of " << piece;
    }
  }
  EXPECT_TRUE(web::refusalResponse(Verdict::HeadTooLarge).startsWith("HTTP/1.1 431 "));
  EXPECT_TRUE(web::refusalResponse(Verdict::BodyTooLarge).startsWith("HTTP/1.1 413 "));
  EXPECT_TRUE(web::refusalResponse(Verdict::Continue).isEmpty());
}

// The name must match as a whole: a letter more before or after it makes another cookie. A missing
// cookie gives an empty value.
TEST(WebAccessTest, TheSessionCookieIsFoundAmongOthers) {
  EXPECT_EQ(web::cookieValue("a=1; stendor_session=abc; b=2", "stendor_session"), "abc");
  EXPECT_EQ(web::cookieValue("stendor_session=abc", "stendor_session"), "abc");
  EXPECT_EQ(web::cookieValue("xstendor_session=abc; stendor_sessionx=d", "stendor_session"), "");
  EXPECT_EQ(web::cookieValue("", "stendor_session"), "");
}
