// A served headless run of tests/web/data/unwatched.sdx (an unwatched generator feeding an
// unwatched indicator and a watched one): the browsers get the unwatched values, while the
// history of the same run and the station's broker publishing take the watched indicator's
// values alone.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebSocket>
#include <map>
#include <set>

#include "httpclient.h"
#include "mqtt/connection.h"
#include "support/liveskip.h"
#include "support/programrun.h"
#include "testbroker.h"

using namespace webtest;

namespace {

// Runs the program as a child process with its web server on, and collects what a WebSocket client
// is sent until the run ends. `servedRun` learns the port from the child's error output, the
// captions from `/api/pages` and the values from the pushes, and returns them as a `Seen`. The two
// tests set this against another outlet of the same run: the history read back as CSV, and the
// topics a broker passes on.
const QString kServedProgram = QStringLiteral(STENDOR_EXECUTABLE);
const QString kUnwatchedFixture =
    QStringLiteral(STENDOR_SOURCE_DIR "/tests/web/data/unwatched.sdx");

// The distinct numbers a browser saw per caption and contact ("Индикатор_1/1").
struct Seen {
  // A set, so its size tells how many different values came; the same value pushed again adds
  // nothing.
  std::map<QString, std::set<double>> numbers;
  // Stays -1 when the program did not start or never told its address, which
  // `expectUnwatchedValuesArrived` then reports together with `err`.
  int exitCode = -1;
  QByteArray err;
};

// Runs `project` for `forMs` with --serve 0 and `extra`, a WebSocket client reading its pushes.
Seen servedRun(const QString& project, const QStringList& extra, int forMs = 2500) {
  Seen seen;
  QProcess run;
  run.start(kServedProgram, QStringList{"--headless", "--run", project, "--for",
                                        QString::number(forMs), "--serve", "0"} +
                                extra);
  if (!run.waitForStarted()) return seen;
  // The slash after the digits is part of the pattern: output that breaks off within the port
  // number does not match yet, so no shortened port is taken.
  const QRegularExpression where(
      QStringLiteral("Операторский веб-интерфейс: http://127\\.0\\.0\\.1:(\\d+)/"));
  QRegularExpressionMatch m;
  // The output may come in parts, so each look adds to `err` and searches the whole text again.
  if (!pumpUntil(
          [&] {
            seen.err += run.readAllStandardError();
            m = where.match(QString::fromUtf8(seen.err));
            return m.hasMatch();
          },
          20000))
    return seen;
  const quint16 port = static_cast<quint16>(m.captured(1).toInt());
  // The pushes name a component by its id alone; this map gives the caption for the keys of
  // `numbers`.
  std::map<int, QString> captionOf;
  const HttpAnswer pages = exchange(port, request("GET", "/api/pages", port));
  for (const QJsonValue& c :
       QJsonDocument::fromJson(pages.body).object()[u"pages"][0][u"components"].toArray())
    captionOf[c[u"id"].toInt()] = c[u"caption"].toString();
  // The argument is the Origin the client sends; the server takes a WebSocket only from a page of
  // its own address.
  QWebSocket socket(QStringLiteral("http://127.0.0.1:%1").arg(port));
  QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
    // A message without `values` gives an empty array and is passed over, as are values that are
    // not numbers. A push of 3.5 for contact 1 of Индикатор_1 goes into the set under
    // "Индикатор_1/1".
    for (const QJsonValue& e : QJsonDocument::fromJson(text.toUtf8())[u"values"].toArray())
      if (e[u"v"].isDouble())
        seen.numbers[captionOf[e[u"id"].toInt()] + u'/' + QString::number(e[u"contact"].toInt())]
            .insert(e[u"v"].toDouble());
  });
  socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
  // Waiting by events lets the pushes arrive during the run. The limit is the run's own time and
  // 30 s more, 32.5 s by default.
  pumpUntil([&] { return run.state() == QProcess::NotRunning; }, forMs + 30000);
  seen.err += run.readAllStandardError();
  seen.exitCode = run.exitCode();
  return seen;
}

class ServedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in the set-up keeps the test's body from running.
    ASSERT_EQ(testsupport::runProgram(kServedProgram, {QStringLiteral("--setup")}).exitCode, 0);
  }
  // The browser saw the unwatched indicator and the generator change.
  static void expectUnwatchedValuesArrived(const Seen& seen) {
    ASSERT_EQ(seen.exitCode, 0) << seen.err.toStdString();
    // The count is asked first because `at` throws for a missing key. Three different values mean
    // at least two changes.
    EXPECT_GE(seen.numbers.count("Индикатор_1/1") ? seen.numbers.at("Индикатор_1/1").size() : 0,
              3u);
    EXPECT_GE(seen.numbers.count("Генератор_1/2") ? seen.numbers.at("Генератор_1/2").size() : 0,
              3u);
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(ServedRunTest, TheHistoryRecordsOnlyTheWatchedIndicator) {
  const QString store = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("h.sqlite"));
  const Seen seen = servedRun(kUnwatchedFixture, {QStringLiteral("--history"), store});
  expectUnwatchedValuesArrived(seen);
  const testsupport::ProgramRun csv =
      testsupport::runProgram(kServedProgram, {QStringLiteral("--history-csv"), store});
  ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
  std::map<QString, int> rows;
  // The first line holds the column names and is skipped, as is the empty piece after the last
  // line end; the caption is the second column.
  for (const QByteArray& line : csv.out.split('\n').mid(1))
    if (!line.isEmpty()) ++rows[QString::fromUtf8(line.split(',').value(1))];
  EXPECT_GE(rows["Контроль_1"], 5);
  // The look-up above has put Контроль_1 into the map even if it had no rows, so a size of one
  // means that no other caption was recorded.
  EXPECT_EQ(rows.size(), 1u) << "recorded: " << rows.begin()->first.toStdString();
}

TEST_F(ServedRunTest, TheStationPublishesOnlyTheWatchedIndicator) {
  REQUIRE_LIVE(!mqtttest::TestBroker::program().isEmpty(),
               "the mosquitto broker (scripts/install-deps)");
  mqtttest::TestBroker broker;
  ASSERT_TRUE(broker.start());
  QFile fixture(kUnwatchedFixture);
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  QByteArray text = fixture.readAll();
  // The change goes into a copy, so the fixture in the source tree stays as the other test needs
  // it.
  text.replace("SaveConfigOnClose=\"False\"", "SaveConfigOnClose=\"False\" MqttPublish=\"True\"");
  const QString project = dir.filePath(QStringLiteral("station.sdx"));  // the project "station"
  QFile out(project);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text);
  // Closed here so that the whole text is on disk before the child process opens it.
  out.close();
  mqtt::ConnectionSettings s;
  s.url = broker.url();
  mqtt::Connection watcher(s);
  ASSERT_TRUE(watcher.start());
  std::map<QString, QByteArray> last;
  watcher.subscribe(
      QStringLiteral("stendor/station/#"), 1,
      [&](const QString& topic, const QByteArray& payload) { last[topic] = payload; });
  ASSERT_TRUE(mqtttest::waitUntil([&] { return watcher.isConnected(); }));
  mqtttest::waitUntil([] { return false; }, 200);  // the subscription settles
  // The child inherits the environment of this process. It is unset right after the run so that
  // later tests do not start with a broker.
  qputenv("STENDOR_MQTT_URL", broker.url().toUtf8());
  const Seen seen = servedRun(project, {});
  qunsetenv("STENDOR_MQTT_URL");
  expectUnwatchedValuesArrived(seen);
  const QString state = QStringLiteral("stendor/station/$state");
  // The run is over by now, but its last messages may still be on their way; the station's closing
  // state is awaited before the topics are judged.
  ASSERT_TRUE(mqtttest::waitUntil([&] { return last[state] == "offline"; }));
  EXPECT_TRUE(last.count(QStringLiteral("stendor/station/Контроль_1/1")));
  // The slash after the caption keeps out a component whose name merely begins with Контроль_1.
  for (const auto& [topic, payload] : last)
    EXPECT_TRUE(topic == state || topic.startsWith(QStringLiteral("stendor/station/Контроль_1/")))
        << topic.toStdString();
}
