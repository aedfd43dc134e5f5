#include <gtest/gtest.h>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "component_base/qovbasicole.h"
#include "platform/widgets/windowops.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

class BasicComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  // Both twins of one component, introduced to each other as the loader does.
  std::pair<int, int> twins(const char* progId) {
    const int op = host.create(progId, true), design = host.create(progId);
    putProperty(host.dispatch(design), dispid::SecondIdent,
                Variant::i4(static_cast<int>(host.window(op))));
    putProperty(host.dispatch(op), dispid::SecondIdent,
                Variant::i4(static_cast<int>(host.window(design))));
    return {op, design};
  }
  template <class W>
  W* face(int i) {
    return platform::widgetFromHandle(host.window(i))->findChild<W*>();
  }
  QString shown(int i) { return getTextProperty(host.dispatch(i), 2); }
  BusHost host;
};

}  // namespace

TEST_F(BasicComponentsTest, ASelectorFeedsAnIndicatorWhileRunning) {
  auto [selOp, sel] = twins("QOV.Selector.1");
  auto [indOp, ind] = twins("QOV.Indicator.1");
  host.link(sel, 1, ind, 1);
  ASSERT_NE(face<QDoubleSpinBox>(selOp), nullptr);
  EXPECT_EQ(face<QDoubleSpinBox>(sel), nullptr);  // design twins have no face

  face<QDoubleSpinBox>(selOp)->setValue(4);  // not running: nothing travels
  EXPECT_EQ(shown(ind), QString());
  host.setRunning(true);
  face<QDoubleSpinBox>(selOp)->setValue(12.5);
  EXPECT_EQ(shown(ind), QStringLiteral("12.50"));
  EXPECT_EQ(shown(indOp), QStringLiteral("12.50"));  // the operator twin shows it too
  putProperty(host.dispatch(ind), 1, Variant::i4(0));
  putProperty(host.dispatch(sel), 1, Variant::r4(7.0f));
  EXPECT_EQ(shown(ind), QStringLiteral("7"));
  Variant v;
  getProperty(host.dispatch(selOp), 1, VT_R4, v);
  EXPECT_FLOAT_EQ(static_cast<float>(v.toDouble()), 7.0f);
}

TEST_F(BasicComponentsTest, AnIndicatorAsksForTheSelectorsValueAtStart) {
  auto [selOp, sel] = twins("QOV.Selector.1");
  auto [indOp, ind] = twins("QOV.Indicator.1");
  putProperty(host.dispatch(sel), 1, Variant::r4(3.5f));
  host.link(sel, 1, ind, 1);
  host.setRunning(true);
  invokeMethod(host.dispatch(ind), dispid::PostRunFromScada, {Variant::i4(0)});
  EXPECT_EQ(shown(ind), QStringLiteral("3.50"));
  (void)selOp;
  (void)indOp;
}

TEST_F(BasicComponentsTest, AButtonPulsesAndATextInputSendsItsText) {
  auto [btnOp, btn] = twins("QOV.Button.1");
  auto [txtOp, txt] = twins("QOV.TextInput.1");
  const int a = host.create("QOV.Indicator.1"), b = host.create("QOV.Indicator.1");
  host.link(btn, 1, a, 1);
  host.link(txt, 1, b, 1);
  face<QPushButton>(btnOp)->click();
  EXPECT_EQ(shown(a), QString());  // not running
  host.setRunning(true);
  face<QPushButton>(btnOp)->click();
  EXPECT_EQ(shown(a), QStringLiteral("1"));
  QLineEdit* edit = face<QLineEdit>(txtOp);
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("Партия 7"));
  emit edit->editingFinished();
  EXPECT_EQ(shown(b), QStringLiteral("Партия 7"));
  EXPECT_EQ(getTextProperty(host.dispatch(txt), 1), QStringLiteral("Партия 7"));
}

// Typing into the selector's number box works as in any spin box: the component takes each value
// the box reports without writing it back into the text under the cursor.
TEST_F(BasicComponentsTest, TypingIntoTheSelectorsNumberBoxKeepsEveryDigit) {
  auto [selOp, sel] = twins("QOV.Selector.1");
  auto [indOp, ind] = twins("QOV.Indicator.1");
  host.link(sel, 1, ind, 1);
  host.setRunning(true);
  QDoubleSpinBox* box = face<QDoubleSpinBox>(selOp);
  ASSERT_NE(box, nullptr);
  const QString point = box->locale().decimalPoint();
  for (const QString& typed : {QStringLiteral("42") + point + QStringLiteral("25"),
                               QStringLiteral("7") + point + QStringLiteral("125"),
                               QStringLiteral("7") + point + QStringLiteral("5")}) {
    SCOPED_TRACE(typed.toStdString());
    box->selectAll();
    QTest::keyClicks(box, typed);
    EXPECT_EQ(box->cleanText(), typed);  // the text under the cursor is left as typed
    EXPECT_DOUBLE_EQ(box->value(), box->locale().toDouble(typed));
    Variant v;
    ASSERT_EQ(getProperty(host.dispatch(selOp), 1, VT_R4, v), S_OK);
    EXPECT_FLOAT_EQ(static_cast<float>(v.toDouble()), static_cast<float>(box->value()));
    ASSERT_EQ(getProperty(host.dispatch(sel), 1, VT_R4, v), S_OK);  // the twin follows
    EXPECT_FLOAT_EQ(static_cast<float>(v.toDouble()), static_cast<float>(box->value()));
  }
  EXPECT_EQ(shown(ind), QStringLiteral("7.50"));  // the last value travelled on the bus
  (void)indOp;
}
