// The report component through its module, as the host drives it.

#include <QFileInfo>

#include "automation/classregistry.h"
#include "automation/lentarrays.h"
#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "component_base/qovbasicole.h"
#include "platform/messagebox.h"
#include "report/reportfixture.h"
#include "support/testmodules.h"

using namespace automation;
using component_base::CQovBasicOle;
using component_base::PropertyBag;
using testsupport::BusHost;

namespace {

// Text reports start with this byte order mark, so the expected file contents below are the mark
// followed by the filled template.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Holds one report component in a BusHost, with the report folder of the base fixture as its
// current directory. The tests set its properties and deliver values through its automation
// interface, then look at the written file and at indicators linked to its contacts.
class ReportControlTest : public testsupport::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    ASSERT_TRUE(testsupport::registerTestModules());
    // The report's script holder needs the script control.
    static const bool registered =
        succeeded(classes::registerModule(QStringLiteral(STENDOR_REPORT_MODULE))) &&
        succeeded(classes::registerModule(QStringLiteral(STENDOR_SCRIPT_CONTROL_MODULE)));
    // The registration above runs once per process and its result is kept, so after a failure
    // every later test of this fixture stops here too.
    ASSERT_TRUE(registered);
    report = host.create("QOV.Report.1");
    ASSERT_GE(report, 0);
  }
  IDispatch* rep() { return host.dispatch(report); }
  CQovBasicOle& base() { return *dynamic_cast<CQovBasicOle*>(rep()); }
  QString text(DISPID id) { return getTextProperty(rep(), id); }
  // A failed ASSERT_TRUE in a helper returns from the helper only; the test is marked as failed
  // but carries on.
  void put(DISPID id, const Variant& v) { ASSERT_TRUE(succeeded(putProperty(rep(), id, v))); }
  // Calls the report's input directly instead of sending over the bus. The contact is the report's
  // own number, and the sender's window tells the report where the value came from, which decides
  // whether it is accepted and who gets the acknowledgement.
  void deliver(int sender, int contact, const QString& t, std::int32_t value, std::int32_t type) {
    invokeMethod(rep(), dispid::RefreshData,
                 {Variant::i4(static_cast<std::int32_t>(host.window(sender))), Variant::i4(contact),
                  Variant::text(t), Variant::i4(value), Variant::i4(type)});
  }
  // An indicator linked at the report's contact: it shows what the report sends there.
  int watcher(int reportContact) {
    const int i = host.create("QOV.Indicator.1");
    host.link(report, reportContact, i, 1);
    return i;
  }
  QString shown(int indicator) { return getTextProperty(host.dispatch(indicator), 2); }
  // Auto naming into the current directory with a template of these markers.
  void prepare(const QByteArray& templ) {
    // The relative template name is resolved against the current directory, where write() has just
    // put the file. Until a name arrives at contact 2, the automatic name is empty and the report
    // goes to ".txt".
    write(QStringLiteral("t.txt"), templ);
    put(3, Variant::text(QStringLiteral("t.txt")));
    put(8, Variant::boolean(true));
  }

  BusHost host;
  int report = -1;
};

}  // namespace

