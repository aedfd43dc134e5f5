/*
 * Plays recorded values back into a project's live components. prepare() asks the reader which
 * contacts the history holds, works out a Target for each one found in the project and mutes its
 * links; start() then sets off a single-shot timer. Each tick() takes rows from the reader's
 * chunks, waits until a row is due, and passes it to deliver(), or counts it as unmatched.
 * finish() and stop() both end the replay and journal the counts once. The targets are fixed after
 * prepare(), so m_current can point into their table.
 */
#include "app/historyreplay.h"

#include <QEventLoop>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "automation/busvalues.h"
#include "automation/dispatchcall.h"
#include "automation/mutedlinks.h"
#include "automation/standarddispids.h"
#include "project/common.h"
#include "project/projectloader.h"
#include "project/session.h"
#include "runtime/componentevents.h"

namespace app {

namespace {

constexpr std::uint32_t kReplayInfoCode = 0x200D8;
// One turn of the event loop delivers at most this long, so timers and posted work go on.
constexpr qint64 kReplaySliceMs = 20;

// Positive even types are inputs: 2 and 4 are, while 1, 3, 0 and -2 are not.
bool isInputType(std::int32_t type) {
  return type > 0 && type % 2 == 0;
}

// The live records of a GUID, the design twin first.
std::vector<int> liveRecords(const project::CCommon& common, const platform::Guid& guid) {
  std::vector<int> records;
  for (int r : common.recordsWithGuid(guid))
    if (common.record(r).hasLiveControl() && !common.record(r).isLink) records.push_back(r);
  // False sorts before true, so records outside the operator view come first, and the stable sort
  // keeps table order within each group. prepare() relies on this when it takes front() as the
  // design twin.
  std::stable_sort(records.begin(), records.end(), [&common](int a, int b) {
    return common.record(a).isOperatorView < common.record(b).isOperatorView;
  });
  return records;
}

}  // namespace

HistoryReplay::HistoryReplay(project::Session& session, JournalSink journal)
    : m_session(session), m_journal(std::move(journal)) {
  // The timer fires once per start, so each tick() that wants another must arm it again, with the
  // delay that suits.
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

HistoryReplay::~HistoryReplay() {
  stop();
  // Links stay muted after the last value and after stop(); only here do they carry values again.
  // This also covers a replay that was prepared but never started.
  automation::unmuteAllLinks();
}

// Recorded GUID text and Guid::toString() must agree to the letter, since both build keys for the
// same tables. journalCounts() cuts the key at "#" to get the GUID back.
QString HistoryReplay::keyOf(const QString& guid, int contact) {
  return guid + u'#' + QString::number(contact);
}

bool HistoryReplay::prepare(const history::HistoryLocation& where, const QString& projectFile,
                            const history::HistoryQuery& query, double speed, QString& error,
                            const history::ReplayReaderOptions& reading) {
  m_speed = speed;
  std::unique_ptr<history::HistoryStore> store = history::makeHistoryStore(where, projectFile);
  if (!store) {
    error = QStringLiteral("no history store");
    return false;
  }
  m_reader = std::make_unique<history::ReplayReader>(std::move(store), query, reading);
  std::vector<std::pair<QString, int>> contacts;
  // The store is opened and asked on the reader's thread; the event loop goes on meanwhile.
  for (;;) {
    const history::ReplayReader::State state = m_reader->contacts(contacts, error);
    if (state == history::ReplayReader::State::Failed) return false;
    if (state == history::ReplayReader::State::Ready) break;
    QEventLoop wait;
    QTimer::singleShot(5, &wait, &QEventLoop::quit);
    wait.exec();
  }

  project::CCommon& common = m_session.common();
  // The links at each end (GUID and contact), once over the table.
  QHash<QString, std::vector<int>> linksAt;
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (!r.isFinishedLink()) continue;
    // Each link is filed under both of its ends, so it is found from whichever end the history
    // holds.
    linksAt[keyOf(r.link.firstHostGuid.toString(), r.link.firstContNum)].push_back(i);
    linksAt[keyOf(r.link.secondHostGuid.toString(), r.link.secondContNum)].push_back(i);
  }
  QHash<QString, bool> replayed;
  // This set must be complete before the loop below, which asks about the far ends of links, and
  // those may come later in the list.
  for (const auto& [guid, contact] : contacts) replayed.insert(keyOf(guid, contact), true);

  for (const auto& [guidText, contact] : contacts) {
    const QString key = keyOf(guidText, contact);
    const std::optional<platform::Guid> guid = platform::Guid::parse(guidText);
    const std::vector<int> records = guid ? liveRecords(common, *guid) : std::vector<int>{};
    // The range check must stand before the array access. A GUID that does not parse gives no
    // records and so counts as a missing component; a known component without this contact is
    // stored as true.
    if (records.empty() || contact < 1 || contact > project::kMaxContacts ||
        !common.record(records.front()).contacts[contact - 1].present) {
      m_missing.insert(key, !records.empty());
      continue;
    }
    const project::ComponentRecord& own = common.record(records.front());
    Target target;
    target.input = isInputType(own.contacts[contact - 1].type);
    for (int link : linksAt.value(key)) {
      const project::LinkData& l = common.record(link).link;
      // Finds which end of the link is this contact; the other end is then the peer to mute and,
      // for an output, to feed.
      const bool first = l.firstHostGuid == *guid && l.firstContNum == contact;
      const platform::Guid& otherGuid = first ? l.secondHostGuid : l.firstHostGuid;
      const int otherContact = first ? l.secondContNum : l.firstContNum;
      const std::vector<int> others = liveRecords(common, otherGuid);
      // Muted both ways on every pair of twins, as the link was announced.
      for (int a : records)
        for (int b : others) {
          const platform::HWND wa = common.record(a).controlWindow();
          const platform::HWND wb = common.record(b).controlWindow();
          automation::muteLink(wa, contact, wb, otherContact);
          automation::muteLink(wb, otherContact, wa, contact);
        }
      // The muting above needs live records at both ends, and so does the routing below: a peer
      // without a live control can neither send nor receive.
      if (others.empty()) continue;
      if (target.input) {
        // An input can have several links, but a delivery names one sender: the first link with a
        // live far end wins. Without such a link the sender stays 0 and the text empty.
        if (!target.sender) {
          target.sender = common.record(others.front()).controlWindow();
          target.companionText = automation::getTextProperty(
              common.record(others.front()).dispatch(), automation::dispid::sHelpString);
        }
      } else if (!replayed.contains(keyOf(otherGuid.toString(), otherContact))) {
        // An input the replay feeds itself takes its own recorded values, not these as well.
        for (int b : others) target.receivers.emplace_back(b, otherContact);
      }
    }
    if (target.input) {
      // An input's value goes into the component's own records, all twins included; an output's
      // receivers were gathered from its links above.
      for (int r : records) target.receivers.emplace_back(r, contact);
    } else {
      target.sender = own.controlWindow();
      target.companionText =
          automation::getTextProperty(own.dispatch(), automation::dispid::sHelpString);
      if (own.isDebug) target.reporter = records.front();
    }
    m_targets.insert(key, std::move(target));
  }
  return true;
}

// Decides by address whether a report belongs to the delivery in progress. While A#1 is delivered,
// a report from A#1 is kept and one from another replayed contact B#2 is dropped; contacts the
// replay does not feed always pass.
bool HistoryReplay::keepsReport(const project::ComponentRecord& record, int contact) const {
  if (m_targets.isEmpty()) return true;
  const auto t = m_targets.constFind(keyOf(record.guid().toString(), contact));
  return t == m_targets.constEnd() || &*t == m_current;
}

void HistoryReplay::start(std::function<void()> finished) {
  // Nothing happens without a reader from prepare(), nor on a second call.
  if (!m_reader || m_started) return;
  m_finished = std::move(finished);
  m_started = true;
  // Due times count from this moment. The first tick comes from the event loop, so `finished` is
  // never called from inside start().
  m_clock.start();
  m_timer.start(0);
}

// Calls RefreshData on each receiver with the sender's window, the contact, a text, a 32-bit
// number and the number's type. The value counts as delivered even when no receiver is live any
// more.
void HistoryReplay::deliver(Target& target, const history::HistoryValue& v) {
  // Each row was one value of the contact (the twins' reports of it are recorded once), so each
  // is one delivery: into both twins of an input, or along an output's links.
  ++m_delivered;
  using namespace automation;
  QString text = target.companionText;
  std::int32_t value = 0, type = BUS_REAL;
  Variant reported;
  DISPID event = 161;
  switch (v.kind) {
    case history::ValueKind::Float:
      // The number travels as the float's bits in a 32-bit integer, with BUS_REAL telling how to
      // read them: 1.5 goes as 0x3FC00000.
      value = bitsFromFloat(static_cast<float>(v.number));
      reported = Variant::r4(static_cast<float>(v.number));
      break;
    case history::ValueKind::Int:
      // Stored integers are 64 bits wide and the call takes 32, so they are clamped instead of
      // wrapped: 3000000000 arrives as 2147483647.
      value = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(v.integer, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()));
      type = BUS_INT, event = 162, reported = Variant::i4(value);
      break;
    case history::ValueKind::Text:
      // A text value takes the place of the companion text, and the number stays 0.
      text = v.text, type = BUS_TEXT, event = 163, reported = Variant::text(v.text);
      break;
  }
  project::CCommon& common = m_session.common();
  // Reports raised during the calls below are the replay's own; keepsReport() lets them through
  // for as long as this is set.
  m_current = &target;
  for (const auto& [record, contact] : target.receivers) {
    // The indices date from prepare(), so each one is checked again; a record that has lost its
    // control since then is skipped.
    if (!common.isValidIndex(record) || !common.record(record).hasLiveControl()) continue;
    invokeMethod(common.record(record).dispatch(), dispid::RefreshData,
                 {Variant::ui4(static_cast<std::uint32_t>(target.sender)),
                  Variant::ui4(static_cast<std::uint32_t>(contact)), Variant::text(text),
                  Variant::i4(value), Variant::i4(type)});
  }
  // An output's watch reports what left it, as it reports its own sends.
  if (target.reporter >= 0 && common.isValidIndex(target.reporter)) {
    project::ComponentRecord& r = common.record(target.reporter);
    if (r.hasLiveControl() && r.hostView) {
      Variant args[] = {Variant::i4(0), Variant::i4(v.contact), reported};
      runtime::dispatchComponentEvent(*r.hostView, target.reporter, event, args);
    }
  }
  m_current = nullptr;
}

