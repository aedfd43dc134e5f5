/*
 * Checks that a dispatch object serves its members alike whether it registers them itself or takes
 * them from a table shared by its class. The same cases run on one class of each form, going
 * through getProperty, putProperty and invokeMethod to the handlers, with arguments converted to
 * the declared types on the way. Bad arguments, unknown members and exceptions must all come back
 * as result codes. Two further cases cover separate state behind a shared table and an object with
 * no members.
 */
#include <gtest/gtest.h>

#include "automation/dispatchcall.h"
#include "automation/dispatchobject.h"

using namespace automation;

namespace {

// Registers its members anew for each object; the Level handlers capture this and so belong to the
// object that registered them.
class Sample : public DispatchObject {
 public:
  Sample() {
    addProperty(
        1, QStringLiteral("Level"), VT_R4, [this] { return Variant::r4(level); },
        [this](const Variant& v) {
          // The setter returns S_OK for whatever it gets, so text that cannot become VT_R4 has to
          // be refused before it runs.
          level = static_cast<float>(v.toDouble());
          return S_OK;
        },
        QStringLiteral("Уровень"));
    // Without a setter the property is read-only: a put gets DISP_E_MEMBERNOTFOUND, the same code
    // as for an unknown member.
    addProperty(
        2, QStringLiteral("ReadOnly"), VT_I4, [] { return Variant::i4(5); }, nullptr);
    // The handler reads a[0] and a[1] without a check, relying on a wrong argument count being
    // refused first.
    addMethod(10, QStringLiteral("Add"), {VT_I4, VT_I4}, VT_I4,
              [](std::span<Variant> a, Variant& r) {
                r = Variant::i4(a[0].toInt() + a[1].toInt());
                return S_OK;
              });
    // Declared by reference so the handler can hand text back: target() is the caller's own
    // variable, and "hi" there becomes "hi!".
    addMethod(11, QStringLiteral("Swap"), {VT_BYREF | VT_BSTR}, VT_EMPTY,
              [](std::span<Variant> a, Variant&) {
                a[0].target() = Variant::text(a[0].toText() + QStringLiteral("!"));
                return S_OK;
              });
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void.
    addMethod(12, QStringLiteral("Throws"), {}, VT_EMPTY,
              [](std::span<Variant>, Variant&) -> HRESULT { throw std::runtime_error("boom"); });
    // Appears in the type information, but a get finds no member behind it.
    listUnservedProperty(224, QStringLiteral("CaptionVisible"), VT_BOOL);
  }
  float level = 0;
};

// The same members, shared by every object of the class.
class SharedSample : public DispatchObject {
 public:
  // Only attaches the table; a function-local static lasts until the program ends, so it outlives
  // ordinary objects that use it.
  SharedSample() { useClassMembers(members()); }
  static const ClassMembers& members() {
    // Filled once, on the first call, by a lambda run on the spot, and const from then on.
    static const ClassMembersOf<SharedSample> table = [] {
      ClassMembersOf<SharedSample> t;
      // Handlers take the object as a parameter and capture nothing, because one table serves many
      // objects.
      t.addProperty(
          1, QStringLiteral("Level"), VT_R4, [](SharedSample& s) { return Variant::r4(s.level); },
          [](SharedSample& s, const Variant& v) {
            s.level = static_cast<float>(v.toDouble());
            return S_OK;
          },
          QStringLiteral("Уровень"));
      t.addProperty(
          2, QStringLiteral("ReadOnly"), VT_I4, [](SharedSample&) { return Variant::i4(5); },
          nullptr);
      t.addMethod(10, QStringLiteral("Add"), {VT_I4, VT_I4}, VT_I4,
                  [](SharedSample&, std::span<Variant> a, Variant& r) {
                    r = Variant::i4(a[0].toInt() + a[1].toInt());
                    return S_OK;
                  });
      t.addMethod(11, QStringLiteral("Swap"), {VT_BYREF | VT_BSTR}, VT_EMPTY,
                  [](SharedSample&, std::span<Variant> a, Variant&) {
                    a[0].target() = Variant::text(a[0].toText() + QStringLiteral("!"));
                    return S_OK;
                  });
      t.addMethod(12, QStringLiteral("Throws"), {}, VT_EMPTY,
                  [](SharedSample&, std::span<Variant>, Variant&) -> HRESULT {
                    throw std::runtime_error("boom");
                  });
      t.listUnservedProperty(224, QStringLiteral("CaptionVisible"), VT_BOOL);
      return t;
    }();
    return table;
  }
  float level = 0;
};

// Every case holds for an object's own members and for members its class shares.
template <class T>
class DispatchObjectTest : public ::testing::Test {};
using Forms = ::testing::Types<Sample, SharedSample>;
TYPED_TEST_SUITE(DispatchObjectTest, Forms);

}  // namespace

