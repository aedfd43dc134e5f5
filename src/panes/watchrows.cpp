/*
 * Builds the rows of a watch entry and later rewrites their values in place. Filling and
 * refreshing walk the contacts through the same filter and the properties through the same
 * WatchedProperties, so the k-th item visited belongs to the k-th row. Row and item are matched by
 * position alone, so a change to the filter or the order has to apply to both. Array elements come
 * from the copies that watchArray returns, and only their rows are added or removed during a
 * refresh.
 */
#include "panes/watchrows.h"

#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>

#include "panes/watcharrays.h"
#include "project/common.h"
#include "project/contacttypes.h"
#include "runtime/linkrules.h"
#include "views/colorref.h"

namespace panes {

using namespace automation;

namespace {

enum Column { kName = 0, kValue = 1, kType = 2 };

// "%g" of a value. The C library's formatting: QString::asprintf parses its format anew for every
// value, and the pane formats every watched value at every tick.
QString shortest(double value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%g", value);
  // snprintf returns the length the full text needs, so it is capped at the 31 characters the
  // buffer can hold. A negative result, an error, gives an empty string.
  return QString::fromLatin1(text, n > 0 ? std::min(n, int(sizeof text) - 1) : 0);
}

// The contacts a watch shows: from slot 1 while present, without the MANAGE ones.
template <class Visit>
void forEachShownContact(const project::CCommon& common, int record, Visit visit) {
  const project::ContactSlots& contactSlots = common.record(record).contacts;
  // The first slot not present ends the walk. Contact numbers are slot index plus one and count
  // the skipped slots too: with a MANAGE contact in slot 0, the first row shown is contact 2.
  for (int i = 0; i < project::kMaxContacts && contactSlots[i].present; ++i) {
    const project::ContactSlot& s = contactSlots[i];
    if (s.type == project::OUT_MANAGE || s.type == project::IN_MANAGE) continue;
    if (!visit(i + 1, s)) return;
  }
}

// An array's value and element rows: as many as the copy holds, with its values.
void showArray(QTreeWidgetItem* row, int record, int contact, const project::ContactSlot& s) {
  const std::span<const float> values = watchArray(record, contact);
  const int n = static_cast<int>(values.size());
  row->setText(kValue, runtime::ContactValueText(s, n));
  while (row->childCount() > n) delete row->takeChild(row->childCount() - 1);
  // Surplus rows are gone by now. Going from 3 values to 5 reuses rows 0 to 2 and appends rows
  // labelled 3 and 4.
  for (int k = 0; k < n; ++k) {
    QTreeWidgetItem* element =
        k < row->childCount() ? row->child(k) : new QTreeWidgetItem(row, {QString::number(k)});
    element->setText(kValue, shortest(double(values[size_t(k)])));
  }
}

void showContactValue(QTreeWidgetItem* row, int record, int contact,
                      const project::ContactSlot& s) {
  // Asked at each call, since the same row may change between an array and a single value from one
  // refresh to the next.
  if (runtime::ContactShowsArray(s)) {
    showArray(row, record, contact, s);
    return;
  }
  // A universal contact that held an array before holds a single value now.
  while (row->childCount() > 0) delete row->takeChild(row->childCount() - 1);
  row->setText(kValue, runtime::ContactValueText(s));
}

}  // namespace

const std::vector<project::PropertyDescriptor>& WatchedProperties::read(project::CCommon& common,
                                                                        int record) {
  const project::ComponentRecord* r =
      common.isValidIndex(record) ? &common.record(record) : nullptr;
  const void* control = r ? r->control.get() : nullptr;
  // The tests run from cheap to costly: values are reread into the old list only if both the
  // control and the progId are unchanged. The progId is compared as well because a new control can
  // get the address of a freed one. A failed reread falls through to a full collection.
  if (!control) {
    m_list.clear();
  } else if (control != m_control || r->progId != m_progId ||
             !project::rereadPropertyValues(common, record, m_list)) {
    m_list = project::collectPropertyList(common, record);
    // A dispid of 199 stays and 200 goes. Rereads work on the list already filtered.
    std::erase_if(m_list, [](const project::PropertyDescriptor& d) {
      return d.dispid >= 200 || d.typeName.isEmpty();
    });
  }
  // Stored even when null, so the next control differs from it and its list is collected anew.
  m_control = control;
  m_progId = r ? r->progId : QString();
  return m_list;
}

// Chosen by the descriptor's vt, not by its type name as in rowValueOf. A vt without a case gives
// an empty text.
QString watchValueText(const project::PropertyDescriptor& d) {
  switch (d.vt) {
    case VT_I2:
      return QString::number(d.shortValue);
    case VT_I4:
      return QString::number(d.longValue);
    case VT_INT:
      return QString::number(d.intValue);
    case VT_R4:
      return shortest(double(d.floatValue));
    case VT_R8:
      return shortest(d.doubleValue);
    case VT_BSTR:
      return d.stringValue;
    case VT_BOOL:
      return d.boolValue ? QStringLiteral("true") : QStringLiteral("false");
    case VT_UI2:
      return QString::number(d.wordValue);
    case VT_UI4:
      return QString::number(d.dwordValue);
    case VT_UINT:
      return QString::number(d.uintValue);
    case VT_I8:
      return QString::number(d.longlongValue);
    case VT_UI8:
      return QString::number(d.ulonglongValue);
    default:
      return {};
  }
}

void fillContactRows(const project::CCommon& common, QTreeWidgetItem* contacts, int record) {
  forEachShownContact(common, record, [&](int contact, const project::ContactSlot& s) {
    auto* row =
        new QTreeWidgetItem(contacts, {s.name, QString(), project::ContactTypeName(s.type)});
    row->setBackground(kType, views::fromColorRef(project::PaleColourOf(s.type)));
    // Takes the contact number rather than the row's position, because the array copies are keyed
    // by that number.
    showContactValue(row, record, contact, s);
    return true;
  });
}

void fillPropertyRows(project::CCommon& common, QTreeWidgetItem* properties, int record,
                      WatchedProperties& list) {
  for (const project::PropertyDescriptor& d : list.read(common, record))
    new QTreeWidgetItem(properties, {d.name, watchValueText(d), d.typeName});
}

void refreshContactRows(const project::CCommon& common, QTreeWidgetItem* contacts, int record) {
  int k = 0;
  forEachShownContact(common, record, [&](int contact, const project::ContactSlot& s) {
    // Returning false ends the walk, so child() is not asked for a row that was never filled.
    if (k >= contacts->childCount()) return false;
    showContactValue(contacts->child(k++), record, contact, s);
    return true;
  });
}

void refreshPropertyRows(project::CCommon& common, QTreeWidgetItem* properties, int record,
                         WatchedProperties& list) {
  int k = 0;
  for (const project::PropertyDescriptor& d : list.read(common, record)) {
    if (k >= properties->childCount()) break;
    properties->child(k++)->setText(kValue, watchValueText(d));
  }
}

}  // namespace panes