// The cases share one report and run in order, so each starts from what the one before left. "PDF"
// therefore shows that an unknown type turns into .dtu and does not keep the .txt set just before
// it. The precision is held to 0..6: 9 reads back as 6 and -2 as 0.
TEST_F(ReportControlTest, PropertiesReadBackAsWrittenOrClamped) {
  struct Case {
    DISPID dispid;
    Variant written;
    Variant read;
  } cases[] = {
      {10, Variant::text(QStringLiteral("Microsoft Word (.doc)")),
       Variant::text(QStringLiteral("Microsoft Word (.doc)"))},
      {10, Variant::text(QStringLiteral("Блокнот (.txt)")),
       Variant::text(QStringLiteral("Блокнот (.txt)"))},
      {10, Variant::text(QStringLiteral("PDF")),
       Variant::text(QStringLiteral("Файл результатов (.dtu)"))},
      {13, Variant::text(QStringLiteral("Точка")), Variant::text(QStringLiteral("Точка"))},
      {13, Variant::text(QStringLiteral("запятая")), Variant::text(QStringLiteral("Точка"))},
      {13, Variant::text(QStringLiteral("Запятая")), Variant::text(QStringLiteral("Запятая"))},
      {7, Variant::i4(9), Variant::i4(6)},
      {7, Variant::i4(-2), Variant::i4(0)},
      {7, Variant::i4(3), Variant::i4(3)},
      {4, Variant::boolean(true), Variant::boolean(true)},
      {9, Variant::text(QStringLiteral("out")), Variant::text(QStringLiteral("out"))},
  };
  for (const Case& c : cases) {
    put(c.dispid, c.written);
    Variant v;
    // The value is requested in the type of the expected one, and both are compared as text, so
    // one table can hold texts, numbers and booleans.
    ASSERT_TRUE(succeeded(getProperty(rep(), c.dispid, c.read.type(), v))) << c.dispid;
    EXPECT_EQ(v.toText(), c.read.toText()) << c.dispid;
  }
  EXPECT_TRUE(base().isModified());
  DISPID id = 0;
  // Members can be looked up by a Russian name as well as by an English one.
  ASSERT_TRUE(succeeded(rep()->getIdOfName(QStringLiteral("Тип отчета"), &id)));
  EXPECT_EQ(id, 10);
  ASSERT_TRUE(succeeded(rep()->getIdOfName(QStringLiteral("FileTemplateName"), &id)));
  EXPECT_EQ(id, 3);
  // CaptionVisible is described but not served.
  const TypeInfo* info = rep()->typeInfo();
  // Gives a readable marker for a missing member, so the comparison fails with "<absent>" in its
  // message.
  auto help = [info](DISPID dispid) {
    for (const VarDesc& v : info->vars)
      if (v.dispid == dispid) return v.helpString;
    return QStringLiteral("<absent>");
  };
  EXPECT_EQ(help(224), QStringLiteral("Видимость надписи над компонентом"));
  EXPECT_EQ(help(236), QStringLiteral("Ширина компонента"));
  EXPECT_EQ(help(3), QStringLiteral("Имя файла-шаблона для отчета"));
  Variant v;
  EXPECT_EQ(getProperty(rep(), 224, VT_BOOL, v), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ReportControlTest, ItDeclaresSevenContactsOnABlockOfItsOwn) {
  const auto& c = base().contacts();
  // This has to stop the test on a mismatch, because the loop below indexes seven elements.
  ASSERT_EQ(c.size(), 7u);
  // Both arrays are indexed by contact number minus one: contact 6, the one pulsed when a report
  // is done, has type 3 and side 2.
  const int types[] = {12, 14, 4, 4, 4, 3, 20};
  const int sides[] = {1, 1, 1, 1, 1, 2, 6};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(c[i].number, i + 1);
    EXPECT_EQ(c[i].type, types[i]) << i + 1;
    EXPECT_EQ(c[i].side, sides[i]) << i + 1;
  }
  EXPECT_EQ(c[6].valueKind, 3);
  EXPECT_TRUE(base().caption().startsWith(QStringLiteral("Отчет_")));
}

TEST_F(ReportControlTest, StoredPropertiesKeepTheirVersionRules) {
  put(3, Variant::text(QStringLiteral("t.txt")));
  put(11, Variant::text(QStringLiteral("CLIP")));
  put(13, Variant::text(QStringLiteral("Точка")));
  put(10, Variant::text(QStringLiteral("Файл результатов (.dtu)")));
  PropertyBag bag;
  base().saveProperties(bag);
  // The major version sits in the high 16 bits: 0x30000 is 3.0, just as 0x10000 below is 1.0.
  EXPECT_EQ(bag.get(QStringLiteral("_Version"))->toUInt(), 0x30000u);

  // Loading into a second component shows that the values come from the bag and not from the state
  // of the first.
  const int other = host.create("QOV.Report.1");
  auto& copy = *dynamic_cast<CQovBasicOle*>(host.dispatch(other));
  copy.loadProperties(bag);
  EXPECT_EQ(getTextProperty(host.dispatch(other), 3), QStringLiteral("t.txt"));
  EXPECT_EQ(getTextProperty(host.dispatch(other), 11), QStringLiteral("CLIP"));
  EXPECT_EQ(getTextProperty(host.dispatch(other), 13), QStringLiteral("Точка"));
  EXPECT_EQ(getTextProperty(host.dispatch(other), 10), QStringLiteral("Файл результатов (.dtu)"));

  // Version 1.0 had neither the clipboard variable nor the separator.
  bag.set(QStringLiteral("_Version"), 0x10000u);
  // The bag still holds CLIP and "Точка", and so does the copy from its first load. Reading them
  // back as empty and "Запятая" shows that an old version makes the load ignore the stored values
  // and reset the properties to their defaults.
  copy.loadProperties(bag);
  EXPECT_EQ(getTextProperty(host.dispatch(other), 3), QStringLiteral("t.txt"));
  EXPECT_EQ(getTextProperty(host.dispatch(other), 11), QString());
  EXPECT_EQ(getTextProperty(host.dispatch(other), 13), QStringLiteral("Запятая"));
}

