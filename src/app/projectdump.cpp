/*
 * Writes a project session as JSON in one forward pass over a single writer: settings, pages,
 * component records, alarms, then the journal and the recorded message boxes. The two write
 * helpers add one key with its array to whatever object is open, so they belong between the
 * beginObject and endObject of their record. Sections appear even when empty, while keys that
 * apply only to some records are left out elsewhere. The string form only decodes the UTF-8 form,
 * so both carry the same content.
 */
#include "app/projectdump.h"

#include "app/jsonwriter.h"
#include "automation/dispatchcall.h"
#include "platform/messagebox.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/linkrules.h"
#include "views/basic.h"
#include "views/childframe.h"

namespace app {

using project::CCommon;
using project::ComponentRecord;

namespace {

// The first match wins, so the order matters. The deleted group box id is tested before
// isGroupBox(), and the link id counts as deleted only because real links have already returned. A
// record with neither a control nor a GUID is also "deleted"; what remains is split into operator
// and design views.
const char* kindOf(const ComponentRecord& r) {
  if (r.isLink) return "link";
  if (r.progId == QLatin1String(project::kDeletedGroupBoxProgId)) return "deleted";
  if (r.isGroupBox()) return "groupbox";
  if (r.progId == QLatin1String(project::kLinkProgId) || (!r.control && r.guid().isNull()))
    return "deleted";
  return r.isOperatorView ? "operator" : "design";
}

// Gives -1 when the record has no host view or the view is not a CBasic: the dynamic_cast yields
// null in both cases, so the frame is never asked for through a null pointer.
int pageOf(const std::vector<project::PageRecord>& pages, const ComponentRecord& r) {
  auto* view = dynamic_cast<views::CBasic*>(r.hostView);
  return view ? project::pageIndexOfFrame(pages, view->frame()) : -1;
}

// The key is written for every record, so a reader finds an empty array, not a missing key, for
// operator views, links and group boxes. For the others only the first presentCount() slots are
// listed.
void writeContacts(JsonWriter& w, const ComponentRecord& r, const DumpOptions& options) {
  w.key("contacts").beginArray();
  if (!r.isOperatorView && !r.isLink && !r.isGroupBox()) {
    const int present = r.contacts.presentCount();
    for (int i = 0; i < present; ++i) {
      const project::ContactSlot& s = r.contacts[i];
      w.beginObject();
      w.key("number").value(s.number).key("type").value(s.type).key("side").value(s.side);
      w.key("name").value(s.name).key("connected").value(s.connected != 0);
      // The four value keys appear together or not at all, depending on the option; the formatted
      // "value" stands beside the raw float, integer and text fields of the slot.
      if (options.withValues) {
        w.key("value").value(runtime::ContactValueText(s));
        w.key("float").value(static_cast<double>(s.valueFloat));
        w.key("int").value(s.valueInt).key("text").value(s.valueText);
      }
      w.endObject();
    }
  }
  w.endArray();
}

void writeContactSettings(JsonWriter& w, const ComponentRecord& r) {
  w.key("contactSettings").beginArray();
  for (const project::ContactSetting& s : r.contactSettings.entries()) {
    const project::ContactAlarmLimits& a = s.alarm;
    w.beginObject();
    w.key("contact").value(s.contact).key("record").value(s.record);
    w.key("alarms").value(a.enabled);
    // An unset limit leaves its key out, which keeps it distinct from a limit of 0. With high = 80
    // and the other three unset, only "high": 80 is written.
    auto level = [&w](const char* name, const std::optional<double>& v) {
      if (v) w.key(name).value(*v);
    };
    level("highHigh", a.highHigh);
    level("high", a.high);
    level("low", a.low);
    level("lowLow", a.lowLow);
    w.key("deadband").value(a.deadband);
    w.key("onDelayMs").value(static_cast<long long>(a.onDelayMs));
    w.key("priority").value(a.priority).key("message").value(a.message);
    w.key("suppressedByDesign").value(a.suppressedByDesign);
    w.endObject();
  }
  w.endArray();
}

}  // namespace

// The outer object stays open from here to the last endObject, and each section must close what it
// opens before the next key is written.
QByteArray dumpProjectUtf8(project::Session& session, const JournalEntries& journal,
                           const DumpOptions& options) {
  const project::ProjectState& state = session.state();
  const CCommon& common = session.common();
  JsonWriter w;
  w.beginObject();
  w.key("path").value(state.loadedFilePath);
  w.key("xmlVersion").value(state.projectXmlVersion);
  w.key("checkConfiguration").value(state.checkConfiguration);
  const project::CompileParams& cp = state.compileParams;
  w.key("compileParams").beginObject();
  w.key("AsDialog").value(cp.asDialog).key("AsFullWindowMax").value(cp.asFullWindowMax);
  w.key("CX").value(cp.cx).key("CY").value(cp.cy);
  w.key("SaveConfigOnClose").value(cp.saveConfigOnClose);
  w.endObject();

  w.key("pages").beginArray();
  for (const project::PageRecord& p : session.pages()) {
    w.beginObject();
    w.key("name").value(p.name);
    w.key("backColor").value(static_cast<long long>(p.backColor));
    w.key("foreColor").value(static_cast<long long>(p.foreColor));
    w.key("startVisibility").value(p.startVisibility != 0);
    w.key("coordinateGrid").value(p.coordinateGrid != 0);
    w.key("left").value(p.left).key("top").value(p.top);
    w.key("right").value(p.right).key("bottom").value(p.bottom);
    w.endObject();
  }
  w.endArray();

  w.key("records").beginArray();
  // The loop position is written as "index" and also passed to findTwin(), so both refer to the
  // same record table.
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    w.beginObject();
    w.key("index").value(i).key("kind").value(QString::fromLatin1(kindOf(r)));
    w.key("progId").value(r.progId).key("guid").value(r.guid().toString());
    w.key("caption").value(r.caption).key("page").value(pageOf(session.pages(), r));
    w.key("live").value(r.hasLiveControl());
    // Four bare numbers in the order left, top, right, bottom. The last two are edges, not a size:
    // left 10 and right 110 mean a width of 100.
    w.key("rect")
        .beginArray()
        .value(r.rect.left)
        .value(r.rect.top)
        .value(r.rect.right)
        .value(r.rect.bottom)
        .endArray();
    w.key("sortIndex").value(r.sortIndex).key("isDebug").value(r.isDebug != 0);
    w.key("twin").value(common.findTwin(i));
    writeContacts(w, r, options);
    writeContactSettings(w, r);
    // A built program keeps only the operator twins: what their faces show is where its values
    // are seen.
    if (options.withValues && r.isOperatorView && r.dispatch())
      w.key("shown").value(automation::getTextProperty(r.dispatch(), 2));
    // The same flag makes kindOf() answer "link", so this object is present exactly when "kind" is
    // "link".
    if (r.isLink) {
      const project::LinkData& l = r.link;
      w.key("link").beginObject();
      w.key("firstRecord").value(l.firstRecord).key("firstContact").value(l.firstContNum);
      w.key("secondRecord").value(l.secondRecord).key("secondContact").value(l.secondContNum);
      w.key("color").value(static_cast<long long>(r.linkColor));
      // The key "sameView" carries the field samePage.
      w.key("isVertical").value(r.isVertical != 0).key("sameView").value(l.samePage != 0);
      w.endObject();
    }
    w.endObject();
  }
  w.endArray();

