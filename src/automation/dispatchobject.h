#pragma once
// A dispatch interface served from a table of members; its type information is built from the
// same table in declaration order.

#include <functional>
#include <unordered_map>

#include "automation/dispatch.h"

namespace automation {

class DispatchObject : public IDispatch {
 public:
  using Getter = std::function<Variant()>;
  // Receives the value already converted to the property's type.
  using Setter = std::function<HRESULT(const Variant&)>;
  // Receives the arguments converted to the declared types; by-reference ones refer to the caller.
  using Method = std::function<HRESULT(std::span<Variant> args, Variant& result)>;

  DispatchObject();
  virtual ~DispatchObject();

  HRESULT invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant* result) override;
  HRESULT getIdOfName(const QString& name, DISPID* dispid) override;
  const TypeInfo* typeInfo() override { return &m_typeInfo; }

 protected:
  void setTypeIdentity(const platform::Guid& guid, const QString& name);
  // A property; a null setter makes it read-only, a null getter write-only.
  void addProperty(DISPID dispid, const QString& name, VARTYPE vt, Getter get, Setter set,
                   const QString& help = {});
  void addMethod(DISPID dispid, const QString& name, std::vector<VARTYPE> params,
                 VARTYPE returnType, Method fn, const QString& help = {});
  // A read-only property that hands out a part of the object (a sub-object it owns and that lives
  // as long as it does), as office objects expose their workbooks, cells and windows.
  void addPartProperty(DISPID dispid, const QString& name, IDispatch* part);
  // A method that takes any number of arguments of any type, passed through unconverted.
  void addVariadicMethod(DISPID dispid, const QString& name, VARTYPE returnType, Method fn,
                         const QString& help = {});
  // A member the type information lists but the table does not serve: invoking it fails with
  // DISP_E_MEMBERNOTFOUND.
  void listUnservedProperty(DISPID dispid, const QString& name, VARTYPE vt,
                            const QString& help = {});
  // Replaces the behaviour of a member already in the table, keeping its place and types.
  void overrideGetter(DISPID dispid, Getter get);
  void overrideSetter(DISPID dispid, Setter set);
  void overrideMethod(DISPID dispid, Method fn);

 private:
  struct Member {
    VARTYPE vt = VT_EMPTY;  // property type, or the method's return type
    std::vector<VARTYPE> params;
    Getter get;
    Setter set;
    Method method;
    bool isProperty = false;
    bool variadic = false;
  };
  HRESULT invokeMember(Member& m, InvokeKind kind, std::span<Variant> args, Variant* result);

  TypeInfo m_typeInfo;
  std::unordered_map<DISPID, Member> m_members;
};

}  // namespace automation
