/*
 * Fills a property grid from the page, group box or component in question and writes the user's
 * edits back to the project. refresh() reads the source into m_shown, builds one row per
 * descriptor where it can, and keeps the row numbers in m_rowOf, so both lists are indexed alike.
 * An edit posts a message to the pane itself; windowProc turns it into apply(), which picks the
 * targets, writes the changed rows and reads the first target back. m_shown is both the list on
 * screen and the baseline that tells an edited row from an untouched one. The edits run under an
 * undo recording opened before records or components are changed, except for a page, whose step is
 * made afterwards from a before and after copy.
 */
#include "panes/propertieswnd.h"

#include <QVBoxLayout>
#include <algorithm>

#include "automation/dispatchcall.h"
#include "panes/operatoralign.h"
#include "panes/propertygrid/propertygrid.h"
#include "panes/propertyrows.h"
#include "platform/commandids.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/library.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/watchhook.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/colorref.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace panes {

using namespace automation;
using project::CCommon;
using project::PropertyDescriptor;

namespace {

// Describes a value that lives in a project record, not in a component, so it gets no dispid. The
// type name picks the variant type: "LPCOLESTR" gives VT_BSTR, "OLE_COLOR" gives VT_I4, and any
// other name falls through to VT_BOOL.
PropertyDescriptor fixedDescriptor(const char* name, const char* typeName,
                                   const char* description) {
  PropertyDescriptor d;
  d.name = QString::fromUtf8(name);
  d.typeName = QString::fromUtf8(typeName);
  d.description = QString::fromUtf8(description);
  d.vt = d.typeName == u"LPCOLESTR" ? VT_BSTR : d.typeName == u"OLE_COLOR" ? VT_I4 : VT_BOOL;
  return d;
}

// The values are filled in by position, so the order of the list and the indexes below must change
// together. applyToPage() finds the rows again by these exact names.
std::vector<PropertyDescriptor> pageDescriptors(const project::PageRecord& page) {
  std::vector<PropertyDescriptor> list = {
      fixedDescriptor("Name", "LPCOLESTR", "Название страницы"),
      fixedDescriptor("Back color", "OLE_COLOR", "Цвет фона"),
      fixedDescriptor("Grid color", "OLE_COLOR", "Цвет сетки"),
      fixedDescriptor("Visible grid", "VARIANT_BOOL", "Отображать сетку"),
      fixedDescriptor("Visible on start", "VARIANT_BOOL", "Отображать страницу при старте")};
  list[0].stringValue = page.name;
  list[1].longValue = static_cast<std::int32_t>(page.backColor);
  list[2].longValue = static_cast<std::int32_t>(page.foreColor);
  list[3].boolValue = page.coordinateGrid;
  list[4].boolValue = page.startVisibility;
  return list;
}

// The names are the keys applyToGroupBox() looks its rows up by; a name changed only here would
// make that lookup return -1 and the edit would be dropped.
std::vector<PropertyDescriptor> groupBoxDescriptors(const project::ComponentRecord& r) {
  std::vector<PropertyDescriptor> list = {
      fixedDescriptor("GroupName", "LPCOLESTR", "Название группировки"),
      fixedDescriptor("GroupColor", "OLE_COLOR", "Цвет группировки")};
  list[0].stringValue = r.caption;
  list[1].longValue = static_cast<std::int32_t>(r.groupColor);
  return list;
}

// Compares every value field whatever the vt, so refresh() can tell whether a rebuild is needed
// and showWrittenValues() which rows to update. A field left out here could change without the
// grid noticing.
bool sameDescriptor(const PropertyDescriptor& a, const PropertyDescriptor& b) {
  return a.name == b.name && a.description == b.description && a.typeName == b.typeName &&
         a.vt == b.vt && a.dispid == b.dispid && a.shortValue == b.shortValue &&
         a.longValue == b.longValue && a.floatValue == b.floatValue &&
         a.doubleValue == b.doubleValue && a.stringValue == b.stringValue &&
         a.boolValue == b.boolValue && a.wordValue == b.wordValue && a.dwordValue == b.dwordValue &&
         a.longlongValue == b.longlongValue && a.ulonglongValue == b.ulonglongValue &&
         a.intValue == b.intValue && a.uintValue == b.uintValue;
}

// Expects a name already in lower case. It matches parts of words too, so "leftmargin" counts as
// geometry just as "left" does; the caller narrows this to DWORD properties.
bool containsGeometryWord(const QString& lower) {
  return lower.contains(u"width") || lower.contains(u"height") || lower.contains(u"left") ||
         lower.contains(u"top");
}

void reportUnsupported(const PropertyDescriptor& d) {
  platform::messageBox(QStringLiteral("Свойство не поддерживается: \n\t") + d.name +
                       QStringLiteral("\n\t") + d.description);
}

}  // namespace

