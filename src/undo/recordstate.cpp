#include "undo/recordstate.h"

#include <QString>
#include <algorithm>
#include <pugixml.hpp>
#include <unordered_set>
#include <utility>

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "project/common.h"
#include "project/componentattributes.h"
#include "project/elementloader.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"
#include "project/valueencoding.h"
#include "project/xmldocument.h"
#include "project/xmlelement.h"
#include "runtime/linkrules.h"

namespace undo {

using project::CCommon;
using project::ComponentRecord;

namespace {

// The version the writer writes: what is put back is read as a saved file would be.
const QString kXmlVersion = QStringLiteral("1.1");

// The property list the writer and the applying read depends on the selection (a single one
// lists the standard properties too): both work as a load does, with none.
class SelectionSetAside {
 public:
  explicit SelectionSetAside(CCommon& common) : m_common(common) {
    m_saved = std::exchange(common.selection(), {});
  }
  ~SelectionSetAside() { m_common.selection() = std::move(m_saved); }
  SelectionSetAside(const SelectionSetAside&) = delete;
  SelectionSetAside& operator=(const SelectionSetAside&) = delete;

 private:
  CCommon& m_common;
  std::vector<int> m_saved;
};

QByteArray elementOf(CCommon& common, int index) {
  SelectionSetAside aside(common);
  project::XmlElement e(QStringLiteral("Component"));
  const ComponentRecord& r = common.record(index);
  project::WriteComponentElement(common, e, index, project::encoding::writeGuid(r.guid()));
  // The record learns a new caption from a message the component posts: the edit that set it
  // is over before that arrives, and the file will hold the component's.
  if (r.hasLiveControl() && !r.isGroupBox())
    e.setAttribute(
        QStringLiteral("Caption"),
        automation::getTextProperty(r.dispatch(), automation::dispid::Caption, r.caption));
  return project::serializeDocument(e);
}

bool parse(const QByteArray& bytes, pugi::xml_document& doc) {
  return doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                         project::kProjectParseFlags, pugi::encoding_utf8) &&
         doc.document_element();
}

// The view the state names, if its page is there.
project::PageView* viewOf(project::Session& session, const RecordState& s) {
  const auto& pages = session.pages();
  if (s.page < 0 || s.page >= static_cast<int>(pages.size())) return nullptr;
  project::PageFrame* frame = pages[static_cast<size_t>(s.page)].frame;
  if (!frame) return nullptr;
  return s.operatorInterface ? frame->operatorView() : frame->designView();
}

RecordKind liveKind(const CCommon& common, int index) {
  if (!common.isValidIndex(index)) return RecordKind::Beyond;
  const ComponentRecord& r = common.record(index);
  if (r.isLink) return r.isFinishedLink() ? RecordKind::Link : RecordKind::Beyond;
  if (r.guid().isNull()) return RecordKind::Vacant;
  if (r.isGroupBox()) return RecordKind::GroupBox;
  return r.control ? RecordKind::Component : RecordKind::Vacant;
}

// The rectangle exactly as taken. Nothing is measured again: a block told of its contacts
// outside a load takes the height they need, which the file did not have.
void putGeometry(CCommon& common, const RecordState& s) {
  ComponentRecord& r = common.record(s.index);
  r.rect = s.rect;
  r.moveRect3 = s.rect;
  r.moveRect4 = {};
  r.wide = s.wide;
  common.setSavedRect(s.index, s.rect);
  if (r.isOperatorView && r.hasLiveControl() && r.hostView) {
    const QPoint scroll = r.hostView->scrollPosition();
    r.hostView->placeControlWindow(r.controlWindow(),
                                   project::saturatedInt(std::int64_t{s.rect.left} - scroll.x()),
                                   project::saturatedInt(std::int64_t{s.rect.top} - scroll.y()),
                                   s.rect.width(), s.rect.height());
  }
}

// The attributes of `target` whose values differ from those of `current`: a component is given
// only what changed, as the properties pane gives it.
void keepChangedAttributes(pugi::xml_node target, const pugi::xml_node& current) {
  for (pugi::xml_attribute a = target.first_attribute(), next; a; a = next) {
    next = a.next_attribute();
    const pugi::xml_attribute now = current.attribute(a.name());
    if (now && std::string_view(now.value()) == a.value()) target.remove_attribute(a);
  }
}

void updateInPlace(project::ProjectHost& host, const RecordState& s) {
  CCommon& common = host.session().common();
  const QByteArray now = elementOf(common, s.index);
  if (now == s.element) return;
  pugi::xml_document target, current, changed;
  if (!parse(s.element, target) || !parse(now, current) || !parse(s.element, changed)) return;
  ComponentRecord& r = common.record(s.index);
  SelectionSetAside aside(common);
  project::ApplyStandardAttributes(common, target.document_element(), s.index, r.hostView,
                                   kXmlVersion);
  keepChangedAttributes(changed.document_element(), current.document_element());
  project::ApplyComponentProperties(common, changed.document_element(), s.index);
  if (r.hostView) r.hostView->refreshRecord(s.index);
  putGeometry(common, s);
}

bool makeAgain(project::ProjectHost& host, const RecordState& s) {
  CCommon& common = host.session().common();
  // Put back where it stood, or appended when the table ends just before its place.
  if (s.index < common.recordCount()) {
    if (!common.isVacant(s.index)) return false;
    common.reuseSlotForNextRecord(s.index);
  } else if (s.index != common.recordCount()) {
    return false;
  }
  if (s.kind == RecordKind::Link) {
    if (liveKind(common, s.firstRecord) != RecordKind::Component ||
        liveKind(common, s.secondRecord) != RecordKind::Component) {
      common.reuseSlotForNextRecord(-1);
      return false;
    }
    host.beginFileLink(s.firstRecord, s.firstContact);
    host.finishFileLink(s.firstRecord, s.secondRecord, s.secondContact);
    common.reuseSlotForNextRecord(-1);
    if (!common.isValidIndex(s.index) || !common.record(s.index).isFinishedLink()) return false;
    ComponentRecord& link = common.record(s.index);
    common.setGuid(s.index, s.guid);
    link.linkColor = s.linkColor;
    link.isVertical = s.isVertical;
    link.sortIndex = s.sortIndex;
    return true;
  }
  pugi::xml_document doc;
  if (!parse(s.element, doc)) {
    common.reuseSlotForNextRecord(-1);
    return false;
  }
  {
    SelectionSetAside aside(common);
    project::ElementLoader(host).createComponent(doc.document_element(), viewOf(host.session(), s),
                                                 kXmlVersion);
  }
  common.reuseSlotForNextRecord(-1);
  if (liveKind(common, s.index) != s.kind) return false;
  putGeometry(common, s);
  return true;
}

}  // namespace

