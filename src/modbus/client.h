#pragma once
// The Modbus client of one process: one connection (and thread) per device — host, port and
// unit — shared by every component that names it. Called on the user-interface thread; values
// come back through the outbox and `deliver`, also on that thread, never inside a call here.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "connection.h"
#include "outbox.h"
#include "point.h"

namespace modbus {

// What a component hears: its values (for a writer, the outcome of each write, value 0) and the
// journal lines of its connection (given to the first subscriber still there).
struct Sink {
  std::function<void(double value, int quality)> value;
  std::function<void(int level, const QString& text)> journal;
};

struct ClientOptions {
  ConnectionOptions connection;
  // Runs a function on the user-interface thread; empty: the caller calls `deliver` itself.
  std::function<void(std::function<void()>)> post;
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();  // stops every connection and waits for its thread (within its timeouts)
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The module's client; it delivers through the platform's task queue.
  static Client& instance();

  // A reader of `point` every `periodMs` (at least 10). -1 when the endpoint names no host or
  // no thread can be had for its connection (the sink's journal hears why).
  int addReader(const Endpoint& endpoint, const Point& point, int periodMs, Sink sink);
  // A writer; its writes go in order, a waiting one replaced by a newer value, and one the
  // device did not answer is written again when it does.
  int addWriter(const Endpoint& endpoint, Sink sink);
  // Queues a write; a value the point's type cannot hold is refused (kOutOfRange) unwritten.
  void write(int subscriber, const Point& point, double value, bool multiple);
  // After this the subscriber hears nothing more; a connection left without subscribers ends.
  void remove(int subscriber);

  // Hands what arrived to the sinks (the user-interface thread).
  void deliver();
  Outbox& outbox() { return m_outbox; }
  std::size_t connectionCount() const;

 private:
  struct Subscriber {
    int connection = -1;
    bool live = false;
    Sink sink;
  };
  struct ConnectionRecord {
    std::unique_ptr<Connection> connection;
    int users = 0;
  };
  int subscribe(const Endpoint& endpoint, Sink sink);
  void reapFinished();

  ClientOptions m_options;
  Outbox m_outbox;
  // Named by index; an index is not reused while a connection that knew it may still post.
  std::vector<Subscriber> m_subscribers;
  std::vector<ConnectionRecord> m_connections;         // named by index; an ended one is null
  std::vector<std::unique_ptr<Connection>> m_closing;  // asked to end, not yet joined
  bool m_delivering = false;
};

}  // namespace modbus