TYPED_TEST(DispatchObjectTest, TypedPropertiesAndMethods) {
  TypeParam s;
  EXPECT_EQ(putProperty(&s, 1, Variant::text(QStringLiteral("1.5"))), S_OK);  // converted to R4
  EXPECT_FLOAT_EQ(s.level, 1.5f);
  Variant v;
  EXPECT_EQ(getProperty(&s, 1, VT_R8, v), S_OK);
  EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
  EXPECT_EQ(putProperty(&s, 2, Variant::i4(1)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(putProperty(&s, 1, Variant::text(QStringLiteral("nan?"))), DISP_E_TYPEMISMATCH);

  Variant sum;
  // Neither argument is a VT_I4 yet: the short 2 and the text "40" are converted first, then added
  // to 42.
  EXPECT_EQ(invokeMethod(&s, 10, {Variant::i2(2), Variant::text(QStringLiteral("40"))}, &sum),
            S_OK);
  EXPECT_EQ(sum.toInt(), 42);
  EXPECT_EQ(invokeMethod(&s, 10, {Variant::i4(1)}), DISP_E_BADPARAMCOUNT);

  Variant text = Variant::text(QStringLiteral("hi"));
  std::vector<Variant> args{Variant::byRef(text)};
  EXPECT_EQ(invokeMethod(&s, 11, args), S_OK);
  EXPECT_EQ(text.toText(), QStringLiteral("hi!"));
  // A plain value gives the handler no caller's variable to write to, so it is refused instead of
  // losing the result.
  EXPECT_EQ(invokeMethod(&s, 11, {Variant::text(QStringLiteral("by value"))}), DISP_E_TYPEMISMATCH);
}

TYPED_TEST(DispatchObjectTest, FailuresStayResultCodes) {
  TypeParam s;
  // The runtime_error must not pass through the interface; the caller sees only a code.
  EXPECT_EQ(invokeMethod(&s, 12, {}), DISP_E_EXCEPTION);
  Variant v;
  EXPECT_EQ(getProperty(&s, 224, VT_BOOL, v), DISP_E_MEMBERNOTFOUND);  // listed, not served
  EXPECT_EQ(getProperty(&s, 999, VT_I4, v), DISP_E_MEMBERNOTFOUND);
  // The helper itself has to catch the null object, as there is nothing to invoke.
  EXPECT_EQ(getProperty(nullptr, 1, VT_I4, v), E_POINTER);
}

TYPED_TEST(DispatchObjectTest, TypeInformationListsMembersInDeclarationOrder) {
  TypeParam s;
  const TypeInfo* info = s.typeInfo();
  // Members 1, 2 and 224: the unserved property counts too.
  ASSERT_EQ(info->vars.size(), 3u);
  EXPECT_EQ(info->vars[0].name, QStringLiteral("Level"));
  EXPECT_EQ(info->vars[0].vt, VT_R4);
  EXPECT_EQ(info->vars[0].helpString, QStringLiteral("Уровень"));
  EXPECT_EQ(info->vars[2].dispid, 224);
  ASSERT_EQ(info->funcs.size(), 3u);
  EXPECT_EQ(info->funcs[1].params, (std::vector<VARTYPE>{VT_BYREF | VT_BSTR}));
  DISPID id = 0;
  // Names are matched without regard to case: "add" finds "Add".
  EXPECT_EQ(s.getIdOfName(QStringLiteral("add"), &id), S_OK);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(s.getIdOfName(QStringLiteral("Nope"), &id), DISP_E_UNKNOWNNAME);
}

TEST(DispatchObject, ClassMembersServeEachObjectsOwnStateFromOneTable) {
  SharedSample a, b;
  EXPECT_EQ(putProperty(&a, 1, Variant::r4(2.5f)), S_OK);
  EXPECT_EQ(putProperty(&b, 1, Variant::r4(7)), S_OK);
  EXPECT_FLOAT_EQ(a.level, 2.5f);
  EXPECT_FLOAT_EQ(b.level, 7);
  Variant v;
  EXPECT_EQ(getProperty(&a, 1, VT_R4, v), S_OK);
  EXPECT_FLOAT_EQ(static_cast<float>(v.toDouble()), 2.5f);
  // Compares addresses, so equal copies would not pass.
  EXPECT_EQ(a.typeInfo(), b.typeInfo());  // one type information for the class
}

TEST(DispatchObject, AnObjectWithoutMembersHasEmptyTypeInformation) {
  struct Bare : DispatchObject {
  } bare;
  // Never null, so a caller can walk the lists of an object that registered nothing.
  ASSERT_NE(bare.typeInfo(), nullptr);
  EXPECT_TRUE(bare.typeInfo()->vars.empty());
  EXPECT_TRUE(bare.typeInfo()->funcs.empty());
  Variant v;
  EXPECT_EQ(getProperty(&bare, 1, VT_I4, v), DISP_E_MEMBERNOTFOUND);
  DISPID id = 0;
  EXPECT_EQ(bare.getIdOfName(QStringLiteral("Level"), &id), DISP_E_UNKNOWNNAME);
}