std::vector<SortIndexState> captureStackingOrder(const CCommon& common) {
  std::vector<SortIndexState> order;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (!r.isLink && !r.guid().isNull()) order.push_back({i, r.sortIndex});
  }
  return order;
}

void applyStackingOrder(CCommon& common, const std::vector<SortIndexState>& order) {
  for (const SortIndexState& s : order)
    if (common.isValidIndex(s.index) && !common.record(s.index).guid().isNull())
      common.record(s.index).sortIndex = s.sortIndex;
}

RecordState captureRecord(project::Session& session, int index, bool geometryOnly, int tableEnd) {
  CCommon& common = session.common();
  RecordState s;
  s.index = index;
  s.kind = index >= tableEnd ? RecordKind::Beyond : liveKind(common, index);
  if (!s.isLive()) return s;
  const ComponentRecord& r = common.record(index);
  if (r.hostView) {
    s.page = project::pageIndexOfFrame(session.pages(), r.hostView->pageFrame());
    s.operatorInterface = r.hostView->isOperatorView();
  }
  s.sortIndex = r.sortIndex;
  if (s.kind == RecordKind::Link) {
    s.guid = r.guid();
    const int first = common.findRecordByWindow(r.link.firstWindow);
    const int second = common.findRecordByWindow(r.link.secondWindow);
    s.firstRecord = first != project::kNoRecord ? first : r.link.firstRecord;
    s.secondRecord = second != project::kNoRecord ? second : r.link.secondRecord;
    s.firstContact = r.link.firstContNum;
    s.secondContact = r.link.secondContNum;
    s.linkColor = r.linkColor;
    s.isVertical = r.isVertical;
    return s;
  }
  s.rect = r.rect;
  s.wide = r.wide;
  s.geometryOnly = geometryOnly;
  if (!geometryOnly) s.element = elementOf(common, index);
  return s;
}

bool applyStates(project::ProjectHost& host, const std::vector<RecordState>& states) {
  project::Session& session = host.session();
  CCommon& common = session.common();
  bool complete = true;

  // What is live and should not be goes as a deleted selection goes (its links with it).
  std::vector<int> doomed;
  for (const RecordState& s : states)
    if (!s.isLive() && liveKind(common, s.index) >= RecordKind::Component)
      doomed.push_back(s.index);
  if (!doomed.empty()) {
    std::vector<int> kept = std::exchange(common.selection(), {});
    for (int i : doomed) common.select(i);
    runtime::DeleteSelection(common);
    common.clearSelection();
    for (int i : kept)
      if (liveKind(common, i) >= RecordKind::Component) common.select(i);
  }
  // Records made by the edit leave the table, so that it ends where it ended before.
  std::vector<int> beyond;
  for (const RecordState& s : states)
    if (s.kind == RecordKind::Beyond) beyond.push_back(s.index);
  std::sort(beyond.begin(), beyond.end(), std::greater<>());
  for (int i : beyond)
    if (i == common.recordCount() - 1 && common.isVacant(i)) common.removeRecord(i);

  std::vector<const RecordState*> ordered;
  for (const RecordState& s : states) ordered.push_back(&s);
  // Stable: states of one record apply in the order given (a step joined to the one before).
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const RecordState* a, const RecordState* b) { return a->index < b->index; });
  project::ProjectState& state = session.state();
  const bool wasLoading = state.loading, wasBusy = state.busy;
  // Made as the loader makes them: the blocks keep the sizes the element gives them.
  state.loading = state.busy = true;
  std::unordered_set<const RecordState*> made;  // states made again, current already
  for (const RecordState* s : ordered) {
    if (!s->isLive() || liveKind(common, s->index) >= RecordKind::Component) continue;
    if (s->kind != RecordKind::Link && !viewOf(session, *s)) {
      complete = false;
      continue;
    }
    if (makeAgain(host, *s))
      made.insert(s);
    else
      complete = false;
  }
  state.loading = wasLoading;
  state.busy = wasBusy;

  for (const RecordState* s : ordered) {
    if (!s->isLive() || s->kind == RecordKind::Link) continue;
    if (liveKind(common, s->index) != s->kind) {
      complete = false;
      continue;
    }
    if (s->geometryOnly)
      putGeometry(common, *s);
    else if (!made.contains(s))
      updateInPlace(host, *s);
  }
  return complete;
}

}  // namespace undo
