#pragma once
// What a run records into its history (--history URL): every value a watched component reports,
// through the runtime's value recording, queued on the user-interface thread and written by the
// recorder's own thread. The recorder's journal lines reach the journal once a second and at the
// stop.

#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "history/historyurl.h"
#include "history/recorder.h"

namespace project {
class ComponentRecord;
}

namespace app {

using JournalSink = std::function<void(int level, std::uint32_t code, const QString& text)>;

class HistoryFeed {
 public:
  explicit HistoryFeed(JournalSink journal);
  ~HistoryFeed();
  HistoryFeed(const HistoryFeed&) = delete;
  HistoryFeed& operator=(const HistoryFeed&) = delete;

  // Which reports are recorded (all without one): a replay keeps the live reports of the
  // contacts it feeds out of its recording.
  using Filter = std::function<bool(const project::ComponentRecord& record, int contact)>;

  // Opens the store of `where` (a default path is the project's) and starts recording; false with
  // `error` set when the store cannot be opened. A server's store is opened by the recorder's own
  // thread (a server that is down at the start only makes the values wait); here only its URI is
  // checked.
  bool start(const history::HistoryLocation& where, const QString& projectFile,
             const history::RecorderOptions& options, QString& error, Filter filter = {});
  // Ends the recording: what is queued is written, the recorder's last lines are journalled.
  void stop();

 private:
  void passNotes();

  JournalSink m_journal;
  std::unique_ptr<history::Recorder> m_recorder;
  int m_listener = 0;  // its value listener while it records
  int m_alarmListener = 0;
  QTimer m_notes;
};

// The recorder's settings of the profile: "HistoryRetentionDays" in "Settings" (30; 0 keeps
// everything, a negative number is taken for the default).
history::RecorderOptions recorderOptionsFromProfile();

// Where the editor's runs record: the profile's "HistoryUrl" in "Settings". Empty: nowhere;
// "default" (or "sqlite:" alone): the project's STENDOR_HOME/history/<project>.sqlite.
QString historyUrlFromProfile();

// --history-csv URL [--from] [--to] [--component] [--alarms]: the CSV on stdout (the values, or
// with `alarms` the alarm transitions); 0, or 1 with one line on stderr.
int exportHistoryCsv(const QString& url, const history::HistoryQuery& query, bool alarms = false);

}  // namespace app
