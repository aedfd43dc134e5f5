// The tag browser's network thread: every request to a server runs here, so the window never
// waits on the network. It owns the browser's OPC UA clients (one per connection, used by this
// thread only); answers come back to the user-interface thread in order.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "opc/ua/client.h"

namespace opc::browser {

// The browser's connections by number.
using Clients = std::map<int, std::unique_ptr<ua::Client>>;

class BrowserWorker {
 public:
  using Answer = std::function<void()>;
  using Job = std::function<Answer(Clients&)>;

  BrowserWorker();
  // Cuts the running request short (within one socket wait slice) and drops those queued.
  ~BrowserWorker();
  BrowserWorker(const BrowserWorker&) = delete;
  BrowserWorker& operator=(const BrowserWorker&) = delete;

  // Runs the job on the worker; the answer it returns (may be null) runs on the thread that made
  // the worker. An answer must check that what it touches still exists.
  void post(Job job);

 private:
  void run();

  QObject receiver_;  // lives on the user-interface thread: the answers are its queued calls
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::atomic<bool> quit_{false};
  Clients clients_;
  std::thread thread_;
};

}  // namespace opc::browser
