#include <gtest/gtest.h>

#include "automation/dispatchcall.h"
#include "automation/dispatchobject.h"

using namespace automation;

namespace {

class Sample : public DispatchObject {
 public:
  Sample() {
    addProperty(
        1, QStringLiteral("Level"), VT_R4, [this] { return Variant::r4(level); },
        [this](const Variant& v) {
          level = static_cast<float>(v.toDouble());
          return S_OK;
        },
        QStringLiteral("Уровень"));
    addProperty(
        2, QStringLiteral("ReadOnly"), VT_I4, [] { return Variant::i4(5); }, nullptr);
    addMethod(10, QStringLiteral("Add"), {VT_I4, VT_I4}, VT_I4,
              [](std::span<Variant> a, Variant& r) {
                r = Variant::i4(a[0].toInt() + a[1].toInt());
                return S_OK;
              });
    addMethod(11, QStringLiteral("Swap"), {VT_BYREF | VT_BSTR}, VT_EMPTY,
              [](std::span<Variant> a, Variant&) {
                a[0].target() = Variant::text(a[0].toText() + QStringLiteral("!"));
                return S_OK;
              });
    addMethod(12, QStringLiteral("Throws"), {}, VT_EMPTY,
              [](std::span<Variant>, Variant&) -> HRESULT { throw std::runtime_error("boom"); });
    listUnservedProperty(224, QStringLiteral("CaptionVisible"), VT_BOOL);
  }
  float level = 0;
};

}  // namespace

TEST(DispatchObject, TypedPropertiesAndMethods) {
  Sample s;
  EXPECT_EQ(putProperty(&s, 1, Variant::text(QStringLiteral("1.5"))), S_OK);  // converted to R4
  EXPECT_FLOAT_EQ(s.level, 1.5f);
  Variant v;
  EXPECT_EQ(getProperty(&s, 1, VT_R8, v), S_OK);
  EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
  EXPECT_EQ(putProperty(&s, 2, Variant::i4(1)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(putProperty(&s, 1, Variant::text(QStringLiteral("nan?"))), DISP_E_TYPEMISMATCH);

  Variant sum;
  EXPECT_EQ(invokeMethod(&s, 10, {Variant::i2(2), Variant::text(QStringLiteral("40"))}, &sum),
            S_OK);
  EXPECT_EQ(sum.toInt(), 42);
  EXPECT_EQ(invokeMethod(&s, 10, {Variant::i4(1)}), DISP_E_BADPARAMCOUNT);

  Variant text = Variant::text(QStringLiteral("hi"));
  std::vector<Variant> args{Variant::byRef(text)};
  EXPECT_EQ(invokeMethod(&s, 11, args), S_OK);
  EXPECT_EQ(text.toText(), QStringLiteral("hi!"));
  EXPECT_EQ(invokeMethod(&s, 11, {Variant::text(QStringLiteral("by value"))}), DISP_E_TYPEMISMATCH);
}

TEST(DispatchObject, FailuresStayResultCodes) {
  Sample s;
  EXPECT_EQ(invokeMethod(&s, 12, {}), DISP_E_EXCEPTION);
  Variant v;
  EXPECT_EQ(getProperty(&s, 224, VT_BOOL, v), DISP_E_MEMBERNOTFOUND);  // listed, not served
  EXPECT_EQ(getProperty(&s, 999, VT_I4, v), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(getProperty(nullptr, 1, VT_I4, v), E_POINTER);
}

TEST(DispatchObject, TypeInformationListsMembersInDeclarationOrder) {
  Sample s;
  const TypeInfo* info = s.typeInfo();
  ASSERT_EQ(info->vars.size(), 3u);
  EXPECT_EQ(info->vars[0].name, QStringLiteral("Level"));
  EXPECT_EQ(info->vars[0].vt, VT_R4);
  EXPECT_EQ(info->vars[0].helpString, QStringLiteral("Уровень"));
  EXPECT_EQ(info->vars[2].dispid, 224);
  ASSERT_EQ(info->funcs.size(), 3u);
  EXPECT_EQ(info->funcs[1].params, (std::vector<VARTYPE>{VT_BYREF | VT_BSTR}));
  DISPID id = 0;
  EXPECT_EQ(s.getIdOfName(QStringLiteral("add"), &id), S_OK);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(s.getIdOfName(QStringLiteral("Nope"), &id), DISP_E_UNKNOWNNAME);
}
