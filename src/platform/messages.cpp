#include "platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>
#include <map>
#include <mutex>

#include "platform/messagetarget.h"

namespace platform {
namespace {

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kPostedTaskEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage : QEvent {
  PostedMessage(HWND h, UINT m, WPARAM w, LPARAM l)
      : QEvent(kPostedMessageEvent), target(h), message(m), wParam(w), lParam(l) {}
  HWND target;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct PostedTask : QEvent {
  explicit PostedTask(std::function<void()> f) : QEvent(kPostedTaskEvent), fn(std::move(f)) {}
  std::function<void()> fn;
};

// Hands an event made on one thread to the user-interface thread. Qt's queue lock already orders
// the two, but inside a library the race checkers cannot see; this counter says it where they can.
std::atomic<unsigned> g_handoffs{0};

void postToDispatcher(QObject* dispatcher, QEvent* event) {
  g_handoffs.fetch_add(1, std::memory_order_release);
  QCoreApplication::postEvent(dispatcher, event);
}

LRESULT deliver(HWND h, UINT m, WPARAM w, LPARAM l) {
  MessageTarget* target = targetFromHandle(h);
  return target ? target->windowProc(m, w, l) : 0;
}

// Lives on the user-interface thread; receives every posted message and owns the timers.
class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    g_handoffs.load(std::memory_order_acquire);
    if (e->type() == kPostedMessageEvent) {
      auto* pm = static_cast<PostedMessage*>(e);
      deliver(pm->target, pm->message, pm->wParam, pm->lParam);
      return true;
    }
    if (e->type() == kPostedTaskEvent) {
      static_cast<PostedTask*>(e)->fn();
      return true;
    }
    return QObject::event(e);
  }

  std::map<std::pair<HWND, UINT>, QTimer*> timers;
};

Dispatcher* dispatcher() {
  static std::once_flag once;
  static Dispatcher* d = nullptr;
  std::call_once(once, [] {
    d = new Dispatcher;
    if (QCoreApplication* app = QCoreApplication::instance()) d->moveToThread(app->thread());
  });
  return d;
}

bool onUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace

bool postMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  if (target == 0) return false;
  postToDispatcher(dispatcher(), new PostedMessage(target, message, wParam, lParam));
  return true;
}

LRESULT sendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  if (onUiThread()) return deliver(target, message, wParam, lParam);
  // The worker waits on a promise the UI thread keeps: the hand-over is visible to the race
  // checkers, which cannot see inside Qt's blocking connection.
  std::promise<LRESULT> answer;
  std::future<LRESULT> result = answer.get_future();
  postTask([&] { answer.set_value(deliver(target, message, wParam, lParam)); });
  return result.get();
}

void postTask(std::function<void()> fn) {
  postToDispatcher(dispatcher(), new PostedTask(std::move(fn)));
}

bool setTimer(HWND target, UINT id, int milliseconds, TimerMode mode) {
  if (!isWindow(target)) return false;
  Dispatcher* d = dispatcher();
  QTimer*& timer = d->timers[{target, id}];
  if (!timer) {
    timer = new QTimer(d);
    QObject::connect(timer, &QTimer::timeout, d, [target, id] {
      if (!isWindow(target)) {
        killAllTimers(target);
        return;
      }
      deliver(target, WM_TIMER, id, 0);
    });
  }
  timer->setSingleShot(mode == TimerMode::SingleShot);
  timer->start(milliseconds);
  return true;
}

bool killTimer(HWND target, UINT id) {
  Dispatcher* d = dispatcher();
  auto it = d->timers.find({target, id});
  if (it == d->timers.end()) return false;
  // Stopped, not deleted: the timer is used again when it is set again, and deleting it later
  // would wake the event loop once more. killAllTimers frees it with its window.
  it->second->stop();
  return true;
}

bool isTimerActive(HWND target, UINT id) {
  Dispatcher* d = dispatcher();
  auto it = d->timers.find({target, id});
  return it != d->timers.end() && it->second->isActive();
}

int timerRemaining(HWND target, UINT id) {
  Dispatcher* d = dispatcher();
  auto it = d->timers.find({target, id});
  return it != d->timers.end() ? it->second->remainingTime() : -1;
}

void killAllTimers(HWND target) {
  Dispatcher* d = dispatcher();
  for (auto it = d->timers.lower_bound({target, 0});
       it != d->timers.end() && it->first.first == target;) {
    it->second->stop();
    it->second->deleteLater();
    it = d->timers.erase(it);
  }
}

}  // namespace platform
