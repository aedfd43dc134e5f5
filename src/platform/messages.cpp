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
#include <set>
#include <tuple>

#include "platform/messagetarget.h"
#include "platform/usermessages.h"

namespace platform {
namespace {

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kPostedTaskEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

using MessageKey = std::tuple<HWND, UINT, WPARAM, LPARAM>;

// Messages whose handler reads the state it refreshes at delivery and does the same work however
// often it runs in a row: while an identical one waits in the queue, another adds nothing. A load
// posts these once per component or page (a caption re-read, a grid apply); delivered once each,
// the queue after a load is half as long. Anything whose handler uses its arguments as data, or
// counts, is not listed.
bool isCoalesced(UINT message, WPARAM wParam) {
  switch (message) {
    case kMsgCaptionChanged:
    case kMsgRetitlePage:
    case kMsgRebuildProjectPane:
      return true;
    case kMsgPropertiesCommand:
      return wParam == 0;  // the apply; an alignment command acts each time
    default:
      return false;
  }
}

// The coalesced messages waiting in the queue. A key leaves before its message is delivered, so
// a post made while the handler runs (the state changed again) is queued anew.
class PendingMessages {
 public:
  // False when an identical message is waiting already.
  bool add(const MessageKey& key) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_keys.insert(key).second;
  }
  void remove(const MessageKey& key) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_keys.erase(key);
  }

 private:
  std::mutex m_lock;
  std::set<MessageKey> m_keys;
};

PendingMessages& pendingMessages() {
  static PendingMessages pending;
  return pending;
}

struct PostedMessage : QEvent {
  PostedMessage(HWND h, UINT m, WPARAM w, LPARAM l, bool coalesced)
      : QEvent(kPostedMessageEvent),
        target(h),
        message(m),
        wParam(w),
        lParam(l),
        pending(coalesced) {}
  // A message dropped undelivered (its queue discarded) must not block the next identical one.
  ~PostedMessage() override { leaveQueue(); }
  void leaveQueue() {
    if (!pending) return;
    pending = false;
    pendingMessages().remove({target, message, wParam, lParam});
  }
  HWND target;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool pending;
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
      pm->leaveQueue();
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
  const bool coalesced = isCoalesced(message, wParam);
  if (coalesced && !pendingMessages().add({target, message, wParam, lParam})) return true;
  postToDispatcher(dispatcher(), new PostedMessage(target, message, wParam, lParam, coalesced));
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
