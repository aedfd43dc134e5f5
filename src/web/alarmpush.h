#pragma once
// The alarms pushed to the browsers over the same WebSockets as the values: at connect and after
// transitions, gathered so that a client gets at most one message per interval however many
// transitions came, each the whole list as GET /api/alarms answers it with "type": "alarms"
// (alarmsjson.h). The sockets belong to the value pushes (livevalues.h); a socket that is gone or
// has closed is forgotten, and one too far behind is aborted (its owner then drops it).

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <vector>

class QWebSocket;

namespace project {
class Session;
}

namespace web {

struct AlarmPushOptions {
  int intervalMs = 100;
  std::int64_t clientBufferLimit = 4 * 1024 * 1024;  // unsent bytes before a client is aborted
};

class AlarmPush : public QObject {
 public:
  AlarmPush(project::Session& session, AlarmPushOptions options);
  ~AlarmPush() override;

  // Sends the list now and after each change; the socket stays its owner's.
  void addClient(QWebSocket* socket);
  int messagesSent() const { return m_sent; }

 private:
  void flush();

  project::Session& m_session;
  AlarmPushOptions m_options;
  int m_listener = 0;
  QTimer m_timer;
  std::vector<QPointer<QWebSocket>> m_clients;
  int m_sent = 0;
};

}  // namespace web
