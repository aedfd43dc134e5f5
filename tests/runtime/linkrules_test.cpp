/*
 * Makes, refuses, cancels and deletes links between contacts, and checks the text shown for a
 * contact's value. A link starts with BeginLink, which puts a pending link record in the table;
 * FinishLink either completes it or leaves it pending, and CancelLink removes it. The fixture's
 * drag() runs the first two in order and reports the link's record index. The value text tests
 * need no session, just a filled contact slot.
 */
#include <QCoreApplication>

#include "automation/dispatchcall.h"
#include "platform/messages.h"
#include "platform/widgets/windowops.h"
#include "runtime/linkrules.h"
#include "views/viewsfixture.h"

using namespace runtime;

namespace {

class LinkRulesTest : public testsupport::RecordsTest {
 protected:
  // Contact numbers start at 1 and slots at 0, hence the subtraction. Type and side are copied
  // from the slot, so the contact must be declared before its end is built.
  LinkEnd end(int record, int contact) {
    const project::ContactSlot& s = common.record(record).contacts[contact - 1];
    LinkEnd e;
    e.window = e.component = common.record(record).controlWindow();
    e.record = record, e.type = s.type, e.side = s.side, e.contact = contact;
    return e;
  }
  // Drags from the output to the input; the index of the link when it was made, else -1.
  int drag(int from, int out, int to, int in) {
    // A refused link is still pending, so a further drag tries to finish that one and does not
    // begin a second; its from and out arguments are then unused.
    if (!session.linkDrag().active) BeginLink(session, end(from, out), nullptr);
    // The index is read before FinishLink, because a successful finish ends the drag.
    const int pending = session.linkDrag().pendingLink;
    return FinishLink(session, end(to, in)) ? pending : -1;
  }
};

}  // namespace

// The colour depends on both ends, not on the output alone: output type 11 gives 0x000000 into
// type 14 but 0x00DC00 into type 12. Of these pairs just 19 to 20 makes a vertical link.
TEST_F(LinkRulesTest, OnlyCompatibleContactsAreLinkedAndTheLinkTakesItsColour) {
  const struct {
    int out, in;
    bool linked;
    std::uint32_t colour;
    bool vertical;
  } cases[] = {
      {1, 2, true, 0x008000, false},   {1, 8, true, 0x008000, false},
      {1, 4, false, 0, false},         {7, 2, true, 0x00B0B0, false},
      {7, 4, true, 0x00B0B0, false},   {9, 10, false, 0, false},
      {9, 12, true, 0x959500, false},  {11, 14, true, 0x000000, false},
      {11, 12, true, 0x00DC00, false}, {19, 20, true, 0x098AFF, true},
      {13, 14, true, 0x000000, false}, {0, 2, false, 0, false},
  };
  for (const auto& c : cases) {
    // Each triple is contact number, side and type, with side 2 for an output and 1 for an input.
    // New components in each round keep earlier links from influencing the result.
    const int a = addComponent("QOV.TestBlock.1", {{1, 2, c.out}});
    const int b = addComponent("QOV.TestBlock.1", {{1, 1, c.in}});
    const int link = drag(a, 1, b, 1);
    EXPECT_EQ(link >= 0, c.linked) << c.out << "->" << c.in;
    if (link >= 0) {
      EXPECT_EQ(common.record(link).linkColor, c.colour) << c.out << "->" << c.in;
      EXPECT_EQ(common.record(link).isVertical != 0, c.vertical);
      EXPECT_TRUE(common.record(a).contacts[0].connected);
      EXPECT_TRUE(common.record(b).contacts[0].connected);
      EXPECT_EQ(common.record(link).link.secondHostGuid, common.record(b).guid());
    }
    CancelLink(session);  // a refused link stays pending until Esc
    EXPECT_FALSE(session.linkDrag().active);
  }
}

