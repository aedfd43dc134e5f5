// Every face on a served page is live, watched or not: an unwatched generator feeding an unwatched
// indicator (tests/web/data/unwatched.sdx, beside a watched indicator on the same generator)
// reaches the browsers while the view serves. Serving and watching want the reports apart: a
// watch that ends leaves the browsers their values, a server that stops leaves the watch on.

#include <set>

#include "component_base/qovbasicole.h"
#include "platform/messagetarget.h"
#include "runtime/reportingwanted.h"
#include "webfixture.h"

using namespace webtest;

namespace {

class LiveFacesTest : public WebServerTest {
 protected:
  QString projectFile() override {
    return QStringLiteral(STENDOR_SOURCE_DIR "/tests/web/data/unwatched.sdx");
  }
  bool reports(int record) {
    auto* c = dynamic_cast<component_base::CQovBasicOle*>(
        platform::targetFromHandle(host.session().common().record(record).controlWindow()));
    return c && c->isWatching();
  }
  // The distinct numbers the face showed among the client's messages.
  static std::set<double> numbers(const Listener& l, int id) {
    std::set<double> seen;
    for (const QJsonObject& m : l.messages)
      for (const QJsonValue& e : m.value(u"values").toArray())
        if (e[u"id"].toInt() == id && e[u"contact"].toInt() == 1 && e[u"v"].isDouble())
          seen.insert(e[u"v"].toDouble());
    return seen;
  }
};

}  // namespace

TEST_F(LiveFacesTest, AnUnwatchedIndicatorIsLiveWhileServedAndTheWatchIsKeptApart) {
  project::CCommon& common = host.session().common();
  const int indicator = face("Индикатор_1"), watched = face("Контроль_1");
  const int indicatorDesign = common.findTwin(indicator), watchedDesign = common.findTwin(watched);
  ASSERT_GE(indicatorDesign, 0);
  ASSERT_GE(watchedDesign, 0);
  ASSERT_FALSE(common.record(indicatorDesign).isDebug);

  Listener browser(origin());
  ASSERT_TRUE(browser.open(port));
  EXPECT_TRUE(pumpUntil([&] { return numbers(browser, indicator).size() >= 3; }, 5000))
      << "the unwatched indicator's values did not arrive";
  EXPECT_TRUE(reports(indicatorDesign));
  EXPECT_FALSE(reports(indicator)) << "one twin reports for the view";

  // The watch of the watched indicator ends in the editor: its face stays live.
  for (int r : {watched, watchedDesign}) runtime::setWatched(common, r, false);
  EXPECT_TRUE(reports(watchedDesign));
  EXPECT_FALSE(reports(watched));
  const std::size_t before = numbers(browser, watched).size();
  EXPECT_TRUE(pumpUntil([&] { return numbers(browser, watched).size() >= before + 3; }, 5000));

  // Watched again, then the server stops: the watch goes on, the rest is silent.
  for (int r : {watched, watchedDesign}) runtime::setWatched(common, r, true);
  server.reset();
  EXPECT_TRUE(reports(watched));
  EXPECT_TRUE(reports(watchedDesign));
  EXPECT_FALSE(reports(indicatorDesign));
  EXPECT_FALSE(reports(common.findTwin(face("Генератор_1"))));
}
