#pragma once
// Feeding a recorded history back into the project that made it (--replay URL): each value goes
// to its component (by GUID) at its contact, as a link delivers. A value of an input reaches the
// component's twins; a value of an output goes along that output's links into their other ends,
// as the component's own send would. The links of every replayed contact are muted meanwhile, so
// recorded and live values never mix, and the live reports of a replayed output are kept out of
// the run's own recording. Values go at the recorded pace (the first at the start), X times
// faster, or as fast as possible; the history is read in chunks on a thread of its own.

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/historyfeed.h"
#include "history/historyurl.h"
#include "history/replayreader.h"
#include "platform/wintypes.h"

namespace project {
class Session;
class ComponentRecord;
}  // namespace project

namespace app {

class HistoryReplay {
 public:
  HistoryReplay(project::Session& session, JournalSink journal);
  ~HistoryReplay();  // the muted links carry values again
  HistoryReplay(const HistoryReplay&) = delete;
  HistoryReplay& operator=(const HistoryReplay&) = delete;

  // Opens the store of `where` for reading, learns which contacts it feeds (the event loop runs
  // meanwhile) and mutes their links; false with `error` set when the store cannot be read.
  // `speed` 0: as fast as possible.
  bool prepare(const history::HistoryLocation& where, const QString& projectFile,
               const history::HistoryQuery& query, double speed, QString& error,
               const history::ReplayReaderOptions& reading = {});
  // The run has started: the values go; `finished` hears of the last one (or of a failed read).
  void start(std::function<void()> finished);
  // Ends the replay where it is and journals its counts (once).
  void stop();

  // For the run's recording: false for a live report at a contact the replay feeds.
  bool keepsReport(const project::ComponentRecord& record, int contact) const;

  std::int64_t delivered() const { return m_delivered; }

 private:
  struct Target {
    bool input = true;
    std::vector<std::pair<int, int>> receivers;  // record and contact that a value reaches
    platform::HWND sender = 0;                   // the window a link delivery comes from
    QString companionText;                       // what the sender passes beside a number
    int reporter = -1;                           // an output's design twin: its watch reports
  };

  void tick();
  void deliver(Target& target, const history::HistoryValue& v);
  void finish();
  void journalCounts();
  static QString keyOf(const QString& guid, int contact);

  project::Session& m_session;
  JournalSink m_journal;
  std::unique_ptr<history::ReplayReader> m_reader;
  QHash<QString, Target> m_targets;  // by GUID and contact
  // GUID and contact not in the project: true when the component is there but not the contact.
  QHash<QString, bool> m_missing;
  QHash<QString, std::int64_t> m_unmatched;  // values by GUID and contact not delivered
  double m_speed = 1;
  std::vector<history::HistoryValue> m_chunk;
  std::size_t m_next = 0;
  bool m_started = false, m_over = false, m_countsJournalled = false;
  const Target* m_current = nullptr;  // being delivered: its reports are the replay's own
  std::int64_t m_firstMs = 0;
  bool m_haveFirst = false;
  QElapsedTimer m_clock;
  QTimer m_timer;
  std::function<void()> m_finished;
  std::int64_t m_delivered = 0;
};

}  // namespace app
