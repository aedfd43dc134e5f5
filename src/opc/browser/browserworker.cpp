/*
 * Runs queued jobs one at a time on a single thread and sends their answers to the receiver's
 * event loop.
 */
#include "opc/browser/browserworker.h"

#include "opc/ua/socket.h"

namespace opc::browser {

// The thread starts here and uses the other members at once, so thread_ has to stay the last one
// declared.
BrowserWorker::BrowserWorker() : thread_([this] { run(); }) {}

BrowserWorker::~BrowserWorker() {
  {
    // Setting the flag under the lock keeps the worker from missing the wake-up between its test
    // and its wait.
    std::lock_guard guard(mutex_);
    quit_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void BrowserWorker::post(Job job) {
  {
    std::lock_guard guard(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void BrowserWorker::run() {
  ua::setThreadCancelFlag(&quit_);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
      if (quit_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Answer answer = job(clients_);
    if (answer && !quit_)
      QMetaObject::invokeMethod(&receiver_, std::move(answer), Qt::QueuedConnection);
  }
  // The sessions end here, bounded: the cancel flag is set, so nothing waits long.
  clients_.clear();
  ua::setThreadCancelFlag(nullptr);
}

}  // namespace opc::browser
