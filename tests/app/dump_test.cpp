#include <gtest/gtest.h>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/programrun.h"
#include "support/testmodules.h"

namespace {

using testsupport::ProgramRun;

ProgramRun stendor(const QStringList& arguments) {
  return testsupport::runProgram(QStringLiteral(STENDOR_EXECUTABLE), arguments);
}

class DumpTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The registrations have to be visible to the child processes, not just
  // to this one.
  static void SetUpTestSuite() {
    ASSERT_EQ(stendor({QStringLiteral("--setup")}).exitCode, 0);
    ASSERT_TRUE(testsupport::registerTestModules());
  }
  // Uses EXPECT checks because the fatal ASSERT forms need a function returning void. After a
  // failed parse the result is an empty object, so the caller's own checks fail too instead of
  // crashing. Pass run to get the raw bytes and the error output as well.
  static QJsonObject dump(const char* fixture, ProgramRun* run = nullptr) {
    ProgramRun r = stendor({QStringLiteral("--headless"), QStringLiteral("--dump"),
                            testsupport::testDataFolder() + u'/' + QString::fromLatin1(fixture)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    if (run) *run = r;
    return doc.object();
  }
};

}  // namespace

TEST_F(DumpTest, PrintsTheModelWithTheKeysInTheirOrder) {
  ProgramRun run;
  const QJsonObject d = dump("twins.sdx", &run);
  // Key order is checked on the raw bytes, since QJsonObject keeps its keys sorted and loses the
  // order in which they were printed.
  EXPECT_TRUE(run.out.startsWith("{\"path\":"));
  const QByteArray order[] = {"\"path\"",          "\"xmlVersion\"", "\"checkConfiguration\"",
                              "\"compileParams\"", "\"pages\"",      "\"records\"",
                              "\"journal\"",       "\"messages\""};
  qsizetype last = -1;
  for (const QByteArray& key : order) {
    // Finds the first occurrence, so the check relies on none of these quoted names appearing
    // earlier inside a nested object.
    const qsizetype at = run.out.indexOf(key);
    EXPECT_GT(at, last) << key.toStdString();
    last = at;
  }
  EXPECT_EQ(d["xmlVersion"].toString(), QStringLiteral("1.1"));
  EXPECT_EQ(d["compileParams"].toObject()["CX"].toInt(), 800);
  ASSERT_EQ(d["pages"].toArray().size(), 2);
  // Read as a double because 4278190080 is above the int limit of 2147483647, where toInt() would
  // return its default of 0.
  EXPECT_EQ(d["pages"].toArray()[0].toObject()["backColor"].toDouble(), 4278190080.0);

  const QJsonArray records = d["records"].toArray();
  ASSERT_EQ(records.size(), 8);
  // The position in this array is the record index that twin and firstRecord refer to, so a
  // changed order also changes the numbers checked below.
  const char* kinds[] = {"operator", "operator", "design", "design",
                         "design",   "groupbox", "link",   "link"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(records[i].toObject()["kind"].toString(), QString::fromLatin1(kinds[i])) << i;

  const QJsonObject designA = records[2].toObject();
  EXPECT_EQ(designA["twin"].toInt(), 0);
  EXPECT_EQ(designA["page"].toInt(), 0);
  EXPECT_TRUE(designA["live"].toBool());
  // The edges come as left, top, right, bottom: this block is 62 wide and 52 high, and its top
  // lies above zero.
  EXPECT_EQ(designA["rect"].toArray(), (QJsonArray{10, -19, 72, 33}));
  const QJsonArray contacts = designA["contacts"].toArray();
  ASSERT_EQ(contacts.size(), 4);
  EXPECT_EQ(contacts[1].toObject()["name"].toString(), QStringLiteral("Out"));
  EXPECT_TRUE(contacts[1].toObject()["connected"].toBool());
  // Contacts are listed on the design record, and its operator twin has an empty array. The link
  // key is left out of a record that is not a link.
  EXPECT_TRUE(records[0].toObject()["contacts"].toArray().isEmpty());
  EXPECT_FALSE(records[0].toObject().contains("link"));

  const QJsonObject link = records[6].toObject()["link"].toObject();
  // A link names its ends by record index and contact index: record 2 is the design block examined
  // above.
  EXPECT_EQ(link["firstRecord"].toInt(), 2);
  EXPECT_EQ(link["secondContact"].toInt(), 1);
  EXPECT_EQ(link["color"].toInt(), 32768);
  EXPECT_TRUE(link["sameView"].toBool());
  // Only what the fixture holds on purpose: two unusable elements and a repeated link.
  const QJsonArray journal = d["journal"].toArray();
  ASSERT_EQ(journal.size(), 3);
  EXPECT_TRUE(journal[0].toObject()["text"].toString().contains(QStringLiteral("«no interface»")));
  EXPECT_TRUE(journal[1].toObject()["text"].toString().contains(QStringLiteral("«bad guid»")));
  EXPECT_EQ(journal[2].toObject()["text"].toString(),
            QStringLiteral("Связи, повторяющие уже созданные, не загружены: 1"));
}

// A file that does not load is a failure like in every headless mode: no object, one line saying
// which file and why (what the journal says of such a file is the loader's to test).
TEST_F(DumpTest, ABrokenFileIsOneLineAndExitOne) {
  const QString path = testsupport::testDataFolder() + QStringLiteral("/truncated.sdx");
  const ProgramRun run = stendor({QStringLiteral("--headless"), QStringLiteral("--dump"), path});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  EXPECT_TRUE(run.err.startsWith(("stendor: " + path + ": ").toUtf8())) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
}

TEST_F(DumpTest, MessageBoxesAreListed) {
  const QJsonObject d = dump("failures.sdx");
  const QJsonArray messages = d["messages"].toArray();
  // The box is recorded and the run still ends, so no one had to answer it.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].toObject()["text"].toString().startsWith(
      QStringLiteral("Компонент: QOV.TestBlock.1")));
  EXPECT_EQ(messages[0].toObject()["caption"].toString(), QStringLiteral("Stendor2"));
}

