#pragma once
// The rows of one watch entry: its contacts from the design record and its own properties from
// the operator record, and the value texts they show.

#include <QString>

#include "project/propertylist.h"

class QTreeWidgetItem;

namespace panes {

// The text a property's value shows, by its VT.
QString watchValueText(const project::PropertyDescriptor& d);

// Fills "контакты" with a row per contact of `record` (an array with a row per element).
void fillContactRows(QTreeWidgetItem* contacts, int record);
// Fills "свойства" with a row per own property of `record`.
void fillPropertyRows(QTreeWidgetItem* properties, int record);
// Brings the existing rows to the record's values: the k-th contact to the k-th row (rows are
// neither added nor removed, except array elements), the properties in order.
void refreshContactRows(QTreeWidgetItem* contacts, int record);
void refreshPropertyRows(QTreeWidgetItem* properties, int record);

}  // namespace panes