QString libraryGroupTitle(const QString& progId) {
  return project::library().groupNameOf(progId);
}

CPropertiesWnd::CPropertiesWnd(project::Session& session,
                               std::function<views::CChildFrame*()> activePage, QWidget* parent)
    : platform::Window(parent),
      m_session(session),
      m_activePage(std::move(activePage)),
      m_grid(new propertygrid::PropertyGrid(this)) {
  setWindowTitle(QStringLiteral("Настраиваемые свойства"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_grid);
  // Posted, so the editor has closed and the grid holds the value when it is written.
  m_grid->setOnValueChanged(
      [this](int) { platform::postMessage(handle(), platform::kMsgPropertiesCommand, 0, 0); });
}

void CPropertiesWnd::reset() {
  m_progId.clear();
  m_shown.clear();
  m_rowOf.clear();
  // With no mode apply() returns at once, so a message still queued from an earlier edit writes
  // nothing while the pane is empty.
  m_mode = Mode::None;
  m_contactGroups.clear();
  m_shownContacts.clear();
  m_shownSettings = {};
  // Rows that no longer name a list would take edits that go nowhere.
  m_grid->clear();
}

void CPropertiesWnd::refresh(int record) {
  CCommon& common = m_session.common();
  m_progId.clear();
  std::vector<PropertyDescriptor> list;
  Mode mode = Mode::None;
  bool designTwin = false;
  std::vector<InputContact> contacts;
  project::ContactSettings settings;
  // The index only decides between page and component: when it is valid, the properties come from
  // the front of the selection, not from the index itself. A valid index with nothing selected
  // leaves the mode None and the list empty.
  if (!common.isValidIndex(record)) {
    views::CChildFrame* frame = m_activePage ? m_activePage() : nullptr;
    // Page properties are offered only for a frame that has a design view; otherwise the index is
    // -1 and the list stays empty.
    const int page =
        frame && frame->design() ? project::pageIndexOfFrame(m_session.pages(), frame) : -1;
    if (page >= 0) list = pageDescriptors(m_session.pages()[static_cast<size_t>(page)]);
    mode = Mode::Page;
  } else if (!common.selection().empty() && common.isValidIndex(common.selection().front())) {
    const int first = common.selection().front();
    const project::ComponentRecord& r = common.record(first);
    m_progId = r.progId;
    if (r.isGroupBox()) {
      list = groupBoxDescriptors(r);
      mode = Mode::GroupBox;
    } else if (r.control) {
      list = project::collectPropertyList(m_session.common(), first);
      mode = Mode::Component;
      designTwin = !r.isOperatorView;
      contacts = inputContactsOf(common, first);
      settings = r.contactSettings;
    }
  }
  // The sizes are compared first because this form of std::equal reads as many elements of m_shown
  // as list has. An empty grid never counts as the same, so a refresh after reset() builds the
  // rows again.
  const bool same = mode == m_mode && designTwin == m_designTwin && list.size() == m_shown.size() &&
                    std::equal(list.begin(), list.end(), m_shown.begin(), sameDescriptor) &&
                    contacts == m_shownContacts && settings == m_shownSettings &&
                    m_grid->itemCount() > 0;
  if (same) return;
  m_shown = std::move(list);
  m_mode = mode;
  m_designTwin = designTwin;
  m_shownContacts = std::move(contacts);
  m_shownSettings = std::move(settings);
  m_contactGroups.clear();
  if (m_shown.empty()) return;  // the last grid stays on screen
  m_grid->clear();
  const QString group = libraryGroupTitle(m_progId);
  const QString title = group.isEmpty() ? QStringLiteral("Общие свойства")
                                        : QStringLiteral("Общие свойства (%1)").arg(group);
  // Row numbers hold only for the grid just built, so m_rowOf is replaced on each rebuild, after
  // the clear().
  m_rowOf = buildPropertyRows(*m_grid, m_shown, designTwin, title, m_progId, m_session.pages());
  if (mode == Mode::Component)
    m_contactGroups = buildContactSettingRows(*m_grid, m_shownContacts, m_shownSettings);
  ++m_rebuilds;
}

// Translates a property name to its grid row through the shared index of m_shown and m_rowOf. The
// answer is -1 both for an unknown name and for a descriptor that got no row.
int CPropertiesWnd::rowOf(const QString& name) const {
  for (size_t i = 0; i < m_shown.size(); ++i)
    if (m_shown[i].name == name && i < m_rowOf.size()) return m_rowOf[i];
  return -1;
}

// Keeps the selected records that share the shown ProgID and belong to the interface in front;
// with no active frame that is the design interface. Invalid indexes and repeats are dropped, so a
// selection of 3, 5, 3 gives 3, 5 and each record is written once.
std::vector<int> CPropertiesWnd::targets() const {
  CCommon& common = m_session.common();
  views::CChildFrame* frame = m_activePage ? m_activePage() : nullptr;
  const bool operatorShown = frame && frame->isOperatorShown();
  std::vector<int> out;
  for (int r : common.selection()) {
    if (!common.isValidIndex(r)) continue;
    const project::ComponentRecord& rec = common.record(r);
    if (rec.progId == m_progId && (rec.isOperatorView != 0) == operatorShown &&
        std::find(out.begin(), out.end(), r) == out.end())
      out.push_back(r);
  }
  return out;
}

void CPropertiesWnd::apply() {
  if (m_mode == Mode::None || m_shown.empty()) return;
  if (m_mode == Mode::Page) return applyToPage();
  CCommon& common = m_session.common();
  const std::vector<int> primary = targets();
  undo::EditRecording edit(m_session, QStringLiteral("Изменение свойств"), primary,
                           undo::EditRecording::Scope::Records);
  // The list takes each component followed by its twin: target 4 with twin 9 gives 4, 9. It is a
  // member because applyContactSettings() walks the same list afterwards.
  m_lastTargets.clear();
  for (int t : primary) {
    if (common.record(t).isGroupBox()) {
      applyToGroupBox(t);
      continue;
    }
    m_lastTargets.push_back(t);
    const int twin = common.findTwin(t);
    if (twin >= 0) m_lastTargets.push_back(twin);
  }
  // Worked out once, before the first write. writeComponent() stores each new value in m_shown, so
  // asking again after the first target would find the rows unchanged and the remaining targets
  // would get nothing.
  const std::vector<char> changed = changedRows();
  for (int t : m_lastTargets) {
    if (!common.record(t).hasLiveControl()) continue;
    // The flag is true for a record from the selection and false for one added only as a twin,
    // which must keep its own geometry.
    writeComponent(t, std::find(primary.begin(), primary.end(), t) != primary.end(), changed);
    runtime::watchRefresh(t);  // the watch pane shows what was written
    if (m_written) m_written(t);
  }
  applyContactSettings(primary);
  // The selection shrinks to the records that were edited; other types and the other interface
  // drop out of it. primary is a separate copy, so clearing the selection does not touch it.
  common.clearSelection();
  for (int t : primary) common.select(t);
  m_session.state().modified = true;
  if (!primary.empty()) showWrittenValues(primary.front());
}

void CPropertiesWnd::applyContactSettings(const std::vector<int>& primary) {
  CCommon& common = m_session.common();
  for (ContactSettingGroup& g : m_contactGroups) {
    int refused = -1;
    project::ContactSetting edited = g.shown;
    // A trial run on a copy of the shown setting: if a row is refused, the whole contact is
    // skipped before any target has been changed.
    if (!applyChangedRows(*m_grid, g, edited, refused)) {
      const propertygrid::ItemSpec& row = m_grid->item(refused);
      platform::messageBox(QStringLiteral("Свойство не поддерживается: \n\t") + row.name +
                           QStringLiteral("\n\t") + row.description);
      // setValue() does not report a change, so putting the old value back posts no further apply.
      m_grid->setValue(refused, shownRowValue(g, refused));  // what the component keeps
      continue;
    }
    if (edited == g.shown) continue;
    // Only what changed: other targets keep their other settings of this contact.
    for (int t : m_lastTargets) {
      project::ComponentRecord& r = common.record(t);
      if (!r.hasLiveControl()) continue;
      // Starts from the target's own setting and lays only the changed rows over it.
      project::ContactSetting setting = r.contactSettings.of(g.contact.number);
      int ignored = -1;
      if (applyChangedRows(*m_grid, g, setting, ignored)) r.contactSettings.set(setting);
    }
    // Moved on only after the last target, since g is handed to applyChangedRows() for each of
    // them and carries the values the rows were built from.
    g.shown = edited;
  }
  // Keeps the baseline of refresh() in step with what was written; a stale copy would make the
  // next refresh rebuild the grid and lose the bold marks.
  if (!primary.empty()) m_shownSettings = common.record(primary.front()).contactSettings;
}

void CPropertiesWnd::showWrittenValues(int record) {
  // A component may take a value other than the one written (a limit, a rounding): the rows show
  // what it holds, and the rows stay as they are, bold marks and open editor included.
  const std::vector<PropertyDescriptor> now =
      project::collectPropertyList(m_session.common(), record);
  // Descriptors are paired by index, so a list of another length cannot be matched to the rows and
  // the grid is left alone.
  if (now.size() != m_shown.size()) return;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].name != m_shown[i].name || sameDescriptor(now[i], m_shown[i])) continue;
    // The baseline moves along with the row; otherwise changedRows() would take the component's
    // own correction for an edit by the user.
    m_shown[i] = now[i];
    if (i < m_rowOf.size() && m_rowOf[i] >= 0)
      m_grid->setValue(m_rowOf[i], rowValueOf(now[i], m_designTwin));
  }
}

