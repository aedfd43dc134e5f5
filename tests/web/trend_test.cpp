// A trend face in the web view over examples/trend-demo.sdx: its pens in /api/pages, and its
// recorded values from a fixture SQLite history as pixel columns, with the bounds of a request.

#include <QTemporaryDir>

#include "../components/trend/historyfixture.h"
#include "platform/recordinghistory.h"
#include "webfixture.h"

using namespace webtest;

namespace {

// Runs the trend demo with a small history of known values. The history is written to a temporary
// database first and then made the platform's recording, which the web server reads from.
class WebTrendTest : public WebServerTest {
 protected:
  void SetUp() override {
    // A function's static is set once per process, so the second test reuses the result instead of
    // registering the module again.
    static const bool trend = automation::succeeded(
        automation::classes::registerModule(QStringLiteral(STENDOR_TREND_MODULE)));
    ASSERT_TRUE(trend);
    ASSERT_TRUE(dir.isValid());
    WebServerTest::SetUp();
    // The sine's output 2 every 100 ms over [1000, 2000) but for 1500 and 1600; a text between.
    std::vector<history::HistoryValue> values;
    // Sample i has the value i at 1000 + 100 * i, so a column's value tells which sample it came
    // from. Leaving out 5 and 6 makes a pause of 300 ms, from 1400 to 1700, far below the demo's
    // gap of 10000 ms.
    for (int i = 0; i < 10; ++i)
      if (i != 5 && i != 6)
        values.push_back(trendtest::recorded(1000 + i * 100, QStringLiteral("Синус_20с"), 2, i));
    // The text lies between the samples at 1200 and 1300. If it were taken for a number, it would
    // show in the column that starts at 1200.
    history::HistoryValue text = trendtest::recorded(1250, QStringLiteral("Синус_20с"), 2, 0);
    text.kind = history::ValueKind::Text, text.text = QStringLiteral("не число");
    values.push_back(text);
    // A single negative value for the third pen, late enough to fall in the last of ten columns.
    values.push_back(trendtest::recorded(1950, QStringLiteral("Шум"), 2, -3));
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    ASSERT_TRUE(trendtest::writeHistory(path, values));
    platform::setRecordingHistory({QStringLiteral("sqlite:") + path, projectFile()});
  }
  // The recording is set through a free function and not through the fixture, so it is cleared
  // here; otherwise it would outlast the test and point at a deleted database.
  void TearDown() override {
    platform::setRecordingHistory({});
    WebServerTest::TearDown();
  }
  // The base SetUp calls this virtual function, so the demo is opened in place of the default
  // project.
  QString projectFile() override {
    return QStringLiteral(STENDOR_SOURCE_DIR "/examples/trend-demo.sdx");
  }
  // Looks through the first page alone and gives an empty object when it has no trend.
  QJsonObject trendFace() {
    for (const QJsonValue& c :
         web::pagesJson(host.session(), {})[u"pages"][0][u"components"].toArray())
      if (c[u"face"][u"kind"].toString() == QLatin1String("trend")) return c.toObject();
    return {};
  }
  // Turns a column into short text for comparing: "-" for null, otherwise the elements 0 and 1 as
  // "low..high", with a "j" in front when element 4 is not zero. A column with 1, 1 and a set
  // element 4 reads "j1..1".
  static QString column(const QJsonValue& c) {
    if (c.isNull()) return QStringLiteral("-");
    const QJsonArray a = c.toArray();
    return QStringLiteral("%1%2..%3")
        .arg(a[4].toInt() ? "j" : "")
        .arg(a[0].toDouble())
        .arg(a[1].toDouble());
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(WebTrendTest, ThePagesNameTheTrendsPensAndTheirSourceFaces) {
  const QJsonObject trend = trendFace();
  ASSERT_FALSE(trend.isEmpty());
  const QJsonObject settings = trend[u"face"].toObject();
  EXPECT_EQ(settings[u"spanMs"].toDouble(), 120000);  // the demo's two minutes
  EXPECT_EQ(settings[u"gapMs"].toDouble(), 10000);
  const QJsonArray pens = settings[u"pens"].toArray();
  ASSERT_EQ(pens.size(), 3);
  const char* captions[] = {"Синус_20с", "Треугольник_50с", "Шум"};
  const char* colours[] = {"#ffd600", "#00c8ff", "#ff5a5a"};
  // Pens are numbered from 1 while the array counts from 0. The source has to be the same record
  // id that face() finds by the caption.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pens[i][u"pen"].toInt(), i + 1);
    EXPECT_EQ(pens[i][u"caption"].toString(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(pens[i][u"contact"].toInt(), 2);
    EXPECT_EQ(pens[i][u"colour"].toString(), colours[i]);
    EXPECT_EQ(pens[i][u"source"].toInt(), face(captions[i]));
  }
}

TEST_F(WebTrendTest, RecordedPensComeAsColumnsAndBadRequestsAreRefused) {
  const int id = trendFace()[u"id"].toInt();
  const QByteArray base = "/api/trend/" + QByteArray::number(id);
  // 1000 ms over 10 columns is 100 ms a column, so sample i falls in column i: 1000 belongs to
  // column 0 and 1900 to column 9.
  HttpAnswer a = exchange(port, request("GET", base + "?from=1000&to=2000&width=10", port));
  ASSERT_EQ(a.status, 200) << a.body.toStdString();
  QJsonObject o = QJsonDocument::fromJson(a.body).object();
  EXPECT_TRUE(o[u"history"].toBool());
  EXPECT_EQ(o[u"error"].toString(), "");
  EXPECT_EQ(o[u"width"].toInt(), 10);
  QJsonArray pens = o[u"pens"].toArray();
  ASSERT_EQ(pens.size(), 3);
  QStringList sine, triangle, noise;
  for (const QJsonValue& c : pens[0][u"columns"].toArray()) sine << column(c);
  for (const QJsonValue& c : pens[1][u"columns"].toArray()) triangle << column(c);
  for (const QJsonValue& c : pens[2][u"columns"].toArray()) noise << column(c);
  // A pause shorter than the pen's gap is joined over; the text is passed over.
  EXPECT_EQ(sine, (QStringList{"0..0", "j1..1", "j2..2", "j3..3", "j4..4", "-", "-", "j7..7",
                               "j8..8", "j9..9"}));
  // Nothing was recorded for this pen, yet it gets its full ten columns, all null.
  EXPECT_EQ(triangle, QStringList(10, QStringLiteral("-")));
  EXPECT_EQ(noise.last(), "-3..-3");
  // Many values in one column: its extremes; the point before the window joins the first.
  a = exchange(port, request("GET", base + "?from=1100&to=2000&width=1", port));
  // The window from 1100 takes in the values 1, 2, 3, 4, 7, 8 and 9, hence 1..9. The sample at
  // 1000 lies outside: it gives the "j" but doesn't lower the minimum to 0.
  o = QJsonDocument::fromJson(a.body).object();
  EXPECT_EQ(column(o[u"pens"][0][u"columns"][0]), "j1..9");

  struct Bad {
    const char* query;
    int status;
  };
  // The last row sits on both limits at once, 31 days (31 * 86400000 ms = 2678400000) and 4096
  // columns, and is accepted. With the rows one past each limit it pins the bounds exactly.
  const Bad bad[] = {
      {"?from=1000&to=2000", 400},
      {"?from=1000&width=10", 400},
      {"?from=1000&to=2000&width=0", 400},
      {"?from=1000&to=2000&width=4097", 400},
      {"?from=2000&to=2000&width=10", 400},
      {"?from=2000&to=1000&width=10", 400},
      {"?from=0&to=2678400001&width=10", 400},  // beyond 31 days
      {"?from=abc&to=2000&width=10", 400},
      {"?from=1e3&to=2000&width=10", 400},
      {"?from=1000&to=99999999999999999999&width=10", 400},
      {"?from=0&to=2678400000&width=4096", 200},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(exchange(port, request("GET", base + b.query, port)).status, b.status) << b.query;
  // The face exists but is not a trend, so it gets the same 404 as an unknown id.
  EXPECT_EQ(exchange(port, request("GET",
                                   "/api/trend/" + QByteArray::number(face("Шум")) +
                                       "?from=1000&to=2000&width=10",
                                   port))
                .status,
            404);
  EXPECT_EQ(
      exchange(port, request("GET", "/api/trend/99999?from=1000&to=2000&width=10", port)).status,
      404);
  // No query is given either, yet the answer is 404 and not 400: a bad id outweighs the missing
  // bounds.
  EXPECT_EQ(exchange(port, request("GET", "/api/trend/x", port)).status, 404);
  EXPECT_EQ(exchange(port, request("POST", base + "?from=1000&to=2000&width=10", port)).status,
            405);

  // Without a recording: the pens, no columns.
  platform::setRecordingHistory({});
  // The server was not restarted, so clearing the recording has to show in the next request.
  a = exchange(port, request("GET", base + "?from=1000&to=2000&width=10", port));
  ASSERT_EQ(a.status, 200);
  o = QJsonDocument::fromJson(a.body).object();
  EXPECT_FALSE(o[u"history"].toBool());
  pens = o[u"pens"].toArray();
  ASSERT_EQ(pens.size(), 3);
  EXPECT_TRUE(pens[0][u"columns"].toArray().isEmpty());
}