  w.key("alarms").beginArray();
  const alarms::AlarmTable& alarmTable = session.alarms();
  // The alarm's own value is written whatever withValues says; that option affects only the
  // contacts and the "shown" text of the records.
  for (int i = 0; i < alarmTable.count(); ++i) {
    const alarms::AlarmRecord& a = alarmTable.alarm(i);
    w.beginObject();
    w.key("index").value(i).key("source").value(a.sourceRecord).key("caption").value(a.caption);
    w.key("contact").value(a.contact);
    w.key("level").value(QString::fromLatin1(alarms::levelName(a.level)));
    w.key("state").value(QString::fromLatin1(alarms::stateName(a.status.state)));
    w.key("priority").value(a.priority).key("message").value(a.message).key("value").value(a.value);
    w.key("raisedMs").value(static_cast<long long>(a.raisedMs));
    w.key("acknowledgedMs").value(static_cast<long long>(a.acknowledgedMs));
    w.key("acknowledgedBy").value(a.acknowledgedBy);
    w.key("clearedMs").value(static_cast<long long>(a.clearedMs));
    w.key("changedMs").value(static_cast<long long>(a.changedMs));
    w.endObject();
  }
  w.endArray();

  w.key("journal").beginArray();
  // The journal comes from the caller, not from the session, and keeps the order it was passed in.
  for (const JournalEntry& e : journal) {
    w.beginObject();
    w.key("level")
        .value(e.level)
        .key("code")
        .value(static_cast<long long>(e.code))
        .key("text")
        .value(e.text);
    w.endObject();
  }
  w.endArray();

  w.key("messages").beginArray();
  // These boxes come from the platform layer without reference to the session passed in.
  for (const auto& box : platform::recordedMessageBoxes()) {
    w.beginObject();
    w.key("text").value(box.text).key("caption").value(box.caption);
    w.endObject();
  }
  w.endArray();
  w.endObject();
  // Taken only after the outermost object is closed, since the text is complete JSON only then.
  return w.takeUtf8();
}

// The UTF-8 bytes live until the conversion ends, so both forms are in memory for a moment; for a
// large project dumpProjectUtf8() needs less.
QString dumpProject(project::Session& session, const JournalEntries& journal,
                    const DumpOptions& options) {
  return QString::fromUtf8(dumpProjectUtf8(session, journal, options));
}

}  // namespace app
