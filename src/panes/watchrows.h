#pragma once
// The rows of one watch entry: its contacts from the design record and its own properties from
// the operator record, and the value texts they show.

#include <QString>
#include <vector>

#include "project/propertylist.h"

class QTreeWidgetItem;

namespace panes {

// The text a property's value shows, by its VT.
QString watchValueText(const project::PropertyDescriptor& d);

// A record's own properties as the watch shows them. Which properties a component has is fixed by
// its type, so the list is collected once from the control and later reads take only the values
// again (a refresh comes with every value on the bus). It is collected anew when the record holds
// another control than the one it was collected from.
class WatchedProperties {
 public:
  // The list of `record`'s own properties with their current values; empty without a control.
  const std::vector<project::PropertyDescriptor>& read(project::CCommon& common, int record);

 private:
  const void* m_control = nullptr;
  QString m_progId;
  std::vector<project::PropertyDescriptor> m_list;
};

// Fills "контакты" with a row per contact of `record` (an array with a row per element).
void fillContactRows(const project::CCommon& common, QTreeWidgetItem* contacts, int record);
// Fills "свойства" with a row per own property of `record`.
void fillPropertyRows(project::CCommon& common, QTreeWidgetItem* properties, int record,
                      WatchedProperties& list);
// Brings the existing rows to the record's values: the k-th contact to the k-th row (rows are
// neither added nor removed, except array elements), the properties in order.
void refreshContactRows(const project::CCommon& common, QTreeWidgetItem* contacts, int record);
void refreshPropertyRows(project::CCommon& common, QTreeWidgetItem* properties, int record,
                         WatchedProperties& list);

}  // namespace panes
