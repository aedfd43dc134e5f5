// The alarm banner against a host that answers its question (event 110) from a list of lines: it
// shows what the host gives, newest first, as many as fit; it asks again without taking lines
// while the host's version stands; each banner gets a caption of its own.

#include <gtest/gtest.h>
#include <QTest>
#include <algorithm>

#include "automation/alarmlines.h"
#include "automation/classregistry.h"
#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "platform/widgets/windowops.h"
#include "support/testmodules.h"

using namespace automation;

namespace {

// Plays the host's half of a versioned exchange: argument 0 is the number of lines wanted,
// argument 1 the version the banner already holds, argument 2 the place for the encoded lines.
// Both of the latter are written through references.
class AlarmHost : public testsupport::BusHost {
 public:
  void onControlEvent(int controlId, DISPID dispid, std::span<Variant> args) override {
    BusHost::onControlEvent(controlId, dispid, args);
    if (dispid != kAlarmLinesEvent || args.size() < 3) return;
    ++asked;
    askedFor = args[0].toInt();
    // Equal versions end the request here, so nothing is written back and only asked has grown.
    if (args[1].isByRef() && args[1].target().toInt64() == version) return;
    // Takes lines from the front, so a test must list them newest first. With askedFor 2 and three
    // lines, the first two go out.
    const std::vector<AlarmLine> cut(
        lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(
                                           askedFor, static_cast<std::ptrdiff_t>(lines.size())));
    if (args[2].isByRef()) args[2].target() = Variant::text(encodeAlarmLines(cut));
    // The banner gets the version along with the lines; handing it back next time is what makes
    // the comparison above succeed.
    if (args[1].isByRef()) args[1].target() = Variant::i8(version);
    ++answered;
  }
  std::vector<AlarmLine> lines;
  std::int64_t version = 0;
  // asked minus answered is the number of requests that found the version unchanged.
  int asked = 0, answered = 0, askedFor = 0;
};

class AlarmBannerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(testsupport::registerTestModules());
    ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_ALARMBANNER_MODULE))));
  }
  // The frame and the view are shown as well as the widget, since Qt keeps a child invisible until
  // its ancestors are shown.
  int banner(int height) {
    const int b = host.create("QOV.AlarmBanner.1", true);
    putProperty(host.dispatch(b), dispid::Width, Variant::i4(400));
    putProperty(host.dispatch(b), dispid::Height, Variant::i4(height));
    QWidget* w = platform::widgetFromHandle(host.window(b));
    w->resize(400, height);
    host.frame.show();
    host.operatorView->show();
    w->show();
    return b;
  }
  QString shown(int b) {
    Variant lines;
    EXPECT_EQ(invokeMethod(host.dispatch(b), 1, {}, &lines), S_OK);
    return lines.toText();
  }
  AlarmHost host;
};

// Captions go through fromUtf8 because the tests use Cyrillic ones; the states are plain ASCII.
AlarmLine line(std::int64_t t, const char* caption, const char* state = "active-unacknowledged") {
  return {t, 2, QString::fromLatin1(state), QString::fromUtf8(caption), QStringLiteral("вне")};
}

}  // namespace

TEST_F(AlarmBannerTest, ShowsTheHostsLinesAsFitAndTakesThemOnlyWhenChanged) {
  host.lines = {line(3600000, "новая"), line(1800000, "старая", "cleared-unacknowledged"),
                line(0, "первая")};
  host.version = 7;
  const int b = banner(50);
  // Polling runs the event loop, which lets the banner ask by itself. Waiting for text matters, as
  // splitting an empty string still yields one element.
  QTRY_VERIFY_WITH_TIMEOUT(!shown(b).isEmpty(), 2000);
  const QStringList lines = shown(b).split(u'\n');
  ASSERT_GE(host.askedFor, 1);
  EXPECT_EQ(lines.size(), std::min(3, host.askedFor));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("новая: вне"))) << lines[0].toStdString();
  EXPECT_LT(host.askedFor, 3) << "a banner 50 pixels high has room for fewer than three lines";

  // Asking on while nothing changes takes no lines.
  const int answered = host.answered;
  // The wait must keep the event loop turning, or no further request could arrive and the
  // unchanged answered count would prove nothing.
  QTest::qWait(600);
  EXPECT_GT(host.asked, 2);
  EXPECT_EQ(host.answered, answered);

  host.lines = {};
  // The version has to move with the lines; left at 7, the host would return early and the old
  // text would stay.
  host.version = 8;
  QTRY_VERIFY_WITH_TIMEOUT(shown(b).isEmpty(), 2000);

  // A taller banner asks for more lines at once, though the version stands.
  host.lines = {line(3, "a"), line(2, "b"), line(1, "c")};
  host.version = 9;
  QWidget* w = platform::widgetFromHandle(host.window(b));
  w->resize(400, 200);
  QTRY_COMPARE_WITH_TIMEOUT(shown(b).split(u'\n').size(), 3, 2000);
}

TEST_F(AlarmBannerTest, EachBannerHasACaptionOfItsOwn) {
  const int a = banner(40), b = banner(40);
  const QString first = getTextProperty(host.dispatch(a), dispid::Caption);
  const QString second = getTextProperty(host.dispatch(b), dispid::Caption);
  // Just the prefix is checked, because what follows it differs from banner to banner.
  EXPECT_TRUE(first.startsWith(u"Тревоги_")) << first.toStdString();
  EXPECT_NE(first, second);
}
