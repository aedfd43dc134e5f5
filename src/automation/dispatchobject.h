#pragma once
// A dispatch interface served from a table of members; its type information is built from the
// same table in declaration order. The table is either the object's own (members bound to the
// object when they are added) or one shared by every object of its class (members that receive
// the object they serve), which costs an object nothing per member.

#include <functional>
#include <memory>
#include <unordered_map>

#include "automation/dispatch.h"

namespace automation {

class DispatchObject;

// Members by dispid and the type information listing them. Self is what each member receives
// besides its arguments: nothing for an object's own table, the object for a class's table.
template <class... Self>
class MemberTable {
 public:
  using Getter = std::function<Variant(Self...)>;
  // Receives the value already converted to the property's type.
  using Setter = std::function<HRESULT(Self..., const Variant&)>;
  // Receives the arguments converted to the declared types; by-reference ones refer to the caller.
  using Method = std::function<HRESULT(Self..., std::span<Variant> args, Variant& result)>;

  void setTypeIdentity(const platform::Guid& guid, const QString& name) {
    m_typeInfo.guid = guid;
    m_typeInfo.name = name;
  }
  // A property; a null setter makes it read-only, a null getter write-only.
  void addProperty(DISPID dispid, const QString& name, VARTYPE vt, Getter get, Setter set,
                   const QString& help = {});
  void addMethod(DISPID dispid, const QString& name, std::vector<VARTYPE> params,
                 VARTYPE returnType, Method fn, const QString& help = {});
  // A method that takes any number of arguments of any type, passed through unconverted.
  void addVariadicMethod(DISPID dispid, const QString& name, VARTYPE returnType, Method fn,
                         const QString& help = {});
  // A member the type information lists but the table does not serve: invoking it fails with
  // DISP_E_MEMBERNOTFOUND.
  void listUnservedProperty(DISPID dispid, const QString& name, VARTYPE vt,
                            const QString& help = {}) {
    m_typeInfo.vars.push_back(VarDesc{name, dispid, vt, help});
  }
  // Replaces the behaviour of a member already in the table, keeping its place and types.
  void overrideGetter(DISPID dispid, Getter get);
  void overrideSetter(DISPID dispid, Setter set);
  void overrideMethod(DISPID dispid, Method fn);

  const TypeInfo& typeInfo() const { return m_typeInfo; }
  // DISP_E_MEMBERNOTFOUND when the table has no such member; never throws.
  HRESULT invoke(Self... self, DISPID dispid, InvokeKind kind, std::span<Variant> args,
                 Variant* result) const;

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
  static HRESULT invokeMember(const Member& m, Self... self, InvokeKind kind,
                              std::span<Variant> args, Variant* result);

  TypeInfo m_typeInfo;
  std::unordered_map<DISPID, Member> m_members;
};

// The members every object of one class serves, built once for the class (a function-local
// static, say) and handed to each object with useClassMembers.
using ClassMembers = MemberTable<DispatchObject&>;

// Builds a class's members with getters, setters and methods that take the concrete object.
template <class T>
class ClassMembersOf : public ClassMembers {
 public:
  void addProperty(DISPID dispid, const QString& name, VARTYPE vt, Variant (*get)(T&),
                   HRESULT (*set)(T&, const Variant&), const QString& help = {}) {
    ClassMembers::addProperty(
        dispid, name, vt,
        get ? Getter([get](DispatchObject& o) { return get(static_cast<T&>(o)); }) : nullptr,
        set ? Setter(
                  [set](DispatchObject& o, const Variant& v) { return set(static_cast<T&>(o), v); })
            : nullptr,
        help);
  }
  void addMethod(DISPID dispid, const QString& name, std::vector<VARTYPE> params,
                 VARTYPE returnType, HRESULT (*fn)(T&, std::span<Variant>, Variant&),
                 const QString& help = {}) {
    ClassMembers::addMethod(
        dispid, name, std::move(params), returnType,
        [fn](DispatchObject& o, std::span<Variant> a, Variant& r) {
          return fn(static_cast<T&>(o), a, r);
        },
        help);
  }
};

class DispatchObject : public IDispatch {
 public:
  using OwnMembers = MemberTable<>;
  using Getter = OwnMembers::Getter;
  using Setter = OwnMembers::Setter;
  using Method = OwnMembers::Method;

  DispatchObject();
  virtual ~DispatchObject();

  HRESULT invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args, Variant* result) override;
  HRESULT getIdOfName(const QString& name, DISPID* dispid) override;
  const TypeInfo* typeInfo() override;

 protected:
  // Serves the class's shared members. An object serves either these or its own (the add and
  // override operations below), never both; the table must outlive the object.
  void useClassMembers(const ClassMembers& members) { m_classMembers = &members; }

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
  OwnMembers& own();

  const ClassMembers* m_classMembers = nullptr;
  // Made by the first member added: objects whose class shares its members never need one.
  std::unique_ptr<OwnMembers> m_own;
};

extern template class MemberTable<>;
extern template class MemberTable<DispatchObject&>;

}  // namespace automation