TEST_F(LinkRulesTest, TheSameLinkTwiceStaysPendingAndEscRemovesIt) {
  const int a = addComponent("QOV.TestBlock.1", {{1, 2, 1}});
  const int b = addComponent("QOV.TestBlock.1", {{1, 1, 2}});
  ASSERT_GE(drag(a, 1, b, 1), 0);
  const int before = common.recordCount();
  EXPECT_EQ(drag(a, 1, b, 1), -1);
  EXPECT_TRUE(session.linkDrag().active);
  // A second contact number of -1 marks a link whose far end is still loose. Its record already
  // counts in the table, hence the one extra below.
  EXPECT_EQ(common.record(session.linkDrag().pendingLink).link.secondContNum, -1);
  EXPECT_EQ(common.recordCount(), before + 1);
  // A click on the link's own first contact changes nothing either.
  EXPECT_FALSE(FinishLink(session, end(a, 1)));
  CancelLink(session);
  // Cancelling takes the pending record out of the table altogether, unlike deleting a component,
  // which keeps its place.
  EXPECT_EQ(common.recordCount(), before);
  EXPECT_EQ(common.linkCount(), 1);
}

TEST_F(LinkRulesTest, TheCollectingGeneratorTakesEachInputFromOneKindOfGenerator) {
  const int saw = addComponent("QOV.GeneratorSaw.1", {{1, 2, 1}});
  const int sinus = addComponent("QOV.GeneratorSinus.1", {{1, 2, 1}});
  std::initializer_list<std::array<int, 3>> inputs = {
      {1, 1, 2}, {2, 1, 2}, {3, 1, 2}, {4, 1, 2},  {5, 1, 2},  {6, 1, 2},
      {7, 1, 2}, {8, 1, 2}, {9, 1, 2}, {10, 1, 2}, {11, 1, 2}, {12, 1, 2}};
  const int all = addComponent("QOV.GeneratorAll.1", inputs);
  // Input 12 accepts the saw generator and rejects the sinus one, while input 9 accepts the sinus
  // one.
  const int kept = drag(saw, 1, all, 12);
  ASSERT_GE(kept, 0);
  EXPECT_TRUE(common.record(kept).isLink);
  const int count = common.recordCount();
  const int removed = drag(sinus, 1, all, 12);
  // FinishLink reports success even for the link it then removes, so a non-negative index from
  // drag() does not prove that the record still exists. Here the unchanged record count shows that
  // it is gone.
  ASSERT_GE(removed, 0);  // made, announced, then taken out of the table again
  EXPECT_EQ(common.recordCount(), count);
  EXPECT_EQ(common.linkCount(), 1);
  EXPECT_GE(drag(sinus, 1, all, 9), 0);
  EXPECT_EQ(common.linkCount(), 2);
}

TEST_F(LinkRulesTest, AnInitializationComponentHearsOfItsNewLink) {
  const int a = addComponent("QOV.TestBlock.1", {{1, 2, 11}});
  const int init = addComponent("QOV.Initialization.1", {{1, 1, 12}});
  automation::IDispatch* disp = common.record(init).dispatch();
  automation::putProperty(disp, 10, automation::Variant::boolean(true));  // empty the call log
  ASSERT_GE(drag(a, 1, init, 1), 0);
  // Lets queued events run before the component's call log is read through property 8.
  QCoreApplication::processEvents();
  EXPECT_TRUE(automation::getTextProperty(disp, 8).startsWith(QStringLiteral("Initialization")));
}

