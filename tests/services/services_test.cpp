#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "automation/controlsite.h"
#include "automation/dispatchcall.h"
#include "platform/stendorhome.h"
#include "platform/widgets/window.h"
#include "support/testmodules.h"

using namespace automation;

namespace {

struct Events : IEventSink {
  std::vector<DISPID> fired;
  void onControlEvent(int, DISPID dispid, std::span<Variant>) override { fired.push_back(dispid); }
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  IDispatch* create(const char* clsid, int childId, IEventSink* sink = nullptr) {
    ControlCreateParams p;
    p.parent = parent.handle();
    p.controlId = childId;
    p.visible = false;
    p.sink = sink;
    auto& site = sites.emplace_back(std::make_unique<ControlSite>());
    EXPECT_EQ(site->create(*platform::Guid::parse(QString::fromLatin1(clsid)), p), S_OK);
    return site->dispatch();
  }
  platform::Window parent;
  std::vector<std::unique_ptr<ControlSite>> sites;
};

}  // namespace

TEST_F(ServicesTest, PathServiceAnswersTheFoldersAndProposesANameForSaveAs) {
  IDispatch* path = create("{81A7C169-2312-4D88-A87A-82C2FBA700E8}", 0);
  Variant key = Variant::text(QStringLiteral("InstallLocation")), result;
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
  EXPECT_EQ(result.toText(), QStringLiteral("/data/p/plan.sdx"));
}

TEST_F(ServicesTest, JournalAppendsTimestampedLines) {
  IDispatch* journal = create("{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}", 0);
  QFile::remove(platform::configFolder() + QStringLiteral("journal.log"));
  ASSERT_EQ(invokeMethod(journal, 1,
                         {Variant::i4(1), Variant::i4(static_cast<std::int32_t>(0xC0020008)),
                          Variant::text(QStringLiteral("Ошибка открытия файла проекта"))}),
            S_OK);
  QFile log(platform::configFolder() + QStringLiteral("journal.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("\t1\t0xc0020008\tОшибка открытия файла проекта\n")))
      << text.toStdString();
}

TEST_F(ServicesTest, DataServerServesItsChannelFileAndTellsWhenItChanges) {
  QDir().mkpath(platform::configFolder());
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
  ini.write(
      "[Channel10]\nid=131073\nname=U10\n[Channel2]\nid=65537\nname=U2\nvalue=1.5\ndeviceA=3\n");
  ini.close();
  QElapsedTimer t;
  t.start();
  while (events.fired.empty() && t.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(events.fired.empty());
  EXPECT_EQ(events.fired.front(), 1);

  invokeMethod(srv, 7, {}, &count);
  ASSERT_EQ(count.toInt(), 2);
  Variant id = Variant::i4(0), result;
  std::vector<Variant> args{Variant::i4(0), Variant::byRef(id)};
  invokeMethod(srv, 63, args, &result);
  EXPECT_EQ(id.toInt(), 65537);  // Channel2 before Channel10
  invokeMethod(srv, 9, {Variant::i4(1)}, &result);
  EXPECT_EQ(result.toText(), QStringLiteral("U10"));
  invokeMethod(srv, 4, {Variant::i4(0)}, &result);
  EXPECT_FLOAT_EQ(static_cast<float>(result.toDouble()), 1.5f);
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
  EXPECT_EQ(getTextProperty(unit, 900), QStringLiteral("1(VoltMeterDC)\n7(-1,2)\n11()"));
}
