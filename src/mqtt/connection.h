#pragma once
// One client connection to an MQTT broker (libmosquitto). The network runs on a thread of the
// connection's own: connecting, reconnecting with a growing pause after a failure, reading and
// writing. The user-interface thread only hands over what to publish and gets the messages and
// the changes of state as queued calls, so no network wait ever blocks it.
//
// What is published while the broker is away is bounded: QoS 0 messages are dropped, QoS 1
// messages wait in a queue of `queueLimit` (the oldest goes first when it is full), and as many
// again may be on their way to the broker unacknowledged.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace mqtt {

struct ConnectionSettings {
  QString url;       // "mqtt://host:port" or "mqtts://host:port", as effectiveBrokerUrl gives it
  QString clientId;  // empty: the library makes a random one
  QString user, password;
  QString caFile;  // TLS: the certificate authorities to trust (mqtts:// uses the system's without)
  int keepAliveS = 30;
  int queueLimit = 1000;
  int minBackoffMs = 200;
  int maxBackoffMs = 5000;
  // Published by the broker when this client vanishes without saying goodbye.
  QString willTopic;
  QByteArray willPayload;
  bool willRetain = false;

  bool operator==(const ConnectionSettings&) const = default;
};

struct StateChange {
  bool up = false;
  // Set for one listener only (the oldest), on the first failure of an outage: whoever journals
  // does it once per outage, however often the retries fail.
  bool outageBegins = false;
  QString reason;
};

struct ConnectionStats {
  qint64 published = 0;  // handed to the broker's connection
  qint64 dropped = 0;    // QoS 0 while away, or pushed out of the full QoS 1 queue
  qint64 received = 0;
  qint64 receivedDropped = 0;  // arrived faster than the user-interface thread took them
  int held = 0;                // QoS 1 messages waiting for the broker
  int unacknowledged = 0;      // QoS 1 messages sent and not yet acknowledged
};

class Connection : public QObject {
 public:
  using MessageHandler = std::function<void(const QString& topic, const QByteArray& payload)>;
  using StateHandler = std::function<void(const StateChange&)>;
  enum class Publish { Sent, Held, Dropped };

  explicit Connection(ConnectionSettings settings);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Starts the network thread. False, with error(), only for settings that can never work (the
  // address, the TLS file); a broker that cannot be reached is retried, never a failure here.
  bool start();
  const QString& error() const { return m_error; }
  const ConnectionSettings& settings() const { return m_settings; }

  // User-interface thread. The handler gets every message whose topic `filter` matches.
  int subscribe(const QString& filter, int qos, MessageHandler handler);
  void unsubscribe(int id);
  int addStateListener(StateHandler handler);
  void removeStateListener(int id);

  // Any thread.
  Publish publish(const QString& topic, const QByteArray& payload, int qos, bool retain);
  bool isConnected() const { return m_connected.load(); }
  ConnectionStats stats() const;

 private:
  struct Held {
    QByteArray topic, payload;
    bool retain = false;
  };
  struct Arrival {
    QByteArray topic, payload;
  };
  struct Subscriber {
    QString filter;
    int qos = 0;
    MessageHandler handler;
  };

  static void onConnect(mosquitto*, void* self, int rc);
  static void onPublish(mosquitto*, void* self, int mid);
  static void onMessage(mosquitto*, void* self, const mosquitto_message* message);

  void run();
  void waitFor(int ms);
  // Loop thread: tells the user-interface thread when the state has changed.
  void report(bool up, const QString& reason);
  void deliverState(const StateChange& change);
  void drainArrivals();
  // With m_queueMutex held.
  bool sendQos1(const Held& h);
  void flushHeld();

  ConnectionSettings m_settings;
  QString m_error;
  QByteArray m_host;
  int m_port = 0;
  mosquitto* m_client = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_connected{false};
  std::atomic<qint64> m_upSinceMs{0};
  std::mutex m_waitMutex;
  std::condition_variable m_wake;
  int m_reported = -1;  // loop thread: -1 nothing said yet, 0 down, 1 up

  mutable std::mutex m_queueMutex;
  std::deque<Held> m_held;
  int m_unacknowledged = 0;
  std::atomic<qint64> m_published{0}, m_dropped{0}, m_received{0}, m_receivedDropped{0};

  std::mutex m_arrivalMutex;
  std::vector<Arrival> m_arrivals;

  std::mutex m_filterMutex;
  std::map<QByteArray, int> m_brokerFilters;  // filter → how many subscribers use it

  // User-interface thread.
  std::map<int, Subscriber> m_subscribers;
  std::map<int, StateHandler> m_listeners;
  int m_nextId = 1;
  bool m_inOutage = false;
};

}  // namespace mqtt
