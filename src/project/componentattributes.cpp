#include "project/componentattributes.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messagebox.h"
#include "project/common.h"
#include "project/projecthost.h"
#include "project/propertylist.h"
#include "project/valueencoding.h"
#include "project/xmlattributes.h"

namespace project {

using namespace automation;

namespace {

// A double narrowed to float without leaving the float range (out of range is undefined).
float narrowedToFloat(double v) {
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return v < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(v);
}

constexpr DISPID kCaption = 210, kUniqueIdent = 211, kIsVisibleAtRunTime = 230, kHelpString = 231,
                 kWidth = 236, kHeight = 237, kLeft = 238, kTop = 239;

// Value of a non-text attribute for the descriptor's type, as the file encodes it.
// Only the decimals go through a QString (their reading follows Qt's number parser).
bool convertAttribute(VARTYPE vt, std::string_view text, Variant& out) {
  using encoding::readDecimal;
  using encoding::readInt;
  switch (vt) {
    case VT_I2:
      out = Variant::i2(static_cast<std::int16_t>(readInt(text)));
      return true;
    case VT_INT:
      out = Variant::integer(readInt(text));
      return true;
    case VT_I4:
      out = Variant::i4(readInt(text));
      return true;
    case VT_R4:
      out = Variant::r4(narrowedToFloat(readDecimal(QString::fromUtf8(text))));
      return true;
    case VT_R8:
      out = Variant::r8(readDecimal(QString::fromUtf8(text)));
      return true;
    case VT_BOOL:
      out = Variant::boolean(text == "True");
      return true;
    case VT_UI2:
      out = Variant::ui2(
          static_cast<std::uint16_t>(std::abs(static_cast<std::int64_t>(readInt(text)))));
      return true;
    case VT_UI4:
      out = Variant::ui4(
          static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(readInt(text)))));
      return true;
    case VT_UINT:
      out = Variant::uinteger(
          static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(readInt(text)))));
      return true;
    case VT_I8:
      out = Variant::i8(readInt(text));
      return true;
    case VT_UI8:
      out = Variant::ui8(static_cast<std::uint64_t>(static_cast<std::int64_t>(readInt(text))));
      return true;
    default:
      return false;
  }
}

// The handles by which components know themselves and each other belong to the session that
// wrote them: a file or a copy of a single selection carries them as standard properties, and
// applying them would give a new component the identity of the one it was copied from.
bool isSessionIdentity(DISPID member) {
  return member == dispid::uniqueIdent || member == dispid::SecondIdent ||
         member == dispid::savedHwnd || member == dispid::LabelHWND;
}

}  // namespace