std::vector<char> CPropertiesWnd::changedRows() const {
  // A row still showing what was read is not the user's to write: a value the grid read before
  // the component changed (a block moved with the mouse) would put the old one back, and other
  // selected components of the type would all take the first one's values.
  std::vector<char> changed(m_shown.size(), 0);
  for (size_t i = 0; i < m_shown.size(); ++i) {
    const int row = i < m_rowOf.size() ? m_rowOf[i] : -1;
    // Both sides are compared in the row's form, through the same conversion showWrittenValues()
    // fills rows with. A descriptor without a row stays 0 and is never written.
    if (row >= 0) changed[i] = m_grid->item(row).value != rowValueOf(m_shown[i], m_designTwin);
  }
  return changed;
}

// changed is indexed by descriptor, not by grid row. The dispids come from the list read from the
// first selected component and are used for every target, which is why targets() admits only one
// ProgID.
void CPropertiesWnd::writeComponent(int record, bool shownInterface,
                                    const std::vector<char>& changed) {
  CCommon& common = m_session.common();
  project::ComponentRecord& r = common.record(record);
  IDispatch* disp = r.dispatch();
  const bool designTwin = !r.isOperatorView;
  for (size_t i = 0; i < m_shown.size(); ++i) {
    PropertyDescriptor& d = m_shown[i];
    const int row = i < m_rowOf.size() ? m_rowOf[i] : -1;
    if (row < 0) continue;  // no editor: nothing was shown to take a value from
    if (i >= changed.size() || !changed[i]) continue;
    if (d.typeName == u"LPCOLESTR" && isExcludedStringProperty(d.name)) continue;
    const QString lower = d.name.toLower();
    const bool geometry = d.typeName == u"DWORD" && containsGeometryWord(lower);
    // The twin of the other interface has its own geometry, in its own coordinates.
    if (geometry && !shownInterface) continue;
    if (geometry && designTwin) {
      // A block's place is the host's, in signed design-view coordinates: the record moves, the
      // component is not asked.
      const std::int32_t v = project::saturatedInt(variantOfRow(*m_grid, row).toInt64());
      d.longValue = v;
      if (lower == u"left" || lower == u"top") {
        // Shifts a rectangle without resizing it: left 10, right 110 and a new left of 30 give
        // right 130. The width or height has to be read before the edge is overwritten.
        auto moved = [&](project::IntRect rect) {
          if (lower == u"left") {
            const std::int32_t w = rect.width();
            // The sum is made in 64 bits before it is narrowed: 2147483600 + 100 is past the
            // 32-bit maximum of 2147483647 and would overflow as a plain int.
            rect.left = v, rect.right = project::saturatedInt(std::int64_t{v} + w);
          } else {
            const std::int32_t h = rect.height();
            rect.top = v, rect.bottom = project::saturatedInt(std::int64_t{v} + h);
          }
          return rect;
        };
        // The current and the saved rectangle each move by their own size, so both have the new
        // place and neither takes the other's width or height.
        r.rect = moved(r.rect);
        common.setSavedRect(record, moved(r.savedRect()));
        if (r.hostView) r.hostView->scheduleRepaint();
        continue;
      }
      // Other names that contain left or top stop here for a design component, while width and
      // height go on to be written to the component.
      if (lower.contains(u"left") || lower.contains(u"top")) continue;
    }
    Variant value;
    if (failed(variantOfRow(*m_grid, row).changeType(d.vt, value))) {
      reportUnsupported(d);
      continue;
    }
    // Stored before the put on purpose. If the first target refuses or alters the value,
    // showWrittenValues() sees that it differs from m_shown and corrects the row; with the old
    // value still in the list, a refusal would look like no difference and the row would keep the
    // refused value.
    d.storeValue(value);
    if (failed(putProperty(disp, d.dispid, d.vt, value))) reportUnsupported(d);
  }
}

