/*
 * Turns a component's type information into property descriptors and moves values between the
 * component and the descriptors' typed slots. collectPropertyList gets the interface and type
 * information from propertyListTypeInfo, adds the property accessor functions first, then the
 * listed variables with values fetched by readValue. The descriptor's vt picks the slot both in
 * storeValue and in slotValue, so the two switches have to change together. rereadPropertyValues
 * later refreshes the slots through the same readValue without rebuilding the list.
 */
#include "project/propertylist.h"

#include <QStringList>

#include "automation/dispatchcall.h"
#include "project/common.h"

namespace project {

using namespace automation;

namespace {

// The by-reference flag is masked off first, so VT_BYREF | VT_I4 gives "long" just as VT_I4 does.
// Types without a case give an empty string, which leaves a gap in a signature built from them.
QString typeNameOf(VARTYPE vt) {
  switch (vt & ~VT_BYREF) {
    case VT_I2:
      return QStringLiteral("short");
    case VT_I4:
      return QStringLiteral("long");
    case VT_R4:
      return QStringLiteral("float");
    case VT_R8:
      return QStringLiteral("double");
    case VT_BSTR:
      return QStringLiteral("LPCOLESTR");
    case VT_BOOL:
      return QStringLiteral("VARIANT_BOOL");
    case VT_UI2:
      return QStringLiteral("WORD");
    case VT_UI4:
      return QStringLiteral("DWORD");
    case VT_I8:
      return QStringLiteral("LONGLONG");
    case VT_UI8:
      return QStringLiteral("ULONGLONG");
    case VT_INT:
      return QStringLiteral("int");
    case VT_UINT:
      return QStringLiteral("UINT");
    case VT_LPSTR:
      return QStringLiteral("VT_LPSTR");
    case VT_LPWSTR:
      return QStringLiteral("VT_LPWSTR");
    case VT_DISPATCH:
      return QStringLiteral("IDispatch*");
    case VT_VARIANT:
      return QStringLiteral("VARIANT");
    case VT_EMPTY:
      return QStringLiteral("void");
    default:
      return {};
  }
}

// The geometry value a design twin's DWORD property shows: from the record, not the component.
bool designGeometry(const ComponentRecord& r, const QString& name, std::int32_t& value) {
  const QString lower = name.toLower();
  const IntRect& s = r.savedRect();
  if (!(lower.contains(u"width") || lower.contains(u"height") || lower.contains(u"left") ||
        lower.contains(u"top")))
    return false;
  // Only an exact name, in any letter case, takes a number from the saved rectangle. A name that
  // merely contains one of the words, such as "LineWidth", gets 0 but still counts as geometry, so
  // readValue does not ask the component for it.
  value = lower == u"width"    ? s.width()
          : lower == u"height" ? s.height()
          : lower == u"left"   ? s.left
          : lower == u"top"    ? s.top
                               : 0;
  return true;
}

// Null when property 233 cannot be read, which the callers take as a record without an interface.
IDispatch* propertyInterfaceOf(const ComponentRecord& record) {
  Variant me;
  if (failed(getProperty(record.dispatch(), 233, VT_DISPATCH, me))) return nullptr;
  return me.toDispatch();
}

// A property's value into its slot; a design twin's geometry from the record. A value that
// cannot be read leaves the slot as it was.
void readValue(const ComponentRecord& record, IDispatch* disp, PropertyDescriptor& d) {
  // These two types are listed by name but have no slot in storeValue or slotValue, so the
  // component is not asked.
  if (d.vt == VT_LPSTR || d.vt == VT_LPWSTR) return;
  std::int32_t geometry = 0;
  if (d.vt == VT_UI4 && !record.isOperatorView && designGeometry(record, d.name, geometry)) {
    d.longValue = geometry;
    return;
  }
  Variant value;
  if (succeeded(getProperty(disp, d.dispid, d.vt, value))) d.storeValue(value);
}

}  // namespace

namespace {
// Whether the property list shows properties of this type (under a name that, for VT_I4, depends
// on the property's name): the load asks it for every property of every component.
bool hasPropertyTypeName(VARTYPE vt) {
  // The flag for by-reference types is not masked here, unlike in typeNameOf, so VT_BYREF | VT_I4
  // is not listed. A type added here also needs a case in typeNameOf, or its name comes out empty.
  switch (vt) {
    case VT_I4:
    case VT_I2:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_LPSTR:
    case VT_LPWSTR:
      return true;
    default:
      return false;
  }
}
}  // namespace

QString propertyTypeName(VARTYPE vt, const QString& propertyName) {
  if (!hasPropertyTypeName(vt)) return {};
  // A VT_I4 property named "BackColor" is shown as OLE_COLOR and one named "Count" as long. Only
  // the shown name differs: both values live in longValue, because the slot follows vt.
  if (vt == VT_I4)
    return propertyName.contains(u"color", Qt::CaseInsensitive) ? QStringLiteral("OLE_COLOR")
                                                                : QStringLiteral("long");
  return typeNameOf(vt);
}

void PropertyDescriptor::storeValue(const Variant& value) {
  Variant v;
  // A value that cannot be converted to vt leaves the slot with what it held before.
  if (failed(value.changeType(vt, v))) return;
  switch (vt) {
    case VT_I2:
      shortValue = static_cast<std::int16_t>(v.toInt());
      break;
    case VT_I4:
      longValue = v.toInt();
      break;
    case VT_R4:
      floatValue = static_cast<float>(v.toDouble());
      break;
    case VT_R8:
      doubleValue = v.toDouble();
      break;
    case VT_BSTR:
      stringValue = v.toText();
      break;
    case VT_BOOL:
      boolValue = v.toBool() ? 1 : 0;
      break;
    case VT_UI2:
      wordValue = static_cast<std::uint32_t>(v.toInt64());
      break;
    case VT_UI4:
      // Taken through 64 bits because the upper half of the unsigned range, such as 4000000000,
      // does not fit a signed 32-bit integer.
      dwordValue = static_cast<std::uint32_t>(v.toInt64());
      break;
    case VT_I8:
      longlongValue = v.toInt64();
      break;
    case VT_UI8: {
      Variant u;
      if (succeeded(value.changeType(VT_UI8, u)))
        ulonglongValue = static_cast<std::uint64_t>(u.toInt64());
      break;
    }
    case VT_INT:
      intValue = v.toInt();
      break;
    case VT_UINT:
      uintValue = static_cast<std::uint32_t>(v.toInt64());
      break;
    default:
      break;
  }
}

// Types without a slot, among them the VT_EMPTY of accessor function entries, give an empty
// Variant.
Variant PropertyDescriptor::slotValue() const {
  switch (vt) {
    case VT_I2:
      return Variant::i2(shortValue);
    case VT_I4:
      return Variant::i4(longValue);
    case VT_R4:
      return Variant::r4(floatValue);
    case VT_R8:
      return Variant::r8(doubleValue);
    case VT_BSTR:
      return Variant::text(stringValue);
    case VT_BOOL:
      return Variant::boolean(boolValue != 0);
    case VT_UI2:
      // The slot is 32 bits wide, so the value is narrowed to the 16 bits of a VT_UI2.
      return Variant::ui2(static_cast<std::uint16_t>(wordValue));
    case VT_UI4:
      return Variant::ui4(dwordValue);
    case VT_I8:
      return Variant::i8(longlongValue);
    case VT_UI8:
      return Variant::ui8(ulonglongValue);
    case VT_INT:
      return Variant::integer(intValue);
    case VT_UINT:
      return Variant::uinteger(uintValue);
    default:
      return {};
  }
}

bool isListedProperty(const VarDesc& v, bool singleSelection) {
  // With several components selected, dispid 199 is still listed and dispid 200 is not; with
  // exactly one selected, both are.
  if (!hasPropertyTypeName(v.vt) || !(v.dispid < 200 || singleSelection))
    return false;
  // The boolean with dispid 224 stays out even for a single selection.
  return !(v.vt == VT_BOOL && v.dispid == 224);
}

const TypeInfo* propertyListTypeInfo(CCommon& common, int recordIndex, IDispatch** disp) {
  *disp = nullptr;
  // *disp is already null here, so a caller never sees a stale pointer after an invalid index.
  if (!common.isValidIndex(recordIndex)) return nullptr;
  *disp = propertyInterfaceOf(common.record(recordIndex));
  return *disp ? (*disp)->typeInfo() : nullptr;
}

std::vector<PropertyDescriptor> collectPropertyList(CCommon& common, int recordIndex) {
  std::vector<PropertyDescriptor> list;
  IDispatch* disp = nullptr;
  const TypeInfo* info = propertyListTypeInfo(common, recordIndex, &disp);
  if (!info) return list;
  const ComponentRecord& record = common.record(recordIndex);

  for (const FuncDesc& f : info->funcs) {
    // A property with both a get and a put function gets two entries, one for each.
    if (f.kind != InvokeKind::PropertyGet && f.kind != InvokeKind::PropertyPut) continue;
    QStringList params;
    for (VARTYPE p : f.params) params << typeNameOf(p);
    // vt and typeName keep their empty defaults, which marks the entry as description only:
    // rereadPropertyValues skips it and no value is read for it.
    PropertyDescriptor d;
    d.name = f.name;
    d.dispid = f.dispid;
    d.owner = recordIndex;
    // A getter without parameters that returns VT_I4 and is named Count gives "long Count()", a
    // line break, then the help text.
    d.description = typeNameOf(f.returnType) + u' ' + f.name + u'(' +
                    params.join(QStringLiteral(", ")) + QStringLiteral(")\n") + f.helpString;
    list.push_back(d);
  }

  // Depends on the selection at the time of the call, not on recordIndex, so the same record can
  // give lists of different length.
  const bool singleSelection = common.selection().size() == 1;
  for (const VarDesc& v : info->vars) {
    PropertyDescriptor d;
    d.name = v.name;
    d.description = v.helpString;
    d.typeName = propertyTypeName(v.vt, v.name);
    d.vt = v.vt;
    d.dispid = v.dispid;
    d.owner = recordIndex;
    // Tested before readValue, so the component is not asked for properties that stay out of the
    // list.
    if (!isListedProperty(v, singleSelection)) continue;
    readValue(record, disp, d);
    list.push_back(d);
  }
  return list;
}

bool rereadPropertyValues(CCommon& common, int recordIndex, std::vector<PropertyDescriptor>& list) {
  if (!common.isValidIndex(recordIndex)) return false;
  const ComponentRecord& record = common.record(recordIndex);
  IDispatch* disp = propertyInterfaceOf(record);
  if (!disp) return false;
  // A single value that cannot be read keeps its old content and the result is still true.
  for (PropertyDescriptor& d : list)
    if (!d.typeName.isEmpty()) readValue(record, disp, d);
  return true;
}

}  // namespace project