void HistoryReplay::tick() {
  if (m_over) return;
  const qint64 sliceStart = m_clock.elapsed();
  for (;;) {
    // The chunk is used up: fetch the next one without blocking. If the reader has none yet, try
    // again in 2 ms; a failed read is journalled and ends the replay just as the end of the
    // history does.
    if (m_next >= m_chunk.size()) {
      m_chunk.clear();
      m_next = 0;
      QString error;
      switch (m_reader->take(m_chunk, error)) {
        case history::ReplayReader::Take::Chunk:
          break;
        case history::ReplayReader::Take::NotYet:
          m_timer.start(2);
          return;
        case history::ReplayReader::Take::Failed:
          m_journal(2, project::kJournalErrorCode, QStringLiteral("replay: ") + error);
          finish();
          return;
        case history::ReplayReader::Take::End:
          finish();
          return;
      }
      // Back to the size check, so an empty chunk leads to another take and not to a read past its
      // end.
      continue;
    }
    const history::HistoryValue& v = m_chunk[m_next];
    if (!m_haveFirst) m_firstMs = v.timeMs, m_haveFirst = true;
    if (m_speed > 0) {
      // At speed 10, a row recorded 5000 ms after the first is due 500 ms after start(). Speed 0
      // skips the wait.
      const auto due = static_cast<qint64>(static_cast<double>(v.timeMs - m_firstMs) / m_speed);
      const qint64 now = m_clock.elapsed();
      if (due > now) {
        // The row stays at m_next and is looked at again on the next tick. A gap of days is slept
        // through in steps of a second at most, which also keeps the delay within an int.
        m_timer.start(static_cast<int>(std::min<qint64>(due - now, 1000)));
        return;
      }
    }
    const QString key = keyOf(v.guid, v.contact);
    if (const auto t = m_targets.find(key); t != m_targets.end())
      deliver(*t, v);
    else
      ++m_unmatched[key];
    ++m_next;
    // Checked after the row, so every slice gets at least one row done even when a single delivery
    // takes longer than the slice.
    if (m_clock.elapsed() - sliceStart >= kReplaySliceMs) {
      m_timer.start(0);
      return;
    }
  }
}

