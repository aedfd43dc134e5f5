#pragma once
// The values of a running project, pushed to the browsers over their WebSockets. While it exists
// the components of every face on a page report their values (runtime/reportingwanted: as a
// watch has them report, without watching them, so the history and the station's publishing
// still take only what they are set for). Every value reported (the runtime's value listeners)
// is kept per face and contact until the next push: each client gets at most one message per
// interval however many values came, holding the newest value of each.
// A client whose unsent data grows beyond the bound (it reads too slowly) is dropped, so nothing
// is buffered without bound for it.
//
// Messages (UTF-8 JSON text frames):
//   {"type":"snapshot","values":[{"id":12,"contact":1,"v":21.5,"t":1798898709123}, …]}  at connect
//   {"type":"values","values":[…]}                                                      afterwards
// "id" is the face's record (as /api/pages names it), "v" a number, a text or null, or for a trace
// (a scope's input, a spectrum's output) a list of at most 512 numbers (tracepoints.h); "t" the UTC
// time in ms at which the value was reported.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "automation/variant.h"

class QWebSocket;

namespace project {
class Session;
}

namespace web {

struct PushOptions {
  int intervalMs = 50;
  std::int64_t clientBufferLimit = 4 * 1024 * 1024;  // unsent bytes before a client is dropped
  int maxClients = 64;
};

class LiveValues : public QObject {
 public:
  LiveValues(project::Session& session, PushOptions options);
  ~LiveValues() override;

  // Takes the socket over: it gets the snapshot now and the changes from then on. Beyond
  // maxClients the socket is closed.
  void addClient(std::unique_ptr<QWebSocket> socket);
  int clientCount() const { return static_cast<int>(m_clients.size()); }
  int droppedClients() const { return m_dropped; }
  int messagesSent() const { return m_sent; }

  // A value of the face `operatorRecord` (what the listener hands on; tests call it directly).
  void noteValue(int operatorRecord, int contact, const automation::Variant& value,
                 std::int64_t utcMs);
  void noteTrace(int operatorRecord, int contact, std::span<const float> values,
                 std::int64_t utcMs);

 private:
  struct Pending {
    automation::Variant value;
    std::vector<float> trace;  // instead of the value
    bool isTrace = false;
    std::int64_t utcMs = 0;
  };
  void flush();
  // Sends unless the client is too far behind; false when it was dropped.
  bool send(QWebSocket* client, const QByteArray& message);
  void drop(QWebSocket* client, bool slow);

  project::Session& m_session;
  PushOptions m_options;
  int m_listener = 0, m_arrayListener = 0;
  std::map<std::pair<int, int>, Pending> m_pending;  // (face, contact)
  QTimer m_timer;
  std::vector<QWebSocket*> m_clients;  // children of this object
  int m_dropped = 0;
  int m_sent = 0;
};

}  // namespace web
