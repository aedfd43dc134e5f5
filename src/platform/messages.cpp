#include "platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <deque>
#include <future>
#include <map>
#include <mutex>

#include "platform/messagetarget.h"
#include "platform/usermessages.h"
#include "platform/waitingkeys.h"

namespace platform {
namespace {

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

// A posted message, or a task when `task` is set.
struct Posted {
  HWND target = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool coalesced = false;
  std::function<void()> task;

  MessageKey key() const { return {target, message, wParam, lParam}; }
};

LRESULT deliver(HWND h, UINT m, WPARAM w, LPARAM l) {
  MessageTarget* target = targetFromHandle(h);
  return target ? target->windowProc(m, w, l) : 0;
}

void postBatchEvent();

// Everything posted, in order. Qt carries one event for a batch: an event per message would cost
// an allocation, Qt's queue lock and a wake-up of the event loop each, and a load or a close
// posts tens of thousands.
class PostedQueue {
 public:
  // False when the message joins an identical one already waiting.
  bool push(Posted item) {
    bool newBatch = false;
    {
      std::lock_guard lock(m_lock);
      if (item.coalesced && !m_waiting.insert(item.key())) return false;
      m_items.push_back(std::move(item));
      newBatch = !m_batchPosted;
      m_batchPosted = true;
    }
    if (newBatch) postBatchEvent();
    return true;
  }

  // Delivers what waited when the batch began; what the handlers post goes with the next batch,
  // as it would after an event loop's pass. A coalesced message leaves the waiting keys before its
  // handler runs, so a post made while the handler runs (the state changed again) is queued anew.
  void deliverBatch() {
    std::size_t count = 0;
    {
      std::lock_guard lock(m_lock);
      m_batchPosted = false;
      count = m_items.size();
    }
    for (; count > 0; --count) {
      Posted item;
      {
        std::lock_guard lock(m_lock);
        // A nested event loop (a message box in a handler) may have delivered the rest.
        if (m_items.empty()) break;
        item = std::move(m_items.front());
        m_items.pop_front();
        if (item.coalesced) m_waiting.erase(item.key());
      }
      if (item.task)
        item.task();
      else
        deliver(item.target, item.message, item.wParam, item.lParam);
    }
  }

  // The batch's event was discarded undelivered (Qt's queue removed): so is all that waited.
  void discard() {
    std::deque<Posted> dropped;
    {
      std::lock_guard lock(m_lock);
      dropped.swap(m_items);
      m_waiting.clear();
      m_batchPosted = false;
    }
  }

 private:
  std::mutex m_lock;
  std::deque<Posted> m_items;
  WaitingKeys m_waiting;       // the coalesced ones in m_items
  bool m_batchPosted = false;  // an undelivered batch event is in Qt's queue
};

PostedQueue& postedQueue() {
  // Never destroyed: Qt may delete a batch event while the program ends.
  static auto* queue = new PostedQueue;
  return *queue;
}

// The batch event is made on the posting thread and handled on the user-interface thread. Qt's
// queue lock orders the two, but inside a library the race checkers cannot see; this counter says
// it where they can.
std::atomic<unsigned> g_handoffs{0};

const QEvent::Type kBatchEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct BatchEvent : QEvent {
  BatchEvent() : QEvent(kBatchEvent) {}
  ~BatchEvent() override {
    if (!delivered) postedQueue().discard();
  }
  bool delivered = false;
};

// Lives on the user-interface thread; receives every posted message and owns the timers.
class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    g_handoffs.load(std::memory_order_acquire);  // before the event made elsewhere is read
    if (e->type() == kBatchEvent) {
      static_cast<BatchEvent*>(e)->delivered = true;
      postedQueue().deliverBatch();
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

void postBatchEvent() {
  auto* event = new BatchEvent;
  g_handoffs.fetch_add(1, std::memory_order_release);
  QCoreApplication::postEvent(dispatcher(), event);
}

bool onUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace

bool postMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handles are never reused: a target gone now is gone at delivery, where it would be dropped.
  if (!isWindow(target)) return false;
  Posted item;
  item.target = target;
  item.message = message;
  item.wParam = wParam;
  item.lParam = lParam;
  item.coalesced = isCoalesced(message, wParam);
  postedQueue().push(std::move(item));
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
  Posted item;
  item.task = std::move(fn);
  postedQueue().push(std::move(item));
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
