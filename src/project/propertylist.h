#pragma once
// The property list of a component, built from its type information: what the properties window
// shows and what project files store as a component's own attributes.

#include <QString>
#include <cstdint>
#include <vector>

#include "automation/dispatch.h"
#include "automation/typeinfo.h"
#include "automation/variant.h"

namespace project {

class CCommon;

struct PropertyDescriptor {
  QString name;
  QString description;
  QString typeName;  // empty: not shown
  automation::VARTYPE vt = automation::VT_EMPTY;
  std::int32_t dispid = 0;
  std::int16_t shortValue = 0;
  std::int32_t longValue = 0;
  float floatValue = 0;
  double doubleValue = 0;
  QString stringValue;
  std::uint8_t boolValue = 0;
  std::uint32_t wordValue = 0;
  std::uint32_t dwordValue = 0;
  std::int64_t longlongValue = 0;
  std::uint64_t ulonglongValue = 0;
  std::int32_t intValue = 0;
  std::uint32_t uintValue = 0;
  std::int32_t owner = -1;  // record index; -1 when not a component

  // Stores a value converted to the descriptor's type in the slot of that type.
  void storeValue(const automation::Variant& value);
  // The slot of the descriptor's type as a value of that type.
  automation::Variant slotValue() const;
};

// "short", "long"/"OLE_COLOR", "float", … by VT; empty for types that are not listed.
QString propertyTypeName(automation::VARTYPE vt, const QString& propertyName);

// Whether a property of the type information is in the list: a listed type, and a standard
// property (dispid 200 and above) only while exactly one component is selected.
bool isListedProperty(const automation::VarDesc& v, bool singleSelection);

// The type information the record's list is built from (that of its `meDispatch`, dispid 233),
// with that interface; null when there is none.
const automation::TypeInfo* propertyListTypeInfo(CCommon& common, int recordIndex,
                                                 automation::IDispatch** disp);

// Collects the list for record `recordIndex` (its control's dispatch interface and type
// information). Standard properties (dispid 200 and above) are included only while exactly one
// component is selected. A component without type information gives an empty list.
std::vector<PropertyDescriptor> collectPropertyList(CCommon& common, int recordIndex);

// Reads the values of a list collected from the same record again, by the same rules; the
// names, types and order stay. False (and nothing read) when the record has no control now.
bool rereadPropertyValues(CCommon& common, int recordIndex, std::vector<PropertyDescriptor>& list);

}  // namespace project
