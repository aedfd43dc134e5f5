#include <gtest/gtest.h>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "component_base/propertyexchange.h"
#include "component_base/qovbasicole.h"
#include "platform/messagetarget.h"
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
  // A face is made when its page is first shown, as it is for whoever types into it.
  template <class W>
  W* face(int i) {
    host.frame.show();
    return unshownFace<W>(i);
  }
  template <class W>
  W* unshownFace(int i) {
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

// What is set while the page is not shown (a load, a property write, a value from the bus) is what
// the face shows once the page is shown, and what the component saves.
TEST_F(BasicComponentsTest, AFaceMadeWhenItsPageIsShownShowsWhatWasSetBefore) {
  auto [selOp, sel] = twins("QOV.Selector.1");
  auto [indOp, ind] = twins("QOV.Indicator.1");
  auto [btnOp, btn] = twins("QOV.Button.1");
  auto [txtOp, txt] = twins("QOV.TextInput.1");
  const int pulseOp = host.create("QOV.Pulse.1", true);
  putProperty(host.dispatch(selOp), 3, Variant::r4(500));   // Maximum
  putProperty(host.dispatch(sel), 1, Variant::r4(250.5f));  // the twin passes it on
  putProperty(host.dispatch(indOp), 2, Variant::text(QStringLiteral("Партия 9")));
  putProperty(host.dispatch(btnOp), 1, Variant::text(QStringLiteral("Стоп")));
  putProperty(host.dispatch(txtOp), 1, Variant::text(QStringLiteral("abc")));
  putProperty(host.dispatch(pulseOp), 1, Variant::i4(250));
  for (int op : {selOp, indOp, btnOp, txtOp, pulseOp})
    EXPECT_EQ(unshownFace<QWidget>(op), nullptr) << op;  // nobody looks: no face yet

  ASSERT_NE(face<QDoubleSpinBox>(selOp), nullptr);
  EXPECT_DOUBLE_EQ(face<QDoubleSpinBox>(selOp)->value(), 250.5);
  EXPECT_DOUBLE_EQ(face<QDoubleSpinBox>(selOp)->maximum(), 500);
  ASSERT_NE(face<QLabel>(indOp), nullptr);
  EXPECT_EQ(face<QLabel>(indOp)->text(), QStringLiteral("Партия 9"));
  ASSERT_NE(face<QPushButton>(btnOp), nullptr);
  EXPECT_EQ(face<QPushButton>(btnOp)->text(), QStringLiteral("Стоп"));
  ASSERT_NE(face<QLineEdit>(txtOp), nullptr);
  EXPECT_EQ(face<QLineEdit>(txtOp)->text(), QStringLiteral("abc"));
  ASSERT_NE(face<QLabel>(pulseOp), nullptr);
  EXPECT_EQ(face<QLabel>(pulseOp)->text(), QStringLiteral("Импульс 250 мс"));
  host.frame.hide();
  host.frame.show();
  for (int op : {selOp, indOp, btnOp, txtOp, pulseOp}) {
    EXPECT_TRUE(face<QWidget>(op)->isVisible()) << op;
    EXPECT_EQ(platform::widgetFromHandle(host.window(op))
                  ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)
                  .size(),
              1)
        << op;  // shown twice, made once
  }

  // The saved value is the one the face shows.
  component_base::PropertyBag bag;
  dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(host.window(selOp)))
      ->saveProperties(bag);
  ASSERT_TRUE(bag.get(QStringLiteral("Value")).has_value());
  EXPECT_DOUBLE_EQ(bag.get(QStringLiteral("Value"))->toDouble(), 250.5);
}

// An indicator that never received a value shows the placeholder.
TEST_F(BasicComponentsTest, AnIndicatorShownBeforeAnyValueShowsThePlaceholder) {
  const int indOp = host.create("QOV.Indicator.1", true);
  ASSERT_NE(face<QLabel>(indOp), nullptr);
  EXPECT_EQ(face<QLabel>(indOp)->text(), QStringLiteral("---"));
}

// A twin placed on a page that shows already has its face at once.
TEST_F(BasicComponentsTest, ATwinCreatedOnAShownPageHasItsFaceAtOnce) {
  host.frame.show();
  for (const char* progId :
       {"QOV.Selector.1", "QOV.Indicator.1", "QOV.Button.1", "QOV.TextInput.1", "QOV.Pulse.1"}) {
    SCOPED_TRACE(progId);
    const int op = host.create(progId, true);
    const QWidget* made = unshownFace<QWidget>(op);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isVisible());
  }
}

// The operator twin keeps its value within a new range before its face exists, as its number box
// would, and passes it to its twin; the design twin alone never bounds it.
TEST_F(BasicComponentsTest, ASelectorsRangeBoundsItsValueWithOrWithoutItsFace) {
  struct Case {
    bool shown;
    bool onOperatorTwin;
    int dispid;  // Minimum or Maximum
    float bound, expected;
  };
  const Case cases[] = {
      {false, true, 2, 45.f, 45.f},     {true, true, 2, 45.f, 45.f},
      {false, true, 3, 5.f, 5.f},       {true, true, 3, 5.f, 5.f},
      {false, true, 2, 45.0004f, 45.f}, {false, false, 2, 45.f, 12.5f},
      {false, true, 2, -3.f, 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shown " << c.shown << " operator " << c.onOperatorTwin
                                    << " dispid " << c.dispid << " bound " << c.bound);
    if (c.shown) host.frame.show();
    auto [op, design] = twins("QOV.Selector.1");
    putProperty(host.dispatch(op), 1, Variant::r4(12.5f));
    putProperty(host.dispatch(c.onOperatorTwin ? op : design), c.dispid, Variant::r4(c.bound));
    Variant v;
    for (int twin : {op, design}) {
      ASSERT_EQ(getProperty(host.dispatch(twin), 1, VT_R4, v), S_OK);
      EXPECT_FLOAT_EQ(static_cast<float>(v.toDouble()), c.expected) << twin;
    }
    host.frame.hide();
  }
}
