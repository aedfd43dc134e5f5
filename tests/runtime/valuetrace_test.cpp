#include <gtest/gtest.h>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "runtime/componentevents.h"
#include "runtime/valuetrace.h"
#include "support/nullpageview.h"
#include "views/viewsfixture.h"

using automation::Variant;

namespace {

class ValueTraceTest : public testsupport::RecordsTest {
 protected:
  void TearDown() override {
    runtime::closeValueTrace();
    RecordsTest::TearDown();
  }
  QStringList traced() {
    runtime::closeValueTrace();  // writes the buffered lines
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("values.trace"));
  testsupport::NullPageView pageView{session};
};

}  // namespace

// Each value a watched component reports is one line: the time, the record and its caption, the
// contact, the kind and the value; captions and texts that hold tabs or line breaks stay on it.
TEST_F(ValueTraceTest, EachReportedValueIsOneLineWithItsRecordContactAndKind) {
  const int record = addComponent("QOV.TestBlock.1", {{1, 1, 2}, {2, 2, 1}});
  common.record(record).caption = QStringLiteral("Счётчик\t%1");
  ASSERT_TRUE(runtime::openValueTrace(path));
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  const struct {
    automation::DISPID dispid;
    int contact;
    Variant value;
    const char* traced;
  } cases[] = {
      {161, 1, Variant::r4(41.5f), "1\tf\t41.5"},
      {162, 2, Variant::i4(-7), "2\ti\t-7"},
      {163, 2, Variant::text(QStringLiteral("две\tстроки\nтекста")), "2\tt\tдве строки текста"},
      {164, 1, Variant::i4(1025), "1\ta\t1025"},
  };
  for (const auto& c : cases) {
    std::vector<Variant> args{Variant::i4(0), Variant::i4(c.contact), c.value, Variant::i4(0)};
    runtime::dispatchComponentEvent(pageView, record, c.dispid, args);
  }
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  const QStringList lines = traced();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].traced);
    const QStringList fields = lines[static_cast<int>(k)].split(u'\t');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_GE(fields[0].toLongLong(), before);
    EXPECT_LE(fields[0].toLongLong(), after);
    EXPECT_EQ(fields[1].toInt(), record);
    EXPECT_EQ(fields[2], QStringLiteral("Счётчик %1"));
    EXPECT_EQ(fields.mid(3).join(u'\t'), QString::fromUtf8(cases[k].traced));
  }
}

// Without an open trace nothing is written, and a trace that cannot be made says so.
TEST_F(ValueTraceTest, NothingIsTracedWithoutAnOpenTrace) {
  const int record = addComponent("QOV.TestBlock.1", {{1, 1, 2}});
  std::vector<Variant> args{Variant::i4(0), Variant::i4(1), Variant::r4(1.f)};
  runtime::dispatchComponentEvent(pageView, record, 161, args);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(runtime::openValueTrace(dir.filePath(QStringLiteral("no/such/folder/trace"))));
  runtime::dispatchComponentEvent(pageView, record, 161, args);  // no crash, nothing written
}