void HistoryReplay::finish() {
  if (m_over) return;
  // Set before the callback, so a stop() made from there journals nothing twice. The callback
  // comes last, when the reader is gone and the counts are written.
  m_over = true;
  m_timer.stop();
  m_reader.reset();
  journalCounts();
  if (m_finished) m_finished();
}

// Unlike finish(), this does not call `finished`. It may follow finish(), since m_countsJournalled
// keeps the counts from being written again.
void HistoryReplay::stop() {
  if (!m_started) return;
  m_over = true;
  m_timer.stop();
  m_reader.reset();
  journalCounts();
}

void HistoryReplay::journalCounts() {
  if (m_countsJournalled) return;
  m_countsJournalled = true;
  std::int64_t componentValues = 0, contactValues = 0;
  QHash<QString, bool> components;
  int contacts = 0;
  for (auto i = m_unmatched.constBegin(); i != m_unmatched.constEnd(); ++i) {
    // A key absent from m_missing reads as false and falls to the components. With 10 and 5 values
    // at two contacts of one unknown component and 3 at an absent contact of a known one, the line
    // ends "15 values of 1 components, 3 values of 1 contacts".
    if (m_missing.value(i.key())) {
      contactValues += i.value(), ++contacts;
    } else {
      componentValues += i.value();
      components.insert(i.key().section(u'#', 0, 0), true);
    }
  }
  QString text = QStringLiteral("replay: %1 values delivered").arg(m_delivered);
  QStringList missing;
  if (componentValues > 0)
    missing
        << QStringLiteral("%1 values of %2 components").arg(componentValues).arg(components.size());
  if (contactValues > 0)
    missing << QStringLiteral("%1 values of %2 contacts").arg(contactValues).arg(contacts);
  if (!missing.isEmpty()) text += QStringLiteral("; not in the project: ") + missing.join(u", ");
  const bool lost = componentValues > 0 || contactValues > 0;
  // Any value without a place in the project turns the summary into an error entry.
  m_journal(lost ? 2 : 4, lost ? project::kJournalErrorCode : kReplayInfoCode, text);
}

}  // namespace app