// A group box keeps its name and colour in the record itself, so they are assigned directly and no
// component is asked. A missing row leaves its field as it was.
void CPropertiesWnd::applyToGroupBox(int record) {
  project::ComponentRecord& r = m_session.common().record(record);
  const int name = rowOf(QStringLiteral("GroupName")), colour = rowOf(QStringLiteral("GroupColor"));
  if (name >= 0) r.caption = m_grid->item(name).value.toString();
  if (colour >= 0) r.groupColor = views::toColorRef(m_grid->item(colour).value.value<QColor>());
  if (r.hostView) r.hostView->scheduleRepaint();
}

namespace {

// What the properties pane edits of a page.
struct PageLook {
  QString name;
  std::uint32_t backColor = 0, foreColor = 0;
  std::uint8_t coordinateGrid = 0, startVisibility = 0;
  // Memberwise equality is what lets applyToPage() skip the undo step when the look did not
  // change.
  friend bool operator==(const PageLook&, const PageLook&) = default;
};

// The values are taken in the order PageLook declares its members. The two colours share a type,
// as do the two flags, so a swapped pair would still compile.
PageLook lookOf(const project::PageRecord& page) {
  return {page.name, page.backColor, page.foreColor, page.coordinateGrid, page.startVisibility};
}

// The page takes the look: its record, its title and the view it shows.
void showPageLook(project::Session& session, int index, const PageLook& look) {
  // Checked on each call because undo and redo come back later with a stored index, when the list
  // of pages may be shorter.
  if (index < 0 || index >= static_cast<int>(session.pages().size())) return;
  project::PageRecord& page = session.pages()[static_cast<size_t>(index)];
  auto* frame = dynamic_cast<views::CChildFrame*>(page.frame);
  if (!frame) return;
  page.name = look.name;
  page.backColor = look.backColor;
  page.foreColor = look.foreColor;
  page.coordinateGrid = look.coordinateGrid;
  page.startVisibility = look.startVisibility;
  platform::postMessage(frame->design()->window(), platform::kMsgRetitlePage, 0, 0);
  // Both arms are cast to the shared base because the conditional operator needs one common
  // pointer type. Only the view now in front is given the new look here; the page record holds it
  // in any case.
  project::PageView* view = frame->isOperatorShown()
                                ? static_cast<project::PageView*>(frame->operate())
                                : static_cast<project::PageView*>(frame->design());
  view->setBackgroundColour(page.backColor);
  view->setGridColour(page.foreColor);
  view->setGridVisible(page.coordinateGrid != 0);
  view->setStartVisibility(page.startVisibility != 0);
  view->scheduleRepaint();
}

}  // namespace

