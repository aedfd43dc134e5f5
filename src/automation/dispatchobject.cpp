/*
 * Serves dispatch calls from a table that maps each dispid to stored callables. Adding a member
 * fills both the table and the type information, so names and calls agree. A call goes from
 * DispatchObject::invoke to the shared class table if one is set, otherwise to the object's own,
 * and then to invokeMember, which checks the argument count, converts the arguments and runs the
 * callable. Self is empty for an own table and the object for a shared one, so one body serves
 * both.
 */
#include "automation/dispatchobject.h"

#include <vector>

namespace automation {

template <class... Self>
void MemberTable<Self...>::addProperty(DISPID dispid, const QString& name, VARTYPE vt, Getter get,
                                       Setter set, const QString& help) {
  Member m;
  m.vt = vt;
  m.get = std::move(get);
  m.set = std::move(set);
  m.isProperty = true;
  // Adding a dispid again replaces the callable, but the type information gains a second entry.
  m_members[dispid] = std::move(m);
  m_typeInfo.vars.push_back(VarDesc{name, dispid, vt, help});
}

template <class... Self>
void MemberTable<Self...>::addMethod(DISPID dispid, const QString& name,
                                     std::vector<VARTYPE> params, VARTYPE returnType, Method fn,
                                     const QString& help) {
  Member m;
  m.vt = returnType;
  // Copied, not moved, because the type information takes the same list below.
  m.params = params;
  m.method = std::move(fn);
  m_members[dispid] = std::move(m);
  m_typeInfo.funcs.push_back(
      FuncDesc{name, dispid, InvokeKind::Method, std::move(params), returnType, help});
}

template <class... Self>
void MemberTable<Self...>::addVariadicMethod(DISPID dispid, const QString& name, VARTYPE returnType,
                                             Method fn, const QString& help) {
  addMethod(dispid, name, {}, returnType, std::move(fn), help);
  // Set after addMethod has stored the entry. The type information shows such a method with an
  // empty parameter list.
  m_members[dispid].variadic = true;
}

template <class... Self>
void MemberTable<Self...>::overrideGetter(DISPID dispid, Getter get) {
  // An unknown dispid is ignored, here and in the two overrides below, so the member must be added
  // before it is overridden.
  auto it = m_members.find(dispid);
  if (it != m_members.end()) it->second.get = std::move(get);
}

template <class... Self>
void MemberTable<Self...>::overrideSetter(DISPID dispid, Setter set) {
  auto it = m_members.find(dispid);
  if (it != m_members.end()) it->second.set = std::move(set);
}

template <class... Self>
void MemberTable<Self...>::overrideMethod(DISPID dispid, Method fn) {
  auto it = m_members.find(dispid);
  if (it != m_members.end()) it->second.method = std::move(fn);
}

template <class... Self>
HRESULT MemberTable<Self...>::invoke(Self... self, DISPID dispid, InvokeKind kind,
                                     std::span<Variant> args, Variant* result) const {
  auto it = m_members.find(dispid);
  if (it == m_members.end()) return DISP_E_MEMBERNOTFOUND;
  // Nothing a member does may escape as an exception into the caller's module.
  try {
    return invokeMember(it->second, self..., kind, args, result);
  } catch (...) {
    return DISP_E_EXCEPTION;
  }
}

template <class... Self>
HRESULT MemberTable<Self...>::invokeMember(const Member& m, Self... self, InvokeKind kind,
                                           std::span<Variant> args, Variant* result) {
  if (m.isProperty) {
    // Every kind other than PropertyPut reads the property, so a Method call without arguments
    // also returns its value.
    if (kind == InvokeKind::PropertyPut) {
      // The count is checked before the setter: a put with two values on a read-only property
      // gives DISP_E_BADPARAMCOUNT, with one value DISP_E_MEMBERNOTFOUND.
      if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
      if (!m.set) return DISP_E_MEMBERNOTFOUND;
      Variant value;
      const HRESULT h = args[0].changeType(m.vt, value);
      if (failed(h)) return h;
      return m.set(self..., value);
    }
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    if (!m.get) return DISP_E_MEMBERNOTFOUND;
    // The getter's value is passed on as it is, not converted to the declared type; getProperty
    // does a conversion on the calling side.
    Variant value = m.get(self...);
    if (result) *result = value;
    return S_OK;
  }
  if (kind == InvokeKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
  if (m.variadic) {
    Variant r;
    const HRESULT h = m.method(self..., args, r);
    // Handed over even when the method fails. invokeMethod in dispatchcall.cpp withholds it from
    // its caller in that case.
    if (result) *result = r;
    return h;
  }
  // There are no optional parameters: a method declared with VT_I4 and VT_BSTR that gets one
  // argument fails here, before anything is converted.
  if (args.size() != m.params.size()) return DISP_E_BADPARAMCOUNT;
  // All arguments are converted before the method runs, so a bad last argument means the method
  // has had no effect.
  std::vector<Variant> converted(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const VARTYPE want = m.params[i];
    // A by-reference parameter needs a by-reference argument. It is copied without conversion, so
    // that the method still writes to the caller's variable.
    if (want & VT_BYREF) {
      if (!args[i].isByRef()) return DISP_E_TYPEMISMATCH;
      converted[i] = args[i];
    } else if (want == VT_VARIANT) {
      // A VT_VARIANT parameter accepts any type, so there is no changeType that could fail.
      converted[i] = args[i].value();
    } else {
      const HRESULT h = args[i].changeType(want, converted[i]);
      if (failed(h)) return h;
    }
  }
  Variant r;
  const HRESULT h = m.method(self..., converted, r);
  if (result) *result = r;
  return h;
}

// The template bodies live in this source file and the header declares these two instantiations
// extern. Another Self list would need its own line here and in the header.
template class MemberTable<>;
template class MemberTable<DispatchObject&>;

DispatchObject::DispatchObject() = default;
DispatchObject::~DispatchObject() = default;

DispatchObject::OwnMembers& DispatchObject::own() {
  if (!m_own) m_own = std::make_unique<OwnMembers>();
  return *m_own;
}

// An object without members gets a shared empty description. The result must not be null, because
// getIdOfName dereferences it.
const TypeInfo* DispatchObject::typeInfo() {
  static const TypeInfo none;
  if (m_classMembers) return &m_classMembers->typeInfo();
  return m_own ? &m_own->typeInfo() : &none;
}

void DispatchObject::setTypeIdentity(const platform::Guid& guid, const QString& name) {
  own().setTypeIdentity(guid, name);
}

void DispatchObject::addProperty(DISPID dispid, const QString& name, VARTYPE vt, Getter get,
                                 Setter set, const QString& help) {
  own().addProperty(dispid, name, vt, std::move(get), std::move(set), help);
}

void DispatchObject::addMethod(DISPID dispid, const QString& name, std::vector<VARTYPE> params,
                               VARTYPE returnType, Method fn, const QString& help) {
  own().addMethod(dispid, name, std::move(params), returnType, std::move(fn), help);
}

void DispatchObject::addPartProperty(DISPID dispid, const QString& name, IDispatch* part) {
  // The lambda keeps the raw pointer, so the part must live as long as this member can be called.
  // The null setter makes it read-only.
  addProperty(
      dispid, name, VT_DISPATCH, [part] { return Variant::dispatch(part); }, nullptr);
}

void DispatchObject::addVariadicMethod(DISPID dispid, const QString& name, VARTYPE returnType,
                                       Method fn, const QString& help) {
  own().addVariadicMethod(dispid, name, returnType, std::move(fn), help);
}

void DispatchObject::listUnservedProperty(DISPID dispid, const QString& name, VARTYPE vt,
                                          const QString& help) {
  own().listUnservedProperty(dispid, name, vt, help);
}

void DispatchObject::overrideGetter(DISPID dispid, Getter get) {
  own().overrideGetter(dispid, std::move(get));
}

void DispatchObject::overrideSetter(DISPID dispid, Setter set) {
  own().overrideSetter(dispid, std::move(set));
}

void DispatchObject::overrideMethod(DISPID dispid, Method fn) {
  own().overrideMethod(dispid, std::move(fn));
}

HRESULT DispatchObject::invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args,
                               Variant* result) {
  // The class table is final: a dispid it lacks is not looked up in the object's own table.
  if (m_classMembers) return m_classMembers->invoke(*this, dispid, kind, args, result);
  if (!m_own) return DISP_E_MEMBERNOTFOUND;
  return m_own->invoke(dispid, kind, args, result);
}

HRESULT DispatchObject::getIdOfName(const QString& name, DISPID* dispid) {
  // Searches the type information, not the callables, so it can also see a property listed as
  // unserved, for which invoke then fails.
  return dispidOfName(*typeInfo(), name, dispid);
}

}  // namespace automation