TEST_F(DumpTest, AHeadlessStartWithAProjectEndsCleanly) {
  // The open request is still posted when the program ends: it must not reach the frame then.
  const ProgramRun r = stendor(
      {QStringLiteral("--headless"), testsupport::testDataFolder() + QStringLiteral("/twins.sdx")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(DumpTest, BadArgumentsEndWithUsage) {
  const ProgramRun r = stendor({QStringLiteral("--dump")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("usage"));
}

TEST_F(DumpTest, TheDemoProjectLoadsWithEveryComponentLiveAndDescribed) {
  ProgramRun run;
  const QString demo = QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx");
  // dump() looks in the test data folder, so the demo project needs its own call.
  run = stendor({QStringLiteral("--headless"), QStringLiteral("--dump"), demo});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(run.out).object();
  EXPECT_TRUE(d["journal"].toArray().isEmpty());
  EXPECT_TRUE(d["messages"].toArray().isEmpty());
  int designs = 0, links = 0;
  for (const QJsonValue& v : d["records"].toArray()) {
    const QJsonObject r = v.toObject();
    const QString kind = r["kind"].toString();
    if (kind == u"design" || kind == u"operator") {
      EXPECT_TRUE(r["live"].toBool()) << r["caption"].toString().toStdString();
    }
    if (kind == u"design") {
      ++designs;
      // Index 0 is a valid twin, so the bound includes it.
      EXPECT_GE(r["twin"].toInt(), 0);
      ASSERT_EQ(r["contacts"].toArray().size(), 1);
      EXPECT_TRUE(r["contacts"].toArray()[0].toObject()["connected"].toBool());
    }
    // The comparison adds 1 for a link and 0 for anything else.
    links += kind == u"link";
  }
  EXPECT_EQ(designs, 6);
  EXPECT_EQ(links, 3);
}

// --run is a headless mode with or without --headless: the journal goes to stderr and a message
// box answers by itself instead of waiting for a user who is not there.
TEST_F(DumpTest, RunWithoutTheHeadlessOptionIsHeadlessToo) {
  // dump() would add --headless, the very option this test has to leave out.
  const ProgramRun r = stendor(
      {QStringLiteral("--run"), testsupport::testDataFolder() + QStringLiteral("/failures.sdx"),
       QStringLiteral("--for"), QStringLiteral("100"), QStringLiteral("--dump")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("QOV.Missing.1")) << r.err.toStdString();
  const QJsonObject d = QJsonDocument::fromJson(r.out).object();
  EXPECT_FALSE(d.value(QStringLiteral("messages")).toArray().isEmpty());
}

// Without --dump a run ends with a table to read: the journal's errors, a header, then one row
// per contact of every component, in columns that start at the same offsets on every line.
TEST_F(DumpTest, ARunWithoutDumpPrintsTheContactsAndTheirValuesInColumns) {
  const QString demo = QStringLiteral(STENDOR_SOURCE_DIR "/examples/measurement-demo.sdx");
  const QStringList run{QStringLiteral("--headless"), QStringLiteral("--run"), demo,
                        QStringLiteral("--for"), QStringLiteral("1500")};
  const ProgramRun table = stendor(run);
  ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
  // Progress is for terminals: a pipe gets none of its redrawn lines.
  EXPECT_FALSE(table.err.contains('\r')) << table.err.toStdString();
  EXPECT_FALSE(table.err.contains("\033[K"));
  QStringList lines = QString::fromUtf8(table.out).split(u'\n');
  ASSERT_EQ(lines.takeLast(), QString());
  while (!lines.isEmpty() && lines.front().startsWith(QStringLiteral("journal: ")))
    lines.removeFirst();
  ASSERT_FALSE(lines.isEmpty()) << table.out.toStdString();
  const QString header = lines.takeFirst();
  const qsizetype contactAt = header.indexOf(QStringLiteral("Contact"));
  const qsizetype valueAt = header.indexOf(QStringLiteral("Value"));
  ASSERT_TRUE(header.startsWith(QStringLiteral("Component  "))) << header.toStdString();
  ASSERT_GT(contactAt, 0);
  ASSERT_GT(valueAt, contactAt);

  // The rows are the contacts the dump of the same run lists, in its order.
  const ProgramRun dumped = stendor(run + QStringList{QStringLiteral("--dump")});
  ASSERT_EQ(dumped.exitCode, 0);
  QStringList expected;
  for (const QJsonValue& v : QJsonDocument::fromJson(dumped.out).object()["records"].toArray()) {
    const QJsonObject r = v.toObject();
    if (r["kind"].toString() != u"design") continue;
    for (const QJsonValue& c : r["contacts"].toArray())
      expected
          << r["caption"].toString() + u'|' +
                 (QString::number(c["number"].toInt()) + u' ' + c["name"].toString()).trimmed();
  }
  QStringList rows;
  QHash<QString, QString> value;
  for (const QString& line : lines) {
    // Each column starts where its header does, after a blank.
    ASSERT_GT(line.size(), valueAt) << line.toStdString();
    EXPECT_EQ(line[contactAt - 1], u' ') << line.toStdString();
    EXPECT_NE(line[contactAt], u' ') << line.toStdString();
    EXPECT_EQ(line[valueAt - 1], u' ') << line.toStdString();
    EXPECT_NE(line[valueAt], u' ') << line.toStdString();
    const QString caption = line.left(contactAt).trimmed();
    const QString contact = line.mid(contactAt, valueAt - contactAt).trimmed();
    rows << caption + u'|' + contact;
    value[rows.last()] = line.mid(valueAt);
  }
  EXPECT_EQ(rows, expected);
  EXPECT_GT(rows.size(), 20);
  // The values as the watch shows them: the limit's verdict, the spectrum's peak at 1 kHz.
  EXPECT_EQ(value.value(QStringLiteral("В_норме|1 Вход")), QStringLiteral("1"));
  EXPECT_NEAR(value.value(QStringLiteral("Частота_пика|1 Вход")).toDouble(), 1000, 48000.0 / 4096);
}
