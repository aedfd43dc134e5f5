#pragma once
// Which grid row shows which property: the editor chosen by type name, name and help string, the
// groups by dispid and the geometry sub-groups.

#include <QString>
#include <QVariant>
#include <vector>

#include "automation/variant.h"
#include "project/propertylist.h"

namespace propertygrid {
class PropertyGrid;
}

namespace project {
struct PageRecord;
}

namespace panes {

// String properties their components edit in dialogs of their own: never shown or written.
bool isExcludedStringProperty(const QString& name);

// Fills an empty grid with the groups "Общие свойства" (titled `commonTitle`; dispids above 100)
// and "Частные свойства" and a row per shown descriptor. Returns, per descriptor, its row (-1 when
// not shown). `designTwin`: the list is a design twin's (geometry from the record, no sizes).
// `progId`: the first selected component's, for the frequency options; `pages`: the page table,
// for the page-name options.
std::vector<int> buildPropertyRows(propertygrid::PropertyGrid& grid,
                                   const std::vector<project::PropertyDescriptor>& list,
                                   bool designTwin, const QString& commonTitle,
                                   const QString& progId,
                                   const std::vector<project::PageRecord>& pages);

// The value a descriptor's row shows (colours as QColor, integers as qlonglong or qulonglong).
QVariant rowValueOf(const project::PropertyDescriptor& d, bool designTwin);

// A grid row's value as an automation value (colours as COLORREF).
automation::Variant variantOfRow(const propertygrid::PropertyGrid& grid, int row);

}  // namespace panes