TEST_F(ReportControlTest, LinkedValuesAreRecordedAndPulsesGenerate) {
  prepare("A=&Задатчик/& T=&Текст/& I=&n/& X=&Чужой/&");
  // One digit after the separator, so the selector's 12.56 is cut to "12,5" in the file.
  put(7, Variant::i4(1));
  const int selector = host.create("QOV.Selector.1"), stranger = host.create("QOV.Selector.1");
  // The selector's values are recorded under its help string, which therefore has to match the
  // marker in the template.
  putProperty(host.dispatch(selector), dispid::sHelpString,
              Variant::text(QStringLiteral("Задатчик")));
  host.link(selector, 1, report, 1);
  // One indicator listens at the output pulsed after a report, the other at the pulse input
  // itself, where the acknowledgement comes back.
  const int done = watcher(6), status = watcher(3);
  host.setRunning(true);
  putProperty(host.dispatch(selector), 1, Variant::r4(12.56f));  // delivered by the selector
  deliver(selector, 1, QStringLiteral("Партия 7&Текст"), 0, 4);
  deliver(selector, 1, QStringLiteral("n"), 42, 0);
  deliver(stranger, 1, QStringLiteral("Чужой"), 1, 0);  // not linked: ignored
  // Contact 2 takes the file name; the extension .txt is added when the report is made.
  deliver(selector, 2, QStringLiteral("day"), 0, 4);
  deliver(selector, 3, QString(), 0, 0);  // a pulse of 0 does nothing
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("day.txt"))));
  EXPECT_EQ(shown(done), QString());
  deliver(selector, 3, QString(), 1, 0);
  // The stranger's value was never recorded, and with replacing of leftovers still off its marker
  // stays in the text as it is.
  EXPECT_EQ(read(QStringLiteral("day.txt")), kUtf8Bom + "A=12,5 T=Партия 7 I=42 X=&Чужой/&");
  EXPECT_EQ(shown(done), QStringLiteral("1"));
  EXPECT_EQ(shown(status), QStringLiteral("0"));  // "setStatus" acknowledges the pulse

  // Stopping empties the database: the next report has only leftovers, replaced when asked.
  host.setRunning(false);
  // The name "day" survives the stop, so the next pulse overwrites the same file. Property 5 turns
  // on the dashes for markers without a value.
  put(5, Variant::boolean(true));
  deliver(selector, 3, QString(), 1, 0);
  EXPECT_EQ(read(QStringLiteral("day.txt")), kUtf8Bom + "A=- T=- I=- X=-");
}

TEST_F(ReportControlTest, NamesOnlyCountWithAutoNamingAndStayInTheFolder) {
  prepare("v");
  const int sender = host.create("QOV.TextInput.1");
  host.link(sender, 1, report, 2);
  const int done = watcher(6);
  // The recorded boxes outlive a single test, so they are cleared here to make the counts below
  // start from zero.
  platform::clearRecordedMessageBoxes();
  deliver(sender, 2, QStringLiteral("../escape"), 0, 4);
  deliver(sender, 3, QString(), 1, 0);
  EXPECT_FALSE(QFileInfo::exists(cwd + QStringLiteral("/../escape.txt")));
  // A refused name writes nothing at all (not even the file of the empty name), says so and
  // still pulses.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".txt"))));
  EXPECT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(host.eventsOf(112).size(), 1u);
  EXPECT_EQ(shown(done), QStringLiteral("1"));

  // With automatic naming off, a delivered name is dropped and not kept for later. Once it is on
  // again, "../escape" is still the current name, and the next pulse is refused a second time.
  put(8, Variant::boolean(false));
  deliver(sender, 2, QStringLiteral("ignored"), 0, 4);  // auto naming off: the path stays
  put(8, Variant::boolean(true));
  deliver(sender, 3, QString(), 1, 0);
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ignored.txt"))));
  EXPECT_EQ(platform::recordedMessageBoxes().size(), 2u);  // still the refused name
  // An empty delivery clears the refused name, and reports are written again.
  deliver(sender, 2, QString(), 0, 4);  // no name: the file of the empty name again
  deliver(sender, 3, QString(), 1, 0);
  EXPECT_EQ(read(QStringLiteral(".txt")), kUtf8Bom + "v");
}

TEST_F(ReportControlTest, AStoredTypeOutsideTheFourGeneratesNothingButPulses) {
  prepare("v");
  PropertyBag bag;
  base().saveProperties(bag);
  // Property 10 turns unknown texts into .dtu, so a type outside the four is put in through the
  // stored properties. The bag was saved after prepare(), so loading it also brings back the
  // template and the automatic naming.
  bag.set(QStringLiteral("Вид отчета"), 7);
  base().loadProperties(bag);
  const int done = watcher(6);
  platform::clearRecordedMessageBoxes();
  deliver(done, 3, QString(), 1, 0);
  // The done pulse is sent even though nothing was generated, so whatever waits for it does not
  // hang.
  EXPECT_EQ(shown(done), QStringLiteral("1"));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".txt"))));
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());

  put(10, Variant::text(QStringLiteral("Microsoft Excel (.xls)")));
  deliver(done, 3, QString(), 1, 0);
  // The boxes are not cleared between the two pulses: a count of one means that the unknown type
  // stayed silent and the failed Excel report spoke once.
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes().back().text,
            QStringLiteral("Невозможно сохранить отчет в выбранном формате!"));
}

