// A dead, silent or garbage-sending server: every call ends within its timeout with a bad code.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "fakeserver.h"
#include "opc/ua/binary.h"
#include "opc/ua/client.h"

namespace opc::ua {
namespace {

using namespace std::chrono;

// The 400 ms timeouts let the cases that must time out finish quickly and stay well below the 2000
// ms the tests allow for a whole connect.
ClientOptions quickOptions() {
  ClientOptions o;
  o.connectTimeoutMs = 400;
  o.requestTimeoutMs = 400;
  return o;
}

// Reads and drops whatever the client sends until it closes or the test ends.
void drain(int fd, const std::atomic<bool>& stop) {
  char buf[4096];
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    // Polling for 20 ms at a time keeps `stop` in view on a quiet connection. A blocking read here
    // would hold up the join in the server's destructor for as long as the peer stayed open and
    // silent.
    if (::poll(&p, 1, 20) <= 0) continue;
    // Zero means the peer has closed and a negative result is an error; either way the script
    // returns and the server closes the socket.
    if (::read(fd, buf, sizeof buf) <= 0) return;
  }
}

QByteArray ackFrame(std::uint32_t receiveBuffer) {
  // The size 0x1C is 28: the 8 header bytes plus five 4-byte numbers written below. The explicit
  // length 8 is needed because the literal contains zero bytes.
  QByteArray f("ACKF\x1C\x00\x00\x00", 8);
  BinaryWriter w(f);
  // The order is protocol version, receive buffer, send buffer, maximum message size and maximum
  // chunk count; zero in the last two means no limit.
  for (std::uint32_t v : {0u, receiveBuffer, receiveBuffer, 0u, 0u}) w.write(v);
  return f;
}

TEST(UaClientFailures, EveryFailingServerEndsWithinTheTimeout) {
  struct Case {
    const char* name;
    FakeServer::Script script;
    StatusCode expected;  // 0: any bad code
  };
  const Case cases[] = {
      {"accepts and never answers", drain, status::BadTimeout},
      {"answers HEL with garbage",
       [](int fd, const std::atomic<bool>& stop) {
         FakeServer::sendBytes(fd, QByteArray(64, '\xA5'));
         drain(fd, stop);
       },
       0},
      {"answers with an ERR",
       [](int fd, const std::atomic<bool>& stop) {
         // The size field starts as zero and is patched at offset 4 once the reason is written: 8
         // + 4 for the code + 4 for the length + 4 for "full" gives 20.
         QByteArray err("ERRF\x00\x00\x00\x00", 8);
         BinaryWriter w(err);
         w.write(status::BadConnectionRejected);
         w.writeString("full");
         w.patchUInt32(4, static_cast<std::uint32_t>(err.size()));
         FakeServer::sendBytes(fd, err);
         drain(fd, stop);
       },
       status::BadConnectionRejected},
      {"acknowledges, then ignores the channel request",
       [](int fd, const std::atomic<bool>& stop) {
         // Buffers of 65536 are acceptable, so the client gets past the acknowledge and the
         // timeout has to come from the wait for the channel.
         FakeServer::sendBytes(fd, ackFrame(65536));
         drain(fd, stop);
       },
       status::BadTimeout},
      {"acknowledges with too small buffers",
       [](int fd, const std::atomic<bool>& stop) {
         // 1024 is below the 8192 bytes the protocol requires of a buffer.
         FakeServer::sendBytes(fd, ackFrame(1024));
         drain(fd, stop);
       },
       0},
      {"announces a 4 GB message",
       [](int fd, const std::atomic<bool>& stop) {
         // Just the header is sent. The client has to refuse the size itself; waiting for the
         // announced bytes would end in BadTimeout instead.
         FakeServer::sendBytes(fd, QByteArray("ACKF\xFF\xFF\xFF\xFF", 8));
         drain(fd, stop);
       },
       status::BadTcpMessageTooLarge},
      {"closes at once", [](int, const std::atomic<bool>&) {}, status::BadConnectionClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the client, so the client is destroyed first and the server's thread is
    // joined last.
    FakeServer server(c.script);
    Client client(quickOptions());
    const auto start = steady_clock::now();
    const StatusCode s = client.connect(server.url());
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start).count();
    EXPECT_TRUE(isBad(s)) << statusName(s);
    if (c.expected) {
      EXPECT_EQ(s, c.expected) << statusName(s);
    }
    // The bound is loose enough for a slow machine, yet still catches a call that ignores its 400
    // ms timeouts.
    EXPECT_LT(took, 2000);
    EXPECT_FALSE(client.isConnected());
  }
}

TEST(UaClientFailures, ListeningButNotAcceptingTimesOut) {
  FakeServer server;  // never accepts
  Client client(quickOptions());
  const auto start = steady_clock::now();
  // The kernel completes the TCP handshake, so the socket connects and the timeout comes from
  // waiting for a protocol answer.
  EXPECT_EQ(client.connect(server.url()), status::BadTimeout);
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 2000);
}

TEST(UaClientFailures, NothingListeningAndNotConnected) {
  std::uint16_t port = 0;
  { port = FakeServer().port(); }  // closed again: nobody listens there now
  Client client(quickOptions());
  EXPECT_TRUE(isBad(client.connect(QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port))));
  EXPECT_EQ(client.connect("opc.tcp://:1"), status::BadTcpEndpointUrlInvalid);
  std::vector<DataValue> values;
  EXPECT_EQ(client.read({ReadValueId{NodeId::numericId(0, 2259)}}, values),
            status::BadNotConnected);
  PublishResponse publish;
  // Starts as true so that the last check proves publish clears it even when it returns early.
  bool received = true;
  EXPECT_EQ(client.publish(10, publish, received), status::BadNotConnected);
  EXPECT_FALSE(received);
}

}  // namespace
}  // namespace opc::ua
