/*
 * Drives the path, journal, data server and unit client controls through numbered dispatch calls
 * and checks their answers, the events they fire and the files they leave in the configuration
 * folder. Each control lives in a site that the fixture keeps until the test ends, unless the test
 * destroys it earlier to see what closing writes. The folder and the profile are shared by the
 * tests, so leftovers that would change a result are removed first. The data server learns of file
 * changes while the Qt event loop runs, so tests that wait for one must keep processing events.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "automation/controlsite.h"
#include "automation/dispatchcall.h"
#include "platform/profile.h"
#include "platform/stendorhome.h"
#include "platform/widgets/window.h"
#include "support/testmodules.h"

using namespace automation;

namespace {

// Keeps the event ids in the order they fired, so a test can check the first one or count repeats;
// the control id and arguments are ignored.
struct Events : IEventSink {
  std::vector<DISPID> fired;
  void onControlEvent(int, DISPID dispid, std::span<Variant>) override { fired.push_back(dispid); }
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  // The returned pointer belongs to the control in the new site and must not be used once that
  // site is destroyed. The newest site is sites.back(), which is how the journal tests close
  // theirs.
  IDispatch* create(const char* clsid, int childId, IEventSink* sink = nullptr) {
    ControlCreateParams p;
    p.parent = parent.handle();
    p.controlId = childId;
    p.visible = false;
    p.sink = sink;
    auto& site = sites.emplace_back(std::make_unique<ControlSite>());
    // An ASSERT cannot be used in a function that returns a value, so a failed creation is only
    // recorded here.
    EXPECT_EQ(site->create(*platform::Guid::parse(QString::fromLatin1(clsid)), p), S_OK);
    return site->dispatch();
  }
  platform::Window parent;
  // Declared after parent and so destroyed before it: the controls go while their parent window
  // still exists.
  std::vector<std::unique_ptr<ControlSite>> sites;
};

}  // namespace

TEST_F(ServicesTest, PathServiceAnswersTheFoldersAndProposesANameForSaveAs) {
  IDispatch* path = create("{81A7C169-2312-4D88-A87A-82C2FBA700E8}", 0);
  Variant key = Variant::text(QStringLiteral("InstallLocation")), result;
  // The argument refers to key instead of holding a copy, so assigning key below changes what the
  // second call asks for.
  std::vector<Variant> args{Variant::byRef(key)};
  ASSERT_EQ(invokeMethod(path, 6, args, &result), S_OK);
  EXPECT_EQ(result.toText(), platform::stendorHome());
  key = Variant::text(QStringLiteral("DirConfig"));
  invokeMethod(path, 6, args, &result);
  EXPECT_EQ(result.toText(), platform::configFolder());

  Variant folder = Variant::text(QStringLiteral("/data/p")),
          name = Variant::text(QStringLiteral("plan")), empty = Variant::text({});
  std::vector<Variant> saveArgs{Variant::byRef(folder), Variant::byRef(name),
                                Variant::byRef(empty)};
  ASSERT_EQ(invokeMethod(path, 5, saveArgs, &result), S_OK);
  // Folder and name came without a separator or extension; the answer adds both.
  EXPECT_EQ(result.toText(), QStringLiteral("/data/p/plan.sdx"));
}

TEST_F(ServicesTest, JournalAppendsTimestampedLines) {
  IDispatch* journal = create("{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}", 0);
  QFile::remove(platform::configFolder() + QStringLiteral("journal.log"));
  // 0xC0020008 does not fit a signed 32-bit integer, so it travels as a negative number with the
  // same bits; the journal prints it as eight unsigned hex digits.
  ASSERT_EQ(invokeMethod(journal, 1,
                         {Variant::i4(1), Variant::i4(static_cast<std::int32_t>(0xC0020008)),
                          Variant::text(QStringLiteral("Ошибка открытия файла проекта"))}),
            S_OK);
  QFile log(platform::configFolder() + QStringLiteral("journal.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  // The search starts at the first tab, which leaves out the time, the one field that differs from
  // run to run.
  EXPECT_TRUE(text.contains(QStringLiteral("\t1\t0xc0020008\tОшибка открытия файла проекта\n")))
      << text.toStdString();
}

TEST_F(ServicesTest, DataServerServesItsChannelFileAndTellsWhenItChanges) {
  // Opening a file for writing creates the file but not its folder, so the folder is made first.
  QDir().mkpath(platform::configFolder());
  // With no channel file the server must start with a count of 0; a leftover one would also hide
  // the change this test waits for.
  QFile::remove(platform::configFolder() + QStringLiteral("channels.ini"));
  Events events;
  IDispatch* srv = create("{F563E0CD-C570-411B-BE7E-8C45A1702895}", 33999, &events);
  Variant count;
  invokeMethod(srv, 7, {}, &count);
  EXPECT_EQ(count.toInt(), 0);
  Variant state;
  invokeMethod(srv, 27, {Variant::i4(0)}, &state);
  EXPECT_EQ(state.toInt(), 0);

  QFile ini(platform::configFolder() + QStringLiteral("channels.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // Channel10 comes first in the file and also sorts before Channel2 as text, so only ordering by
  // number puts Channel2 at index 0.
  ini.write(
      "[Channel10]\nid=131073\nname=U10\n[Channel2]\nid=65537\nname=U2\nvalue=1.5\ndeviceA=3\n");
  ini.close();
  QElapsedTimer t;
  t.start();
  // Ends as soon as an event arrives; the three seconds only bound a failing run.
  while (events.fired.empty() && t.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(events.fired.empty());
  EXPECT_EQ(events.fired.front(), 1);

  invokeMethod(srv, 7, {}, &count);
  ASSERT_EQ(count.toInt(), 2);
  Variant id = Variant::i4(0), result;
  // The second argument is an output: the call writes the channel's id into the variable it refers
  // to.
  std::vector<Variant> args{Variant::i4(0), Variant::byRef(id)};
  invokeMethod(srv, 63, args, &result);
  EXPECT_EQ(id.toInt(), 65537);  // Channel2 before Channel10
  // The argument is a position in the sorted list, not the number in the section name: index 1 is
  // Channel10.
  invokeMethod(srv, 9, {Variant::i4(1)}, &result);
  EXPECT_EQ(result.toText(), QStringLiteral("U10"));
  invokeMethod(srv, 4, {Variant::i4(0)}, &result);
  EXPECT_FLOAT_EQ(static_cast<float>(result.toDouble()), 1.5f);
  // Index 5 lies past the two channels; the answer is a negative code.
  invokeMethod(srv, 24, {Variant::i4(5)}, &result);
  EXPECT_EQ(result.toInt(), -101);
}

TEST_F(ServicesTest, UnitClientsAcceptEveryCallAndLogIt) {
  IDispatch* unit = create("{00E5B5E2-8B11-4C20-8657-1C8FCFBCC50A}", 33995);
  Variant r;
  EXPECT_EQ(invokeMethod(unit, 1, {Variant::text(QStringLiteral("VoltMeterDC"))}, &r), S_OK);
  EXPECT_EQ(invokeMethod(unit, 7, {Variant::i4(-1), Variant::i4(2)}, &r), S_OK);
  EXPECT_EQ(invokeMethod(unit, 11, {}, &r), S_OK);
  EXPECT_EQ(r.toInt(), 24);
  // Property 900 gives the calls so far in order, one a line, as the id with its arguments in
  // brackets. Reading it adds no entry to the text it returns.
  EXPECT_EQ(getTextProperty(unit, 900), QStringLiteral("1(VoltMeterDC)\n7(-1,2)\n11()"));
}

namespace {

// A file that cannot be opened gives an empty list, so the callers' size checks fail on it.
// Skipping empty parts drops the piece after the last line break.
QStringList journalLines() {
  QFile log(platform::configFolder() + QStringLiteral("journal.log"));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The text of a journal line, after its time, level and code.
QString entryText(const QString& line) {
  // Takes everything from the fourth field on, so a text with tabs of its own would come back
  // whole.
  return line.section(u'\t', 3);
}

}  // namespace

TEST_F(ServicesTest, JournalWritesARunOfIdenticalEntriesAHundredTimesAndCountsTheRest) {
  IDispatch* journal = create("{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}", 0);
  QFile::remove(platform::configFolder() + QStringLiteral("journal.log"));
  // Level and code stay the same throughout, so only a change of text ends a run.
  auto write = [journal](const QString& text, int times) {
    for (int i = 0; i < times; ++i)
      invokeMethod(journal, 1, {Variant::i4(2), Variant::i4(0x200D8), Variant::text(text)});
  };
  const QString summary = QStringLiteral("Повторов предыдущей записи, не записанных в журнал: %1");
  // A run cut short by a different entry, one just past the limit ended by closing, and one at
  // the limit that needs no summary.
  write(QStringLiteral("A"), 150);
  // The first B ends the run of A, so the summary for A is written before it.
  write(QStringLiteral("B"), 100);
  write(QStringLiteral("C"), 101);
  const QStringList whileOpen = journalLines();
  // No different entry follows C; closing the journal is what ends its run and writes the last
  // summary.
  sites.back()->destroy();
  const QStringList lines = journalLines();

  // 302 lines: 100 of A and its summary, 100 of B, 100 of C and its summary.
  ASSERT_EQ(lines.size(), 100 + 1 + 100 + 100 + 1);
  // Every line is in the file as soon as it is written; only the closing summary comes later.
  EXPECT_EQ(whileOpen, lines.mid(0, lines.size() - 1));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(entryText(lines[i]), QStringLiteral("A"));
  // 150 entries less the 100 written leaves 50 to count.
  EXPECT_EQ(entryText(lines[100]), summary.arg(50));
  EXPECT_TRUE(lines[100].contains(QStringLiteral("\t2\t0x000200d8\t")));  // the run's level, code
  // B fills 101 to 200 and C starts right at 201, which shows that a run of exactly 100 gets no
  // summary.
  for (int i = 101; i < 201; ++i) EXPECT_EQ(entryText(lines[i]), QStringLiteral("B"));
  for (int i = 201; i < 301; ++i) EXPECT_EQ(entryText(lines[i]), QStringLiteral("C"));
  EXPECT_EQ(entryText(lines[301]), summary.arg(1));
}

TEST_F(ServicesTest, JournalStartsANewLogWhenTheOpenOneWasDeleted) {
  IDispatch* journal = create("{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}", 0);
  invokeMethod(journal, 1, {Variant::i4(1), Variant::i4(1), Variant::text(QStringLiteral("old"))});
  // On POSIX systems an open file can be deleted and still be written to, but those lines are then
  // out of reach by name. The next entry therefore has to go to a new file at the same path.
  ASSERT_TRUE(QFile::remove(platform::configFolder() + QStringLiteral("journal.log")));
  invokeMethod(journal, 1, {Variant::i4(1), Variant::i4(1), Variant::text(QStringLiteral("new"))});
  const QStringList lines = journalLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(entryText(lines[0]), QStringLiteral("new"));
}

// A journal against a server that drops every connection grew by megabytes a day, for ever.
TEST_F(ServicesTest, JournalRotatesAtTheProfilesSizeKeepingItsNumberOfFiles) {
  const QString log = platform::configFolder() + QStringLiteral("journal.log");
  const QString section = QString::fromLatin1(platform::profile::kSettingsSection);
  // Two older files beside the current one, then none at all, where a full log leaves nothing
  // behind.
  for (const int kept : {2, 0}) {
    SCOPED_TRACE(kept);
    // Goes past the highest number kept, so that an older file from an earlier round or run cannot
    // upset the checks below.
    for (int n = 0; n <= 5; ++n) QFile::remove(n == 0 ? log : log + u'.' + QString::number(n));
    // The settings are in place before the control is created, so its first entry already falls
    // under them.
    ASSERT_TRUE(platform::profile::writeInt(section, QStringLiteral("JournalMaxKiB"), 4));
    ASSERT_TRUE(platform::profile::writeInt(section, QStringLiteral("JournalKeptFiles"), kept));
    IDispatch* journal = create("{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}", 0);
    // About 60 bytes a line: some 70 lines a file, 1 000 lines some 14 files' worth.
    constexpr int kLines = 1000;
    // The number makes each text different; identical entries would be cut off after a hundred and
    // never fill the files.
    for (int i = 0; i < kLines; ++i)
      invokeMethod(journal, 1,
                   {Variant::i4(1), Variant::i4(0xC0020008),
                    Variant::text(QStringLiteral("connection lost %1").arg(i))});
    sites.back()->destroy();
    QStringList keptLines;
    // The highest number is the oldest file and journal.log the newest, so reading downwards joins
    // the lines in the order they were written.
    for (int n = kept; n >= 0; --n) {
      QFile f(n == 0 ? log : log + u'.' + QString::number(n));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
      EXPECT_LE(f.size(), 4096);
      if (n > 0) {
        // Only a rotated file must be nearly full: it was left when the next line, shorter than
        // 100 bytes, no longer fitted. The current file may hold any amount up to the limit.
        EXPECT_GT(f.size(), 4096 - 100);  // full up to a line
      }
      keptLines << QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    EXPECT_FALSE(QFile::exists(log + u'.' + QString::number(kept + 1)));
    // What is kept is the newest entries, in order, none lost between the files.
    ASSERT_FALSE(keptLines.isEmpty());
    EXPECT_EQ(entryText(keptLines.back()), QStringLiteral("connection lost %1").arg(kLines - 1));
    // If 200 lines were kept, for example, first is 800 and they must read 800 to 999 without a
    // gap.
    const int first = kLines - static_cast<int>(keptLines.size());
    for (int i = 0; i < keptLines.size(); ++i)
      ASSERT_EQ(entryText(keptLines[i]), QStringLiteral("connection lost %1").arg(first + i));
  }
  // The profile outlasts this test, so the 4 KiB limit is replaced before other journals use it.
  platform::profile::writeInt(section, QStringLiteral("JournalMaxKiB"), 0);
  platform::profile::writeInt(section, QStringLiteral("JournalKeptFiles"), -1);
}

TEST_F(ServicesTest, DataServerFiresOneCloseEventWhenARequestAppearsSoTheHostNeedNotPoll) {
  const QString request = platform::configFolder() + QStringLiteral("srv-close-request");
  QFile::remove(request);
  Events events;
  IDispatch* srv = create("{F563E0CD-C570-411B-BE7E-8C45A1702895}", 33999, &events);
  Variant notifies;
  // An answer of 1 tells the host that this server reports a close request by an event.
  ASSERT_EQ(invokeMethod(srv, 28, {}, &notifies), S_OK);
  ASSERT_EQ(notifies.toInt(), 1);
  // Counts event 5 alone, so events for other changes in the folder do not disturb the result.
  auto closeEvents = [&events] { return std::count(events.fired.begin(), events.fired.end(), 5); };
  auto pumpFor = [](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  QFile f(request);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QElapsedTimer t;
  t.start();
  while (closeEvents() == 0 && t.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(closeEvents(), 1);
  // Other changes in the folder while the request stands do not ask again.
  QFile other(platform::configFolder() + QStringLiteral("other.txt"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  // A second event would need the loop to run before it could arrive; checking at once would pass
  // without proving anything.
  pumpFor(300);
  EXPECT_EQ(closeEvents(), 1);
  QFile::remove(other.fileName());
  // A request left standing would make the server ask to close in the tests that expect state 0.
  ASSERT_TRUE(QFile::remove(request));
}

TEST_F(ServicesTest, DataServerAsksToCloseWhileTheRequestFileExistsAndAnswersAnyThread) {
  const QString request = platform::configFolder() + QStringLiteral("srv-close-request");
  QFile::remove(request);
  IDispatch* srv = create("{F563E0CD-C570-411B-BE7E-8C45A1702895}", 33999);
  // The poll runs in a thread of its own, as the host's server watch does.
  std::atomic<int> state{1};
  std::atomic<bool> stop{false};
  std::thread watch([&] {
    while (!stop) {
      Variant r;
      // A failed call keeps the previous state, so it shows up as a wait that runs out of time.
      if (invokeMethod(srv, 27, {Variant::i4(0)}, &r) == S_OK) state = r.toInt();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Processes events in the main thread while the other one polls, and returns the last state even
  // after the time limit, so the check prints what was really seen.
  auto waitFor = [&state](int expected) {
    QElapsedTimer t;
    t.start();
    while (state != expected && t.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return state.load();
  };
  EXPECT_EQ(waitFor(0), 0);
  QFile f(request);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The file is empty: its presence alone turns the state to -1, and removing it brings back 0.
  EXPECT_EQ(waitFor(-1), -1);
  ASSERT_TRUE(QFile::remove(request));
  EXPECT_EQ(waitFor(0), 0);
  stop = true;
  // The thread uses srv and these local variables, so it has to end before they go.
  watch.join();
}