TEST_F(ReportControlTest, OnlyPulsesOfOneAreAcknowledged) {
  prepare("v");
  // Contacts 3, 4 and 5 are the pulse inputs. Each gets an indicator linked to that very contact,
  // which both sends the pulse and shows the answer.
  for (int contact : {3, 4, 5}) {
    const int partner = watcher(contact);
    deliver(partner, contact, QString(), 0, 0);
    // An empty display means that nothing was sent back, whereas an acknowledgement shows as "0".
    EXPECT_EQ(shown(partner), QString()) << contact;
    deliver(partner, contact, QString(), 1, 0);
    EXPECT_EQ(shown(partner), QStringLiteral("0")) << contact;  // "setStatus"
  }
}

// The acknowledgement goes back to the source from inside the source's own delivery: it is a
// reply from an input, which the bus's loop cut lets through.
TEST_F(ReportControlTest, APulseDeliveredOverTheBusIsAcknowledgedToItsSource) {
  prepare("v");
  const int source = host.create("QOV.TestRelay.1");
  host.link(source, 2, report, 3);
  host.setRunning(true);
  // Linking and starting may leave events behind; clearing them makes the check at the end speak
  // only of the pulse.
  host.clearEvents();
  auto* sender =
      dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(host.window(source)));
  ASSERT_NE(sender, nullptr);
  // The relay sends from its own contact 2, so the pulse travels the link to the report's contact
  // 3, unlike deliver(), which goes around the bus.
  sender->SendContactValue(2, QString(), 1, 0);
  EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".txt"))));
  // Exactly one value came back, so the reply did not set off another round between the two
  // components.
  EXPECT_EQ(getIntProperty(host.dispatch(source), 2), 1);  // what reached the relay
  EXPECT_EQ(getTextProperty(host.dispatch(source), 4), QStringLiteral("setStatus"));
  EXPECT_TRUE(host.eventsOf(112).empty());  // no loop was cut
}

TEST_F(ReportControlTest, ArraysLentByTheSenderAreRecordedElementByElement) {
  prepare("U=&U/& 1=&1_U/& 3=&3_U/& 4=&4_U/& N=&N/& 2=&2_N/&");
  put(7, Variant::i4(2));  // numbers are cut to the precision when they are recorded
  // Passes an array reference with its element count and kind to contact 1. The sender is 0 and
  // nothing is linked, yet the arrays are recorded.
  auto deliverArray = [&](const QString& name, std::int32_t reference, std::int32_t count,
                          std::int32_t code) {
    invokeMethod(rep(), dispid::RefreshData2,
                 {Variant::i4(0), Variant::i4(1), Variant::text(name), Variant::i4(reference),
                  Variant::i4(count), Variant::i4(code)});
  };
  // The loans below are views of these vectors, so the vectors are declared outside the blocks and
  // outlive them.
  const std::vector<float> u{1.5f, 2.25f, 3.f};
  const std::vector<QString> n{QStringLiteral("альфа"), QStringLiteral("бета")};
  {
    // The block bounds the loan: its reference ends with the closing brace, so the report must
    // have copied what it needs during the call.
    const automation::LentArray loan{std::span<const float>(u)};
    deliverArray(QStringLiteral("U"), loan.reference(), 3, component_base::kArrayFloats);
    // A count beyond what was lent, or the other kind of element, records nothing.
    deliverArray(QStringLiteral("X"), loan.reference(), 4, component_base::kArrayFloats);
    deliverArray(QStringLiteral("Y"), loan.reference(), 3, component_base::kArrayTexts);
  }
  {
    const automation::LentArray loan{std::span<const QString>(n)};
    deliverArray(QStringLiteral("N"), loan.reference(), 2, component_base::kArrayTexts);
  }
  deliverArray(QStringLiteral("Z"), 1, 1, component_base::kArrayFloats);  // the loan has ended
  deliver(0, 2, QStringLiteral("arrays"), 0, 4);
  deliver(0, 3, QString(), 1, 0);
  // The plain names give the last elements, 3 and "бета". U has no fourth element, so that marker
  // stays, since replacing leftovers is off by default.
  EXPECT_EQ(read(QStringLiteral("arrays.txt")), kUtf8Bom + "U=3 1=1,5 3=3 4=&4_U/& N=бета 2=бета");
}
