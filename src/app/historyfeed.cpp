/*
 * Records a run's values and alarm transitions into a history store, and exports such a store as
 * CSV. start() builds the store, hands it to a recorder and registers two runtime listeners that
 * turn each report into a row for that recorder. A timer carries the recorder's notes to the
 * journal sink. stop() takes this apart in an order that matters, since the listeners hold a bare
 * pointer to the recorder. The CSV export stands apart from this and opens its own store for
 * reading.
 */
#include "app/historyfeed.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

#include "history/csvexport.h"
#include "platform/profile.h"
#include "platform/recordinghistory.h"
#include "project/common.h"
#include "project/componentrecord.h"
#include "project/projectloader.h"
#include "project/session.h"
#include "runtime/alarmlisteners.h"
#include "runtime/valuerecording.h"

namespace app {

namespace {

constexpr std::uint32_t kJournalInfoCode = 0x200D8;

// Contacts count from 1 and the array from 0, so `contact` must be a valid contact number. The
// time is taken here, at the report, so a wait in the recorder's queue does not shift it.
history::HistoryValue historyValue(const project::ComponentRecord& r, int contact,
                                   automation::DISPID kind, const automation::Variant& value) {
  history::HistoryValue v;
  v.timeMs = QDateTime::currentMSecsSinceEpoch();
  v.caption = r.caption;
  v.guid = r.guid().toString();
  v.contact = contact;
  v.contactName = r.contacts[contact - 1].name;
  // 161 is stored as a float, 162 as an integer and the rest as text; HistoryReplay::deliver()
  // maps the stored kinds back to 161, 162 and 163.
  switch (kind) {
    case 161:
      v.kind = history::ValueKind::Float, v.number = value.toDouble();
      break;
    case 162:
      v.kind = history::ValueKind::Int, v.integer = value.toInt();
      break;
    default:
      v.kind = history::ValueKind::Text, v.text = value.toText();
      break;
  }
  return v;
}

// The URL that names `where` again, for readers of the same store.
QString urlOf(const history::HistoryLocation& where) {
  if (where.kind == history::HistoryLocation::Kind::Sqlite)
    return QStringLiteral("sqlite:") + where.path;
  QString url = where.connection;
  for (const auto& [key, value] : {std::pair{QStringLiteral("site"), where.site},
                                   std::pair{QStringLiteral("station"), where.station}}) {
    // Empty parts are left out, and the separator depends on what is there already: a connection
    // without "?", site "A B" and station "S1" ends in "?site=A%20B&station=S1".
    if (value.isEmpty()) continue;
    url += (url.contains(u'?') ? u'&' : u'?') + key + u'=' +
           QString::fromLatin1(QUrl::toPercentEncoding(value));
  }
  return url;
}

history::AlarmEventRow alarmRow(project::Session& session, const alarms::AlarmRecord& a,
                                const alarms::Transition& t) {
  history::AlarmEventRow row;
  row.timeMs = t.timeMs;
  const project::CCommon& common = session.common();
  // An alarm whose source record is no longer a valid index still gets its row, with an empty
  // GUID.
  if (common.isValidIndex(a.sourceRecord))
    row.guid = common.record(a.sourceRecord).guid().toString();
  row.caption = a.caption;
  row.contact = a.contact;
  row.level = QString::fromLatin1(alarms::levelName(a.level));
  row.from = QString::fromLatin1(alarms::stateName(t.from));
  row.to = QString::fromLatin1(alarms::stateName(t.to));
  row.priority = a.priority;
  row.message = a.message;
  row.value = t.value;
  row.user = t.user;
  return row;
}

}  // namespace

// The sink is also called from the destructor, through stop(), so whatever it captures must
// outlive this object. The timer is only set up here; start() sets it going.
HistoryFeed::HistoryFeed(JournalSink journal) : m_journal(std::move(journal)) {
  m_notes.setInterval(1000);
  QObject::connect(&m_notes, &QTimer::timeout, [this] { passNotes(); });
}

HistoryFeed::~HistoryFeed() {
  stop();
}

bool HistoryFeed::start(const history::HistoryLocation& where, const QString& projectFile,
                        const history::RecorderOptions& options, QString& error, Filter filter) {
  // A second start ends the recording in progress first, so there is never more than one pair of
  // listeners. A start that then fails leaves nothing recording.
  stop();
  std::unique_ptr<history::HistoryStore> store = history::makeHistoryStore(where, projectFile);
  if (!store) {
    error = QStringLiteral("no history store");
    return false;
  }
  history::RecorderOptions recorderOptions = options;
  if (where.kind == history::HistoryLocation::Kind::Postgres) {
    if (!history::checkPostgresConnection(where.connection, error)) return false;
    recorderOptions.openOnWriter = true;
  } else if (!store->open(error)) {
    return false;
  }
  m_recorder = std::make_unique<history::Recorder>(std::move(store), recorderOptions);
  history::Recorder* recorder = m_recorder.get();
  // The listener keeps the recorder's address without owning it, which holds because stop()
  // removes the listener before the recorder is destroyed. The filter is asked last, just for
  // reports that would otherwise be recorded.
  m_listener =
      runtime::addValueListener([recorder, filter = std::move(filter)](
                                    const project::ComponentRecord& r, int contact,
                                    automation::DISPID kind, const automation::Variant& value) {
        // A watched component's every value; of the others, those at contacts set to record
        // (the contact monitor has them report for that, and for their alarm limits).
        if (!r.isDebug && !r.contactSettings.records(contact)) return;
        if (!filter || filter(r, contact)) recorder->record(historyValue(r, contact, kind, value));
      });
  m_alarmListener = runtime::addAlarmListener(
      [recorder](project::Session& session, const alarms::AlarmRecord& a,
                 const alarms::Transition& t) { recorder->recordAlarm(alarmRow(session, a, t)); });
  m_notes.start();
  // Components that show recorded values read from the same store.
  platform::setRecordingHistory({urlOf(where), projectFile});
  return true;
}

void HistoryFeed::passNotes() {
  if (!m_recorder) return;
  for (const history::RecorderNote& note : m_recorder->takeJournalLines())
    m_journal(note.error ? 2 : 4, note.error ? project::kJournalErrorCode : kJournalInfoCode,
              note.text);
}

void HistoryFeed::stop() {
  if (!m_recorder) return;
  platform::setRecordingHistory({});
  // Both listeners go before the recorder stops, so no new row can reach it while it finishes or
  // after it is gone.
  runtime::removeValueListener(m_listener);
  runtime::removeAlarmListener(m_alarmListener);
  m_notes.stop();
  m_recorder->stop();
  // The notes are fetched once more after the recorder has stopped, because the timer is off by
  // now; the reset must come after this, as passNotes() does nothing without a recorder.
  passNotes();
  m_recorder.reset();
}

history::RecorderOptions recorderOptionsFromProfile() {
  history::RecorderOptions options;
  // The struct's own default serves as the fallback for a missing key, so it is defined in one
  // place; with -5 in the profile it stays in force too.
  const int days =
      platform::profile::getInt(QString::fromLatin1(platform::profile::kSettingsSection),
                                QStringLiteral("HistoryRetentionDays"), options.retentionDays);
  if (days >= 0) options.retentionDays = days;
  return options;
}

QString historyUrlFromProfile() {
  const QString url =
      platform::profile::getString(QString::fromLatin1(platform::profile::kSettingsSection),
                                   QStringLiteral("HistoryUrl"))
          .trimmed();
  // The value is trimmed and compared without regard to case, so " Default " also selects the
  // project's own database.
  if (url.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("sqlite:");
  return url;
}

int exportHistoryCsv(const QString& url, const history::HistoryQuery& query, bool alarms) {
  history::HistoryLocation where;
  QString error;
  using Kind = history::HistoryLocation::Kind;
  // `error` steers the whole function: each later stage runs only while it is empty. The empty
  // first branch leaves the parser's message alone and keeps the checks below from reading a
  // location that was not parsed.
  if (!history::parseHistoryUrl(url, where, error)) {
  } else if (where.kind == Kind::Sqlite && where.path.isEmpty()) {
    error = QStringLiteral("--history-csv needs the database's path: sqlite:PATH");
  } else if (where.kind == Kind::Sqlite && !QFileInfo(where.path).isFile()) {
    error = where.path + QStringLiteral(": no such database");
  } else if (where.kind == Kind::Postgres && where.site.isEmpty()) {
    error = QStringLiteral("--history-csv needs the site: postgresql://…/db?site=NAME");
  }
  std::unique_ptr<history::HistoryStore> store;
  if (error.isEmpty()) {
    // There is no project here to derive a default path from, which is why an SQLite URL without a
    // path was refused above.
    store = history::makeHistoryStore(where, {});
    if (store) store->openForReading(error);
  }
  auto print = [](const QByteArray& chunk) {
    std::fwrite(chunk.constData(), 1, static_cast<std::size_t>(chunk.size()), stdout);
  };
  if (error.isEmpty()) {
    if (alarms)
      history::exportAlarmsCsv(*store, query, print, error);
    else
      history::exportCsv(*store, query, print, error);
  }
  // Output may still sit in stdout's buffer, so a failed flush, on a full disk for example, also
  // gives exit code 1.
  if (error.isEmpty()) return std::fflush(stdout) == 0 ? 0 : 1;
  std::fprintf(stderr, "stendor: %s\n", error.toUtf8().constData());
  return 1;
}

}  // namespace app