void ApplyStandardAttributes(CCommon& common, const pugi::xml_node& element, int recordIndex,
                             PageView* view, const QString& projectXmlVersion) {
  if (!common.isValidIndex(recordIndex)) return;
  ComponentRecord& r = common.record(recordIndex);
  const bool groupBox = r.isGroupBox();
  const bool live = !groupBox && r.hasLiveControl();
  IDispatch* disp = live ? r.dispatch() : nullptr;

  // Caption: dots become underscores; the component may change it again.
  QString caption = attributeText(element, "Caption");
  caption.replace(u'.', u'_');
  if (live) {
    putProperty(disp, kCaption, VT_BSTR, Variant::text(caption));
    r.caption = getTextProperty(disp, kCaption, caption);
  } else {
    r.caption = caption;
  }
  // The label flag follows the interface, whatever the file says.
  r.labelVisible = r.isOperatorView ? 0 : 1;
  // Older files (no version) show every component at run time.
  if (!groupBox && disp) {
    bool visible = encoding::readBool(attributeBytes(element, "IsVisibleAtRunTime"), true);
    if (projectXmlVersion.isEmpty()) visible = true;
    putProperty(disp, kIsVisibleAtRunTime, VT_BOOL, Variant::boolean(visible));
  }
  // Help string, when present at all.
  if (live && hasAttribute(element, "m_sHelpString"))
    putProperty(disp, kHelpString, VT_BSTR, Variant::text(attributeText(element, "m_sHelpString")));
  // Geometry, clamped so that the sums below and in the views stay defined.
  std::int32_t width = encoding::readGeometry(attributeBytes(element, "Width"));
  std::int32_t height = encoding::readGeometry(attributeBytes(element, "height"));
  if (width == 0) width = 62;
  if (height == 0) height = 52;
  const std::int32_t left = encoding::readGeometry(attributeBytes(element, "Left"));
  std::int32_t top = encoding::readGeometry(attributeBytes(element, "Top"));
  if (!r.isOperatorView) top = -top;
  r.sortIndex = encoding::readInt(attributeBytes(element, "SortIndex"));
  r.hostView = view;
  // Operator twins sit at their page position less the scroll position.
  if (live && r.isOperatorView && view) {
    const QPoint scroll = view->scrollPosition();
    view->placeControlWindow(r.controlWindow(), saturatedInt(std::int64_t{left} - scroll.x()),
                             saturatedInt(std::int64_t{top} - scroll.y()), width, height);
  }
  r.rect = IntRect{left, top, left + width, top + height};
  common.setSavedRect(recordIndex, r.rect);
  if (live && r.isOperatorView) {
    // The geometry properties are unsigned; the bits pass as they are.
    auto asUnsigned = [](std::int32_t v) { return Variant::ui4(static_cast<std::uint32_t>(v)); };
    putProperty(disp, kLeft, asUnsigned(left));
    putProperty(disp, kTop, asUnsigned(top));
    putProperty(disp, kWidth, asUnsigned(width));
    putProperty(disp, kHeight, asUnsigned(height));
  }
  // Components address each other by the handle of their own window.
  if (!groupBox) {
    const platform::HWND handle = r.controlWindow();
    common.setUniqueId(recordIndex, handle);
    if (handle != 0)
      putProperty(r.dispatch(), kUniqueIdent, VT_I4,
                  Variant::i4(static_cast<std::int32_t>(handle)));
  }
}

void ApplyComponentProperties(CCommon& common, const pugi::xml_node& element, int recordIndex) {
  if (!common.isValidIndex(recordIndex)) return;
  ComponentRecord& r = common.record(recordIndex);

  if (r.isGroupBox()) {
    // GroupName only fills its descriptor: the record keeps the caption applied before.
    const QString colour = attributeText(element, "GroupColor");
    if (!colour.isEmpty()) r.groupColor = static_cast<std::uint32_t>(encoding::readInt(colour));
    return;
  }
  if (!r.hasLiveControl()) return;

  // The list's properties straight from the type information: applying needs each one's name,
  // type and dispid, not the current values and descriptions a full list reads from the control.
  IDispatch* listDispatch = nullptr;
  const TypeInfo* info = propertyListTypeInfo(common, recordIndex, &listDispatch);
  if (!info) return;
  const bool singleSelection = common.selection().size() == 1;
  for (const VarDesc& v : info->vars) {
    if (!isListedProperty(v, singleSelection) || isSessionIdentity(v.dispid)) continue;
    const char* found = attributeValue(element, v.name);
    if (!found) continue;
    const std::string_view bytes = found;
    Variant value;
    if (v.vt == VT_BSTR) {
      value = Variant::text(QString::fromUtf8(bytes));
    } else {
      if (bytes.empty() || !convertAttribute(v.vt, bytes, value)) continue;
    }
    if (failed(putProperty(r.dispatch(), v.dispid, v.vt, value))) {
      platform::messageBox(QStringLiteral("Компонент: ") + r.progId +
                           QStringLiteral(",\nСвойство не поддерживается: \n\t") + v.name +
                           QStringLiteral("\n\t") + v.helpString + QStringLiteral("\n\t") +
                           (v.vt == VT_BSTR ? QString::fromUtf8(bytes) : QString()));
    }
  }
}

}  // namespace project
