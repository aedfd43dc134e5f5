/*
 * Serves the standard numbered interface of the components from a single static table, in which
 * each row pairs a dispid, a name and its types with small lambdas that reach the component's
 * fields or operations. The table is built on first use and stays unchanged; an array indexed by
 * dispid points into its rows, and a type description is derived from them. A call first finds its
 * row with findStandardMember and then hands it to invokeStandardMember, which checks the call's
 * kind and argument count, converts a value being put and runs the row's lambda. Operations
 * declared virtual in the base are reached through it, so an override in a derived component takes
 * effect without touching the table.
 */
#include "component_base/standardmembers.h"

#include <array>

#include "automation/standarddispids.h"
#include "component_base/qovbasicole.h"

namespace component_base {

using namespace automation;
namespace id = automation::dispid;

// Builds the table; a friend of the base, so each entry reaches the member's operation or field.
struct StandardMemberTable {
  // The rows' lambdas are written inside this member function because a lambda shares the access
  // rights of the function enclosing it. Moved to free functions, they would lose the friendship
  // and could no longer reach the protected fields and operations.
  static std::vector<StandardMember> build();
};

namespace {

using C = CQovBasicOle;

StandardMember property(DISPID dispid, const char* name, VARTYPE vt, StandardMember::Getter get,
                        StandardMember::Setter put) {
  // The null call pointer is what marks a row as a property: both the invocation and the type
  // description branch on it.
  return StandardMember{dispid, name, vt, {}, get, put, nullptr, ""};
}

StandardMember method(DISPID dispid, const char* name, std::vector<VARTYPE> params, VARTYPE ret,
                      StandardMember::Method call) {
  // A method row keeps its return type in the field where a property row keeps its value type. Its
  // getter and setter are null, so such a row must not reach the property branch of
  // invokeStandardMember.
  return StandardMember{dispid, name, ret, std::move(params), nullptr, nullptr, call, ""};
}

std::int32_t i4(std::span<Variant> a, std::size_t i) {
  // The index is not checked here. The lambdas rely on invokeStandardMember having compared the
  // argument count with the row's parameter list.
  return a[i].toInt();
}
QString text(std::span<Variant> a, std::size_t i) {
  return a[i].toText();
}
// The text argument without a copy when it is one already (the data bus passes it that way).
const QString& textRef(std::span<Variant> a, std::size_t i, QString& converted) {
  // The returned reference points into the argument itself, so it is valid only while the argument
  // lives and is not changed.
  if (const QString* t = a[i].bstr()) return *t;
  // The converted text is stored in the caller's variable and a reference to that is returned, so
  // the variable has to outlive the use of the result.
  return converted = a[i].toText();
}
float r4(std::span<Variant> a, std::size_t i) {
  // Variant hands out a double here, and narrowing to float drops the digits a float cannot hold:
  // 16777217 becomes 16777216.
  return static_cast<float>(a[i].toDouble());
}

}  // namespace

// Each dispid must lie between kFirstStandard and kLastStandard, because index() uses it as an
// array position unchecked. Were two rows to share a dispid, the later one would be served. Row
// order does not affect lookup, but it is the order of the members in the type description.
std::vector<StandardMember> StandardMemberTable::build() {
  // Writes that only mark the component modified (the value is ignored).
  const StandardMember::Setter ignored = [](C& c, const Variant&) { c.setModified(); };
  // Properties with this getter read as 0 whatever was written to them before.
  const StandardMember::Getter zero = [](C&) { return Variant::i4(0); };
  using A = std::span<Variant>;
  // CompWidth, CompHeight, LeftX and LeftY share their fields with Width, Height, Left and Top.
  // The first four store the value directly and do not set the modified flag, while the others go
  // through the virtual setters.
  return {
      // Properties.
      property(
          id::CompWidth, "CompWidth", VT_I4, [](C& c) { return Variant::i4(c.m_width); },
          [](C& c, const Variant& v) { c.m_width = v.toInt(); }),
      property(
          id::CompHeight, "CompHeight", VT_I4, [](C& c) { return Variant::i4(c.m_height); },
          [](C& c, const Variant& v) { c.m_height = v.toInt(); }),
      property(
          id::LeftX, "LeftX", VT_I4, [](C& c) { return Variant::i4(c.m_left); },
          [](C& c, const Variant& v) { c.m_left = v.toInt(); }),
      property(
          id::LeftY, "LeftY", VT_I4, [](C& c) { return Variant::i4(c.m_top); },
          [](C& c, const Variant& v) { c.m_top = v.toInt(); }),
      property(
          id::Caption, "Caption", VT_BSTR, [](C& c) { return Variant::text(c.m_caption); },
          [](C& c, const Variant& v) { c.SetCaption(v.toText()); }),
      property(
          id::uniqueIdent, "uniqueIdent", VT_I4, [](C& c) { return Variant::i4(c.m_identifier); },
          [](C& c, const Variant& v) {
            // The value is stored without comparing it with the old one, so writing the same
            // identifier again also marks the component modified.
            c.m_identifier = v.toInt();
            c.setModified();
          }),
      property(
          id::SecondIdent, "SecondIdent", VT_I4,
          [](C& c) { return Variant::i4(c.m_secondIdentifier); },
          [](C& c, const Variant& v) {
            c.m_secondIdentifier = v.toInt();
            c.setModified();
          }),
      property(
          id::hasLeftOffset, "hasLeftOffset", VT_I4,
          [](C& c) { return Variant::i4(c.m_contactSides[0]); }, ignored),
      property(id::savedHwnd, "savedHwnd", VT_I4, zero, ignored),
      property(id::LabelHWND, "LabelHWND", VT_I4, zero, ignored),
      property(
          id::hasRightOffset, "hasRightOffset", VT_I4,
          [](C& c) { return Variant::i4(c.m_contactSides[1]); }, ignored),
      property(
          id::IdentModify, "IdentModify", VT_I4,
          [](C& c) { return Variant::i4(c.m_modified ? 1 : 0); },
          [](C& c, const Variant& v) { c.m_modified = v.toInt() != 0; }),
      property(id::IsSource, "IsSource", VT_I4, zero,
               [](C& c, const Variant& v) {
                 // The comparison reduces the value to 1 or 0 before it enters the one-byte field.
                 // Storing the integer directly would cut 256 down to 0 and turn the flag off.
                 c.m_exchangeCommon = v.toInt() != 0;
                 c.setModified();
               }),
      property(
          id::IsVisibleAtRunTime, "IsVisibleAtRunTime", VT_BOOL,
          [](C& c) { return Variant::boolean(c.m_visibleAtRunTime != 0); },
          [](C& c, const Variant& v) { c.SetIsVisibleAtRunTime(v.toBool()); }),
      property(
          id::sHelpString, "sHelpString", VT_BSTR,
          [](C& c) { return Variant::text(c.m_helpString); },
          [](C& c, const Variant& v) { c.SetHelpString(v.toText()); }),
      property(
          id::queue, "queue", VT_I4, [](C& c) { return Variant::i4(c.m_loadOrder); },
          [](C& c, const Variant& v) {
            c.m_loadOrder = v.toInt();
            c.setModified();
          }),
      property(
          id::meDispatch, "meDispatch", VT_DISPATCH,
          [](C& c) { return Variant::dispatch(c.m_ownDispatch); }, ignored),
      property(
          id::Width, "Width", VT_UI4,
          [](C& c) { return Variant::ui4(static_cast<std::uint32_t>(c.m_width)); },
          [](C& c, const Variant& v) { c.SetWidth(static_cast<std::uint32_t>(v.toInt())); }),
      property(
          id::Height, "Height", VT_UI4,
          [](C& c) { return Variant::ui4(static_cast<std::uint32_t>(c.m_height)); },
          [](C& c, const Variant& v) { c.SetHeight(static_cast<std::uint32_t>(v.toInt())); }),
      property(
          id::Left, "Left", VT_UI4,
          [](C& c) { return Variant::ui4(static_cast<std::uint32_t>(c.m_left)); },
          [](C& c, const Variant& v) { c.SetLeft(static_cast<std::uint32_t>(v.toInt())); }),
      property(
          id::Top, "Top", VT_UI4,
          [](C& c) { return Variant::ui4(static_cast<std::uint32_t>(c.m_top)); },
          [](C& c, const Variant& v) { c.SetTop(static_cast<std::uint32_t>(v.toInt())); }),
      property(
          id::Configuration, "Configuration", VT_BSTR,
          [](C& c) { return Variant::text(c.m_configuration); },
          [](C& c, const Variant& v) { c.SetConfiguration(v.toText()); }),
      property(
          id::QueOnRun, "QueOnRun", VT_I4, [](C& c) { return Variant::i4(c.m_startPass); },
          [](C& c, const Variant& v) {
            c.m_startPass = v.toInt();
            c.setModified();
          }),

      // Methods.
      method(id::GetMethodsDisp, "GetMethodsDisp", {}, VT_I4,
             [](C& c, A, Variant& r) { return r = Variant::i4(c.GetMethodsDisp()), S_OK; }),
      method(id::RefreshData, "RefreshData", {VT_I4, VT_I4, VT_BSTR, VT_I4, VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               // Declared outside the call so that a text converted by textRef stays alive until
               // RefreshData returns.
               QString converted;
               r = Variant::i4(
                   c.RefreshData(i4(a, 0), i4(a, 1), textRef(a, 2, converted), i4(a, 3), i4(a, 4)));
               return S_OK;
             }),
      method(id::connectionInfo, "connectionInfo", {VT_I4, VT_I4, VT_I4, VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               r = Variant::i4(c.connectionInfo(i4(a, 0), i4(a, 1), i4(a, 2), i4(a, 3)));
               return S_OK;
             }),
      method(id::ContactCaption, "ContactCaption", {VT_I4}, VT_BSTR,
             [](C& c, A a, Variant& r) {
               // The comma expression stores the caption in the result first and then yields S_OK
               // as the return value.
               return r = Variant::text(c.ContactCaption(i4(a, 0))), S_OK;
             }),
      method(id::RefreshDataArray1, "RefreshDataArray1", {VT_I4, VT_VARIANT, VT_VARIANT}, VT_I4,
             [](C& c, A a, Variant& r) {
               // These two arguments stay Variants, so the operation itself decides how to read
               // them.
               r = Variant::i4(c.RefreshDataArray1(i4(a, 0), a[1].value(), a[2].value()));
               return S_OK;
             }),
      method(id::fillChannels, "fillChannels", {VT_I4, VT_BSTR, VT_BSTR, VT_R4, VT_R4, VT_I4},
             VT_I4,
             [](C& c, A a, Variant& r) {
               r = Variant::i4(
                   c.fillChannels(i4(a, 0), text(a, 1), text(a, 2), r4(a, 3), r4(a, 4), i4(a, 5)));
               return S_OK;
             }),
      method(id::removeAllChannels, "removeAllChannels", {}, VT_I4,
             [](C& c, A, Variant& r) { return r = Variant::i4(c.removeAllChannels()), S_OK; }),
      method(id::applyChannels, "applyChannels", {}, VT_EMPTY,
             [](C& c, A, Variant& r) {
               c.applyChannels();
               // An operation without a return value empties the result, so nothing left in the
               // caller's variable can be taken for an answer.
               return r = Variant(), S_OK;
             }),
      method(id::RefreshData2, "RefreshData2", {VT_I4, VT_I4, VT_BSTR, VT_I4, VT_I4, VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               r = Variant::i4(
                   c.RefreshData2(i4(a, 0), i4(a, 1), text(a, 2), i4(a, 3), i4(a, 4), i4(a, 5)));
               return S_OK;
             }),
      method(id::fillDevices, "fillDevices", {VT_I4, VT_I4, VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               return r = Variant::i4(c.fillDevices(i4(a, 0), i4(a, 1), i4(a, 2))), S_OK;
             }),
      method(id::OnChangeGenParam, "OnChangeGenParam", {VT_I4, VT_R4, VT_BSTR}, VT_I4,
             [](C& c, A a, Variant& r) {
               return r = Variant::i4(c.OnChangeGenParam(i4(a, 0), r4(a, 1), text(a, 2))), S_OK;
             }),
      method(id::RefreshData3, "RefreshData3", {VT_I4, VT_I4, VT_BSTR, VT_I8, VT_I4, VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               // The fourth argument is read as 64 bits; the i4 helper would limit it to a 32-bit
               // result.
               r = Variant::i4(c.RefreshData3(i4(a, 0), i4(a, 1), text(a, 2), a[3].toInt64(),
                                              i4(a, 4), i4(a, 5)));
               return S_OK;
             }),
      method(id::PostRunFromScada, "PostRunFromScada", {VT_I4}, VT_EMPTY,
             [](C& c, A a, Variant& r) {
               c.PostRunFromScada(i4(a, 0));
               return r = Variant(), S_OK;
             }),
      method(id::GetUncertainData, "GetUncertainData", {VT_I4, VT_I4, VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               return r = Variant::i4(c.GetUncertainData(i4(a, 0), i4(a, 1), i4(a, 2))), S_OK;
             }),
      method(id::RefreshData5, "RefreshData5", {VT_I4, VT_I4, VT_BSTR, VT_R8, VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               r = Variant::i4(
                   c.RefreshData5(i4(a, 0), i4(a, 1), text(a, 2), a[3].toDouble(), i4(a, 4)));
               return S_OK;
             }),
      method(id::ResetMemoryLeak, "ResetMemoryLeak", {}, VT_I4,
             [](C& c, A, Variant& r) { return r = Variant::i4(c.ResetMemoryLeak()), S_OK; }),
      method(id::GetMemoryLeak, "GetMemoryLeak", {}, VT_I4,
             [](C& c, A, Variant& r) { return r = Variant::i4(c.GetMemoryLeak()), S_OK; }),
      method(id::RefreshDataU, "RefreshDataU", {VT_I4, VT_I4, VT_BSTR, VT_BYREF | VT_I4}, VT_I4,
             [](C& c, A a, Variant& r) {
               // The operation takes a Variant it may write to, so a plain value is refused before
               // the operation runs and the result stays untouched.
               if (!a[3].isByRef()) return DISP_E_TYPEMISMATCH;
               r = Variant::i4(c.RefreshDataU(i4(a, 0), i4(a, 1), text(a, 2), a[3].target()));
               return S_OK;
             }),
  };
}

namespace {

const std::vector<StandardMember>& table() {
  // Built once, on the first call, and never resized afterwards. The pointers kept by index() and
  // handed out by findStandardMember depend on that.
  static const std::vector<StandardMember> members = StandardMemberTable::build();
  return members;
}

// Members by dispid, looked up on every call: an index, not a search.
using Index = std::array<const StandardMember*, id::kLastStandard - id::kFirstStandard + 1>;

const Index& index() {
  static const Index byDispid = [] {
    // Value initialisation sets every slot to null, so a dispid in the range that has no row is
    // reported as not found.
    Index i{};
    // The loop variable has to be a reference: the address of a copy would dangle after each pass.
    for (const StandardMember& m : table()) i[m.dispid - id::kFirstStandard] = &m;
    return i;
  }();
  return byDispid;
}

}  // namespace

const StandardMember* findStandardMember(DISPID dispid) {
  // The range check must come before the subtraction, since an id outside the range would index
  // outside the array. Callers get null both for such an id and for an unused number within the
  // range.
  if (dispid < id::kFirstStandard || dispid > id::kLastStandard) return nullptr;
  return index()[dispid - id::kFirstStandard];
}

const TypeInfo& standardTypeInfo() {
  static const TypeInfo info = [] {
    TypeInfo t;
    for (const StandardMember& m : table()) {
      const QString name = QString::fromLatin1(m.name);
      const QString help = QString::fromUtf8(m.help);
      // The same test as in invokeStandardMember, so a member is described as a function exactly
      // when it is invoked as one.
      if (m.call)
        t.funcs.push_back(FuncDesc{name, m.dispid, InvokeKind::Method, m.params, m.type, help});
      else
        t.vars.push_back(VarDesc{name, m.dispid, m.type, help});
    }
    return t;
  }();
  return info;
}

HRESULT invokeStandardMember(CQovBasicOle& component, const StandardMember& member, InvokeKind kind,
                             std::span<Variant> args, Variant* result) {
  Variant scratch;
  // Callers may pass no result. The scratch variable then takes the value, and the lambdas can
  // write to r without a null check.
  Variant& r = result ? *result : scratch;
  if (member.call) {
    // Only a put is refused for a method; a call of any other kind runs it.
    if (kind == InvokeKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    // There are no optional arguments: RefreshData lists five parameters, so a call with four
    // fails here. The listed types are not applied to the arguments; each lambda converts its own.
    if (args.size() != member.params.size()) return DISP_E_BADPARAMCOUNT;
    return member.call(component, args, r);
  }
  // Any kind except a put reads the property, so a script engine that asks for it as a method
  // still gets the value.
  if (kind != InvokeKind::PropertyPut) {
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    r = member.get(component);
    return S_OK;
  }
  if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
  Variant value;
  // The value is converted to the property's type before the setter sees it, and a failed
  // conversion leaves the component unchanged. This also holds for properties whose setter ignores
  // the value.
  const HRESULT converted = args[0].changeType(member.type, value);
  if (failed(converted)) return converted;
  // Setters report no failure, so a put that gets this far returns S_OK, and the caller's result
  // is not written.
  member.put(component, value);
  return S_OK;
}

}  // namespace component_base
