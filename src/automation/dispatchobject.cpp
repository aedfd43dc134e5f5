#include "automation/dispatchobject.h"

#include <vector>

namespace automation {

DispatchObject::DispatchObject() = default;
DispatchObject::~DispatchObject() = default;

void DispatchObject::setTypeIdentity(const platform::Guid& guid, const QString& name) {
  m_typeInfo.guid = guid;
  m_typeInfo.name = name;
}

void DispatchObject::addProperty(DISPID dispid, const QString& name, VARTYPE vt, Getter get,
                                 Setter set, const QString& help) {
  Member m;
  m.vt = vt;
  m.get = std::move(get);
  m.set = std::move(set);
  m.isProperty = true;
  m_members[dispid] = std::move(m);
  m_typeInfo.vars.push_back(VarDesc{name, dispid, vt, help});
}

void DispatchObject::addMethod(DISPID dispid, const QString& name, std::vector<VARTYPE> params,
                               VARTYPE returnType, Method fn, const QString& help) {
  Member m;
  m.vt = returnType;
  m.params = params;
  m.method = std::move(fn);
  m_members[dispid] = std::move(m);
  m_typeInfo.funcs.push_back(
      FuncDesc{name, dispid, InvokeKind::Method, std::move(params), returnType, help});
}

void DispatchObject::addPartProperty(DISPID dispid, const QString& name, IDispatch* part) {
  addProperty(
      dispid, name, VT_DISPATCH, [part] { return Variant::dispatch(part); }, nullptr);
}

void DispatchObject::addVariadicMethod(DISPID dispid, const QString& name, VARTYPE returnType,
                                       Method fn, const QString& help) {
  addMethod(dispid, name, {}, returnType, std::move(fn), help);
  m_members[dispid].variadic = true;
}

void DispatchObject::listUnservedProperty(DISPID dispid, const QString& name, VARTYPE vt,
                                          const QString& help) {
  m_typeInfo.vars.push_back(VarDesc{name, dispid, vt, help});
}

void DispatchObject::overrideGetter(DISPID dispid, Getter get) {
  auto it = m_members.find(dispid);
  if (it != m_members.end()) it->second.get = std::move(get);
}

void DispatchObject::overrideSetter(DISPID dispid, Setter set) {
  auto it = m_members.find(dispid);
  if (it != m_members.end()) it->second.set = std::move(set);
}

void DispatchObject::overrideMethod(DISPID dispid, Method fn) {
  auto it = m_members.find(dispid);
  if (it != m_members.end()) it->second.method = std::move(fn);
}

HRESULT DispatchObject::invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args,
                               Variant* result) {
  auto it = m_members.find(dispid);
  if (it == m_members.end()) return DISP_E_MEMBERNOTFOUND;
  // Nothing a member does may escape as an exception into the caller's module.
  try {
    return invokeMember(it->second, kind, args, result);
  } catch (...) {
    return DISP_E_EXCEPTION;
  }
}

HRESULT DispatchObject::invokeMember(Member& m, InvokeKind kind, std::span<Variant> args,
                                     Variant* result) {
  if (m.isProperty) {
    if (kind == InvokeKind::PropertyPut) {
      if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
      if (!m.set) return DISP_E_MEMBERNOTFOUND;
      Variant value;
      const HRESULT h = args[0].changeType(m.vt, value);
      if (failed(h)) return h;
      return m.set(value);
    }
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    if (!m.get) return DISP_E_MEMBERNOTFOUND;
    Variant value = m.get();
    if (result) *result = value;
    return S_OK;
  }
  if (kind == InvokeKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
  if (m.variadic) {
    Variant r;
    const HRESULT h = m.method(args, r);
    if (result) *result = r;
    return h;
  }
  if (args.size() != m.params.size()) return DISP_E_BADPARAMCOUNT;
  std::vector<Variant> converted(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const VARTYPE want = m.params[i];
    if (want & VT_BYREF) {
      if (!args[i].isByRef()) return DISP_E_TYPEMISMATCH;
      converted[i] = args[i];
    } else if (want == VT_VARIANT) {
      converted[i] = args[i].value();
    } else {
      const HRESULT h = args[i].changeType(want, converted[i]);
      if (failed(h)) return h;
    }
  }
  Variant r;
  const HRESULT h = m.method(converted, r);
  if (result) *result = r;
  return h;
}

HRESULT DispatchObject::getIdOfName(const QString& name, DISPID* dispid) {
  return dispidOfName(m_typeInfo, name, dispid);
}

}  // namespace automation