TEST_F(LinkRulesTest, DeletingKeepsIndicesAndNeutralisesWhatWentAway) {
  const int a = addComponent("QOV.TestBlock.1", {{1, 2, 1}});
  const int b = addComponent("QOV.TestBlock.1", {{1, 1, 2}});
  const int c = addComponent("QOV.TestBlock.1", {{1, 1, 2}});
  const int ab = drag(a, 1, b, 1), ac = drag(a, 1, c, 1);
  ASSERT_GE(ab, 0);
  ASSERT_GE(ac, 0);
  // The group box is a record without a control, so deleting it must not reach the callback that
  // collects destroyed components.
  const int box = common.appendRecord(platform::Guid::create(), QStringLiteral("GroupBox"));
  std::vector<int> destroyed;
  common.selection() = {b, box};
  DeleteSelection(common, [&](int r) { destroyed.push_back(r); });
  EXPECT_EQ(destroyed, (std::vector<int>{b}));
  EXPECT_FALSE(common.record(b).control);
  // The record stays as an empty shell, without control or guid, so the indices of the records
  // behind it remain valid.
  EXPECT_TRUE(common.record(b).guid().isNull());
  EXPECT_FALSE(common.record(ab).isLink);  // the link to b went with it
  EXPECT_TRUE(common.record(ac).isLink);
  EXPECT_EQ(common.record(box).progId, QStringLiteral("DeletedGroupBox"));
  EXPECT_TRUE(common.selection().empty());
  const int count = common.recordCount();
  const int next = addComponent("QOV.TestBlock.1");
  // Places of deleted records are not reused: the new component goes to the end. Control ids are
  // 34000 plus the index, so this also keeps a new id from repeating an old one.
  EXPECT_EQ(next, count);
  EXPECT_EQ(platform::getDlgCtrlID(common.record(next).controlWindow()), 34000 + next);
}

TEST(ContactValueText, ByType) {
  project::ContactSlot s;
  // All three values are filled with different contents, so the text reveals which of them the
  // type selects.
  s.valueFloat = 1.5f, s.valueInt = 1, s.valueText = QStringLiteral("abc");
  const struct {
    int type;
    const char* text;
  } cases[] = {{1, "1.500000"}, {2, "1.500000"}, {3, "TRUE"}, {4, "TRUE"},
               {13, "abc"},     {14, "abc"},     {5, "---"},  {0, "---"}};
  for (const auto& c : cases) {
    s.type = c.type;
    EXPECT_EQ(ContactValueText(s).toStdString(), c.text) << c.type;
  }
  s.type = 3, s.valueInt = 0;
  EXPECT_EQ(ContactValueText(s), QStringLiteral("FALSE"));
  // The -1 that COM uses for a true boolean reads as FALSE here; of the values tried for this
  // type, 1 alone gives TRUE.
  s.valueInt = -1;
  EXPECT_EQ(ContactValueText(s), QStringLiteral("FALSE"));
}

// A universal contact shows the kind of value it last received; an array its element count, the
// reported count being one more than the elements.
TEST(ContactValueText, UniversalContactsByKindAndArraysBySize) {
  using Kind = project::ContactValueKind;
  project::ContactSlot s;
  s.valueFloat = 4.0f, s.valueInt = 7, s.valueText = QStringLiteral("abc");
  // The kind matters for types 11 and 12 alone in this table; the other types ignore it. Type 2
  // shows the float though the kind says Int, and type 4 shows FALSE because the integer is 7, not
  // 1. Arrays keep the reported count in the float, so 4 gives size = 3.
  const struct {
    int type;
    Kind kind;
    const char* text;
  } cases[] = {
      {12, Kind::None, "---"},    {12, Kind::Float, "4.000000"}, {12, Kind::Int, "7"},
      {12, Kind::Text, "abc"},    {12, Kind::Array, "size = 3"}, {11, Kind::Float, "4.000000"},
      {11, Kind::Int, "7"},       {17, Kind::Array, "size = 3"}, {18, Kind::None, "size = 3"},
      {2, Kind::Int, "4.000000"}, {4, Kind::Float, "FALSE"},     {6, Kind::Array, "---"}};
  for (const auto& c : cases) {
    s.type = c.type, s.valueKind = c.kind;
    EXPECT_EQ(ContactValueText(s).toStdString(), c.text) << c.type << " " << int(c.kind);
  }
  s.type = 18;
  // A count passed in replaces the slot's own and is shown as it is, without taking one off.
  EXPECT_EQ(ContactValueText(s, 2), QStringLiteral("size = 2"));  // the copy the watch holds
  // Zero is held at size = 0; taking one off would give -1.
  s.valueFloat = 0;
  EXPECT_EQ(ContactValueText(s), QStringLiteral("size = 0"));  // nothing reported yet
  s.type = 12, s.valueKind = Kind::Array;
  EXPECT_TRUE(ContactShowsArray(s));
  s.valueKind = Kind::Float;
  EXPECT_FALSE(ContactShowsArray(s));
}