void CPropertiesWnd::applyToPage() {
  views::CChildFrame* frame = m_activePage ? m_activePage() : nullptr;
  const int index = frame ? project::pageIndexOfFrame(m_session.pages(), frame) : -1;
  if (index < 0) return;
  // Each name must be one that pageDescriptors() lists: an unknown one gives row -1, and item()
  // reads with at(), which throws for it.
  auto value = [this](const char* name) {
    return m_grid->item(rowOf(QString::fromUtf8(name))).value;
  };
  // Copied before showPageLook() overwrites the page record, as this is the state undo returns to.
  const PageLook before = lookOf(m_session.pages()[static_cast<size_t>(index)]);
  const PageLook after{value("Name").toString(),
                       views::toColorRef(value("Back color").value<QColor>()),
                       views::toColorRef(value("Grid color").value<QColor>()),
                       static_cast<std::uint8_t>(value("Visible grid").toBool() ? 1 : 0),
                       static_cast<std::uint8_t>(value("Visible on start").toBool() ? 1 : 0)};
  showPageLook(m_session, index, after);
  // A page edit is a change of the project like any other: closing asks to save it.
  m_session.state().modified = true;
  if (after == before) return;
  undo::EditRecording edit(m_session, QStringLiteral("Свойства страницы"), {},
                           undo::EditRecording::Scope::Records);
  // No component records are named for this step, so its effect is carried by the callback: undo
  // shows the before look, redo the after one. The index and both looks are captured by value
  // because the locals are gone by the time it runs.
  edit.afterApply([session = &m_session, index, before, after](bool undone) {
    showPageLook(*session, index, undone ? before : after);
  });
  edit.forceStep();
}

void CPropertiesWnd::align(int command) {
  // Both ends of the command range are valid. Pages and group boxes are turned away by the mode.
  if (command < platform::kCmdFirstAlign || command > platform::kCmdLastAlign ||
      m_mode != Mode::Component)
    return;
  // Only the selected records of the shown type and interface are aligned; unlike apply(), twins
  // are not added.
  const std::vector<int> records = targets();
  if (records.empty()) return;
  undo::EditRecording edit(m_session, QStringLiteral("Выравнивание"), records,
                           undo::EditRecording::Scope::Records);
  alignComponents(m_session.common(), command, records);
  CCommon& common = m_session.common();
  common.clearSelection();
  for (int t : records) common.select(t);
  m_session.state().modified = true;
}

platform::LRESULT CPropertiesWnd::windowProc(platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam) {
  if (message != platform::kMsgPropertiesCommand)
    return platform::Window::windowProc(message, wParam, lParam);
  // 0 is what the grid's change callback posts. Any other value is passed on as an alignment
  // command, and align() ignores numbers outside its range.
  if (wParam == 0)
    apply();
  else
    align(static_cast<int>(wParam));
  return 0;
}

}  // namespace panes
