/*
 * Describes a project's pages and faces as JSON and converts the single values and colours this
 * needs. pagesJson walks the records once, asks FacePages for the page of each and has faceJson
 * describe those that are on one. faceJson picks the face's kind from its ProgID, which decides
 * the settings it reads from the component, and adds the contact values that currentValues finds
 * in the two twins. Nothing is cached between calls, so each result shows the session as it was
 * during the call.
 */
#include "web/pagesjson.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "project/common.h"
#include "project/componentrecord.h"
#include "project/projecthost.h"
#include "project/session.h"
#include "project/xmlelement.h"
#include "web/trendjson.h"

namespace web {

using automation::Variant;

namespace {

struct KindName {
  FaceKind kind;
  const char* name;
  const char* progId;
};

// The last row has an empty ProgID: faceKindName finds its name here, while faceKindOf skips the
// row and gives Box only when no other one matches.
constexpr KindName kKinds[] = {
    {FaceKind::Indicator, "indicator", "QOV.Indicator.1"},
    {FaceKind::Number, "number", "QOV.Selector.1"},
    {FaceKind::Text, "text", "QOV.TextInput.1"},
    {FaceKind::Button, "button", "QOV.Button.1"},
    {FaceKind::Scope, "scope", "QOV.Scope.1"},
    {FaceKind::Spectrum, "spectrum", "QOV.Spectrum.1"},
    {FaceKind::Group, "group", project::kGroupBoxProgId},
    {FaceKind::Trend, "trend", "QOV.Trend.1"},
    {FaceKind::Banner, "banner", "QOV.AlarmBanner.1"},
    {FaceKind::Box, "box", ""},
};

// A property of the component by name, as the properties pane reads it; null when it has none.
QJsonValue componentProperty(automation::IDispatch* dispatch, const QString& name,
                             automation::VARTYPE vt) {
  automation::DISPID id = 0;
  Variant v;
  // The order matters: a null dispatch is never called, and the property is read only with an id
  // that was found.
  if (!dispatch || automation::failed(dispatch->getIdOfName(name, &id)) ||
      automation::failed(automation::getProperty(dispatch, id, vt, v)))
    return QJsonValue();
  return valueJson(v);
}

}  // namespace

FaceKind faceKindOf(const QString& progId) {
  for (const KindName& k : kKinds)
    if (*k.progId && progId == QLatin1String(k.progId)) return k.kind;
  return FaceKind::Box;
}

QString faceKindName(FaceKind kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return QString::fromLatin1(k.name);
  return QStringLiteral("box");
}

bool acceptsInput(FaceKind kind) {
  return kind == FaceKind::Number || kind == FaceKind::Text || kind == FaceKind::Button;
}

int plotContactOf(FaceKind kind) {
  return kind == FaceKind::Scope ? 1 : kind == FaceKind::Spectrum ? 2 : 0;
}

QString colourText(std::uint32_t colour) {
  // Swaps the red and blue bytes and drops the top one. 0x00FF8000 becomes 0x0080FF, and padding
  // to six digits keeps the leading zeros: "#0080ff".
  const std::uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

QJsonValue floatJson(float value) {
  if (!std::isfinite(value)) return QJsonValue();
  char text[32];
  // to_chars without a precision writes the shortest text that reads back as the same float;
  // reading that text as a double gives the number to send. 0.1f goes out as 0.1, where plain
  // widening would give 0.10000000149. The text has no terminating zero, so end.ptr marks where it
  // stops.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  double shortest = value;
  std::from_chars(text, end.ptr, shortest);
  return shortest;
}

QJsonValue valueJson(const Variant& value) {
  switch (value.type()) {
    case automation::VT_BSTR:
      return value.toText();
    case automation::VT_EMPTY:
      return QJsonValue();
    // Narrowed back to a float first, or the default case would send the digits that widening
    // adds.
    case automation::VT_R4:
      return floatJson(static_cast<float>(value.toDouble()));
    default: {
      const double v = value.toDouble();
      // JSON has no NaN or infinity.
      return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
    }
  }
}

int operatorRecordOf(const project::CCommon& common, const project::ComponentRecord& record) {
  if (record.guid().isNull()) return -1;
  // Twins share a GUID. A design record takes the first operator view found with it, while an
  // operator record accepts only itself. That test compares addresses, so `record` must be the
  // entry in the table of `common`: a copy of an operator record would give -1.
  for (int i : common.recordsWithGuid(record.guid())) {
    const project::ComponentRecord& twin = common.record(i);
    if (twin.isOperatorView && (!record.isOperatorView || &twin == &record)) return i;
  }
  return -1;
}

FacePages::FacePages(project::Session& session) : m_session(session) {
  const std::vector<project::PageRecord>& pages = session.pages();
  // The map holds positions in session.pages(), the same index pagesJson uses for its arrays. A
  // page without a frame gets no entry but still counts, so the later pages keep their numbers.
  // Pages added afterwards are not seen: build a new object for each walk.
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (pages[p].frame) m_pageOfView.emplace(pages[p].frame->operatorView(), static_cast<int>(p));
}

int FacePages::pageOf(int record) const {
  const project::CCommon& common = m_session.common();
  if (!common.isValidIndex(record)) return -1;
  const project::ComponentRecord& r = common.record(record);
  // Each test drops one sort of record that is no face: a design twin, a link, one without a host
  // view, one whose GUID was cleared.
  if (!r.isOperatorView || r.isLink || !r.hostView || r.guid().isNull()) return -1;
  const auto it = m_pageOfView.find(r.hostView);
  return it == m_pageOfView.end() ? -1 : it->second;
}

int pageOfRecord(project::Session& session, int record) {
  // Builds the whole map for a single lookup; a loop over records should keep one FacePages
  // instead.
  return FacePages(session).pageOf(record);
}

QJsonObject currentValues(const project::CCommon& common, int operatorRecord) {
  QJsonObject values;
  if (!common.isValidIndex(operatorRecord)) return values;
  const int design = common.findTwin(operatorRecord);
  // The design twin comes first, so its value wins when both twins hold one for the same contact.
  // Without a design twin its place is null and is skipped below.
  const project::ComponentRecord* twins[2] = {
      common.isValidIndex(design) ? &common.record(design) : nullptr,
      &common.record(operatorRecord)};
  for (int slot = 0; slot < project::kMaxContacts; ++slot) {
    for (const project::ComponentRecord* r : twins) {
      if (!r || slot >= r->contacts.writtenCount()) continue;
      const project::ContactSlot& s = r->contacts[slot];
      QJsonValue v;
      using Kind = project::ContactValueKind;
      switch (s.valueKind) {
        case Kind::Float:
          v = floatJson(s.valueFloat);
          break;
        case Kind::Int:
          v = s.valueInt;
          break;
        case Kind::Text:
          v = s.valueText;
          break;
        default:
          // Goes on to the other twin, not to the next slot, so a contact empty in the design twin
          // can still be filled from the operator one.
          continue;  // no value, or an array's count
      }
      // Slots count from 0 and contacts from 1: slot 0 is stored under "1". The break after it
      // leaves the loop over the twins, so the first value found stays.
      values.insert(QString::number(slot + 1), v);
      break;
    }
  }
  return values;
}

QJsonObject faceJson(project::Session& session, int operatorRecord) {
  project::CCommon& common = session.common();
  // The index is not checked here, so the caller must pass a valid one; pagesJson passes only
  // records that pageOf has accepted.
  const project::ComponentRecord& r = common.record(operatorRecord);
  const FaceKind kind = faceKindOf(r.progId);
  QJsonObject face{{QStringLiteral("kind"), faceKindName(kind)}};
  automation::IDispatch* d = r.dispatch();
  switch (kind) {
    case FaceKind::Button:
      face.insert(QStringLiteral("text"),
                  componentProperty(d, QStringLiteral("Text"), automation::VT_BSTR));
      break;
    case FaceKind::Number:
      face.insert(QStringLiteral("min"),
                  componentProperty(d, QStringLiteral("Minimum"), automation::VT_R8));
      face.insert(QStringLiteral("max"),
                  componentProperty(d, QStringLiteral("Maximum"), automation::VT_R8));
      face.insert(QStringLiteral("step"),
                  componentProperty(d, QStringLiteral("Step"), automation::VT_R8));
      face.insert(QStringLiteral("value"),
                  componentProperty(d, QStringLiteral("Value"), automation::VT_R8));
      break;
    case FaceKind::Text:
      face.insert(QStringLiteral("text"),
                  componentProperty(d, QStringLiteral("Text"), automation::VT_BSTR));
      break;
    case FaceKind::Indicator:
      face.insert(QStringLiteral("precision"),
                  componentProperty(d, QStringLiteral("Precision"), automation::VT_I4));
      break;
    case FaceKind::Group:
      face.insert(QStringLiteral("colour"), colourText(r.groupColor));
      break;
    case FaceKind::Scope:
      // LiveValues filters the reported arrays with the same function, so the contact named here
      // is the one whose traces are pushed.
      face.insert(QStringLiteral("plotContact"), plotContactOf(kind));
      break;
    case FaceKind::Spectrum:
      face.insert(QStringLiteral("plotContact"), plotContactOf(kind));
      // The scale its output is in (the option's text) and the input's rate, for the axis.
      face.insert(QStringLiteral("decibels"),
                  componentProperty(d, QStringLiteral("Scale"), automation::VT_BSTR) ==
                      QJsonValue(QStringLiteral("дБ")));
      face.insert(QStringLiteral("sampleRate"),
                  componentProperty(d, QStringLiteral("SampleRate"), automation::VT_R8));
      break;
    case FaceKind::Trend:
      // Replaces the whole object, "kind" included, so that key has to come from trendFaceJson.
      face = trendFaceJson(session, operatorRecord);
      break;
    default:
      break;
  }
  // Stays true when there is no control to ask or it does not answer for this property.
  bool visible = true;
  if (d) {
    Variant v;
    if (automation::succeeded(automation::getProperty(d, automation::dispid::IsVisibleAtRunTime,
                                                      automation::VT_BOOL, v)))
      visible = v.toBool();
  }
  const QJsonObject values = currentValues(common, operatorRecord);
  // A component whose module is missing has no control to take its caption and place from: its
  // element, kept for the save, still names them.
  QString caption = r.caption;
  project::IntRect rect = r.rect;
  if (!r.hasLiveControl() && r.keptElement) {
    const project::XmlElement& e = *r.keptElement;
    caption = e.attribute(QStringLiteral("Caption"));
    rect.left = e.attribute(QStringLiteral("Left")).toInt();
    rect.top = e.attribute(QStringLiteral("Top")).toInt();
    // The element keeps a width where the rectangle needs a right edge. The sum is made in 64 bits
    // because Left 2147483647 with Width 10 would overflow an int.
    rect.right = project::saturatedInt(std::int64_t{rect.left} +
                                       e.attribute(QStringLiteral("Width")).toInt());
    rect.bottom = project::saturatedInt(std::int64_t{rect.top} +
                                        e.attribute(QStringLiteral("height")).toInt());
  }
  // "value" is the first entry of `values`. A QJsonObject keeps its keys sorted, so that is
  // contact "1" whenever it has a value.
  return QJsonObject{
      {QStringLiteral("id"), operatorRecord},
      {QStringLiteral("caption"), caption},
      {QStringLiteral("progId"), r.progId},
      {QStringLiteral("rect"), QJsonObject{{QStringLiteral("x"), rect.left},
                                           {QStringLiteral("y"), rect.top},
                                           {QStringLiteral("w"), rect.width()},
                                           {QStringLiteral("h"), rect.height()}}},
      {QStringLiteral("face"), face},
      {QStringLiteral("input"), acceptsInput(kind)},
      {QStringLiteral("visibleAtRunTime"), visible},
      {QStringLiteral("values"), values},
      {QStringLiteral("value"), values.isEmpty() ? QJsonValue() : *values.constBegin()},
  };
}

QJsonObject pagesJson(project::Session& session, const QString& projectName) {
  project::CCommon& common = session.common();
  const std::vector<project::PageRecord>& pages = session.pages();
  // Both lists run parallel to `pages`, so one walk over the records can fill every page at once,
  // with the faces in record order.
  std::vector<QJsonArray> faces(pages.size());
  std::vector<std::pair<int, int>> extent(pages.size(), {0, 0});
  const FacePages facePages(session);
  for (int i = 0; i < common.recordCount(); ++i) {
    const int page = facePages.pageOf(i);
    if (page < 0) continue;
    const QJsonObject face = faceJson(session, i);
    faces[static_cast<std::size_t>(page)].append(face);
    // The rectangle is taken from the finished JSON, not from the record, so a face placed by its
    // kept element counts too.
    const QJsonObject rect = face[u"rect"].toObject();
    auto& [w, h] = extent[static_cast<std::size_t>(page)];
    // A page grows to the furthest right and bottom edge of its faces: x 10 with w 100 and x 200
    // with w 50 give a width of 250. It starts at 0, so a page without faces has size 0 by 0.
    w = std::max(w, rect[u"x"].toInt() + rect[u"w"].toInt());
    h = std::max(h, rect[u"y"].toInt() + rect[u"h"].toInt());
  }
  QJsonArray list;
  // Goes over the pages and not the faces, so a page without faces is listed too, with empty
  // "components".
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const project::PageRecord& page = pages[p];
    list.append(QJsonObject{
        {QStringLiteral("index"), static_cast<int>(p)},
        {QStringLiteral("name"), page.name},
        {QStringLiteral("backColor"), colourText(page.backColor)},
        {QStringLiteral("foreColor"), colourText(page.foreColor)},
        {QStringLiteral("width"), extent[p].first},
        {QStringLiteral("height"), extent[p].second},
        {QStringLiteral("components"), faces[p]},
    });
  }
  return QJsonObject{{QStringLiteral("project"), projectName},
                     {QStringLiteral("running"), session.state().running},
                     {QStringLiteral("pages"), list}};
}

}  // namespace web
