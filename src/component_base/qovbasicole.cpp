#include "component_base/qovbasicole.h"
#include "platform/usermessages.h"

#include <QResizeEvent>
#include <cstring>

#include "automation/dispatchcall.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/widgets/windowops.h"

namespace component_base {

using namespace automation;
using platform::HWND;
using platform::WM_USER;

namespace {

constexpr platform::UINT kChannelTimer = 100;
// The standard interface as type information: properties, then methods, each in dispid order.
const TypeInfo& standardTypeInfo() {
  static const TypeInfo info = [] {
    TypeInfo t;
    auto var = [&](DISPID id, const char* name, VARTYPE vt) {
      t.vars.push_back(VarDesc{QString::fromLatin1(name), id, vt, {}});
    };
    auto fn = [&](DISPID id, const char* name, std::vector<VARTYPE> params, VARTYPE ret) {
      t.funcs.push_back(
          FuncDesc{QString::fromLatin1(name), id, InvokeKind::Method, std::move(params), ret, {}});
    };
    var(206, "CompWidth", VT_I4);
    var(207, "CompHeight", VT_I4);
    var(208, "LeftX", VT_I4);
    var(209, "LeftY", VT_I4);
    var(210, "Caption", VT_BSTR);
    var(211, "uniqueIdent", VT_I4);
    var(212, "SecondIdent", VT_I4);
    var(213, "hasLeftOffset", VT_I4);
    var(219, "savedHwnd", VT_I4);
    var(221, "LabelHWND", VT_I4);
    var(222, "hasRightOffset", VT_I4);
    var(223, "IdentModify", VT_I4);
    var(226, "IsSource", VT_I4);
    var(230, "IsVisibleAtRunTime", VT_BOOL);
    var(231, "sHelpString", VT_BSTR);
    var(232, "queue", VT_I4);
    var(233, "meDispatch", VT_DISPATCH);
    var(236, "Width", VT_UI4);
    var(237, "Height", VT_UI4);
    var(238, "Left", VT_UI4);
    var(239, "Top", VT_UI4);
    var(248, "Configuration", VT_BSTR);
    var(252, "QueOnRun", VT_I4);
    fn(225, "GetMethodsDisp", {}, VT_I4);
    fn(227, "RefreshData", {VT_I4, VT_I4, VT_BSTR, VT_I4, VT_I4}, VT_I4);
    fn(228, "connectionInfo", {VT_I4, VT_I4, VT_I4, VT_I4}, VT_I4);
    fn(229, "ContactCaption", {VT_I4}, VT_BSTR);
    fn(235, "RefreshDataArray1", {VT_I4, VT_VARIANT, VT_VARIANT}, VT_I4);
    fn(240, "fillChannels", {VT_I4, VT_BSTR, VT_BSTR, VT_R4, VT_R4, VT_I4}, VT_I4);
    fn(241, "removeAllChannels", {}, VT_I4);
    fn(242, "applyChannels", {}, VT_EMPTY);
    fn(244, "RefreshData2", {VT_I4, VT_I4, VT_BSTR, VT_I4, VT_I4, VT_I4}, VT_I4);
    fn(245, "fillDevices", {VT_I4, VT_I4, VT_I4}, VT_I4);
    fn(246, "OnChangeGenParam", {VT_I4, VT_R4, VT_BSTR}, VT_I4);
    fn(247, "RefreshData3", {VT_I4, VT_I4, VT_BSTR, VT_I8, VT_I4, VT_I4}, VT_I4);
    fn(250, "PostRunFromScada", {VT_I4}, VT_EMPTY);
    fn(251, "GetUncertainData", {VT_I4, VT_I4, VT_I4}, VT_I4);
    fn(253, "RefreshData5", {VT_I4, VT_I4, VT_BSTR, VT_R8, VT_I4}, VT_I4);
    fn(254, "ResetMemoryLeak", {}, VT_I4);
    fn(255, "GetMemoryLeak", {}, VT_I4);
    fn(256, "RefreshDataU", {VT_I4, VT_I4, VT_BSTR, VT_BYREF | VT_I4}, VT_I4);
    return t;
  }();
  return info;
}

// Members by dispid (200 … 256), looked up on every call: a table, not a search.
struct StandardMembers {
  const FuncDesc* methods[57] = {};
  const VarDesc* properties[57] = {};
  StandardMembers() {
    for (const FuncDesc& f : standardTypeInfo().funcs) methods[f.dispid - 200] = &f;
    for (const VarDesc& v : standardTypeInfo().vars) properties[v.dispid - 200] = &v;
  }
};

const StandardMembers& standardMembers() {
  static const StandardMembers members;
  return members;
}

const FuncDesc* standardMethod(DISPID dispid) {
  return dispid >= 200 && dispid <= 256 ? standardMembers().methods[dispid - 200] : nullptr;
}

const VarDesc* standardProperty(DISPID dispid) {
  return dispid >= 200 && dispid <= 256 ? standardMembers().properties[dispid - 200] : nullptr;
}

}  // namespace

float floatFromBits(std::int32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::int32_t bitsFromFloat(float value) {
  std::int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

CQovBasicOle::CQovBasicOle(const platform::Guid& clsid, const ControlCreateParams& params,
                           ComponentModuleState& module)
    : ControlBase(clsid, params), m_module(module) {}

CQovBasicOle::~CQovBasicOle() = default;

int CQovBasicOle::onCreate() {
  return CreateComponent(QString());
}

int CQovBasicOle::CreateComponent(const QString&) {
  // The window exists already (the control base made it).
  // Which interface do we live in? The host's operator view answers 1.
  Variant flag = Variant::i4(m_operatorView);
  fireEvent(103, std::vector<Variant>{Variant::byRef(flag)});
  m_operatorView = flag.toInt();
  if (!m_operatorView)
    m_module.windows.push_back(
        {static_cast<std::int32_t>(handle()), static_cast<std::int32_t>(m_module.windows.size())});
  // Design twins never show a window of their own: the design view draws their blocks.
  if (!m_operatorView) QWidget::setVisible(false);
  m_parentWindowHandle = parentWindow();
  m_ownWindow = handle();
  if (m_channelConsumer)
    fireEvent(119, std::vector<Variant>{Variant::i4(1),
                                        Variant::i4(static_cast<std::int32_t>(m_ownWindow))});
  m_ownDispatch = this;
  return 0;
}

const TypeInfo* CQovBasicOle::typeInfo() {
  if (!m_fullTypeInfo) {
    // The component's own members first, then the standard interface.
    m_fullTypeInfo = std::make_unique<TypeInfo>(*DispatchObject::typeInfo());
    const TypeInfo& std = standardTypeInfo();
    m_fullTypeInfo->vars.insert(m_fullTypeInfo->vars.end(), std.vars.begin(), std.vars.end());
    m_fullTypeInfo->funcs.insert(m_fullTypeInfo->funcs.end(), std.funcs.begin(), std.funcs.end());
  }
  return m_fullTypeInfo.get();
}

HRESULT CQovBasicOle::invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args,
                             Variant* result) {
  // The data bus's own call goes straight to its operation.
  if (dispid == 227 && kind == InvokeKind::Method && args.size() == 5) {
    try {
      const QString* text = args[2].bstr();
      const std::int32_t r =
          RefreshData(args[0].toInt(), args[1].toInt(), text ? *text : args[2].toText(),
                      args[3].toInt(), args[4].toInt());
      if (result) result->setI4(r);
      return S_OK;
    } catch (...) {
      return DISP_E_EXCEPTION;
    }
  }
  if (dispid >= 200) {
    bool served = false;
    try {
      const HRESULT h = invokeStandard(dispid, kind, args, result, served);
      if (served) return h;
    } catch (...) {
      return DISP_E_EXCEPTION;
    }
  }
  return DispatchObject::invoke(dispid, kind, args, result);
}

HRESULT CQovBasicOle::invokeStandard(DISPID dispid, InvokeKind kind, std::span<Variant> args,
                                     Variant* result, bool& served) {
  Variant scratch;
  Variant& r = result ? *result : scratch;

  if (const FuncDesc* f = standardMethod(dispid)) {
    served = true;
    if (kind == InvokeKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    if (args.size() != f->params.size()) return DISP_E_BADPARAMCOUNT;
    auto i4 = [&](size_t i) { return args[i].toInt(); };
    auto text = [&](size_t i) { return args[i].toText(); };
    switch (dispid) {
      case 225:
        r = Variant::i4(GetMethodsDisp());
        return S_OK;
      case 227:
        r = Variant::i4(RefreshData(i4(0), i4(1), text(2), i4(3), i4(4)));
        return S_OK;
      case 228:
        r = Variant::i4(connectionInfo(i4(0), i4(1), i4(2), i4(3)));
        return S_OK;
      case 229:
        r = Variant::text(ContactCaption(i4(0)));
        return S_OK;
      case 235:
        r = Variant::i4(RefreshDataArray1(i4(0), args[1].value(), args[2].value()));
        return S_OK;
      case 240:
        r = Variant::i4(fillChannels(i4(0), text(1), text(2),
                                     static_cast<float>(args[3].toDouble()),
                                     static_cast<float>(args[4].toDouble()), i4(5)));
        return S_OK;
      case 241:
        r = Variant::i4(removeAllChannels());
        return S_OK;
      case 242:
        applyChannels();
        r = Variant();
        return S_OK;
      case 244:
        r = Variant::i4(RefreshData2(i4(0), i4(1), text(2), i4(3), i4(4), i4(5)));
        return S_OK;
      case 245:
        r = Variant::i4(fillDevices(i4(0), i4(1), i4(2)));
        return S_OK;
      case 246:
        r = Variant::i4(OnChangeGenParam(i4(0), static_cast<float>(args[1].toDouble()), text(2)));
        return S_OK;
      case 247:
        r = Variant::i4(RefreshData3(i4(0), i4(1), text(2), args[3].toInt64(), i4(4), i4(5)));
        return S_OK;
      case 250:
        PostRunFromScada(i4(0));
        r = Variant();
        return S_OK;
      case 251:
        r = Variant::i4(GetUncertainData(i4(0), i4(1), i4(2)));
        return S_OK;
      case 253:
        r = Variant::i4(RefreshData5(i4(0), i4(1), text(2), args[3].toDouble(), i4(4)));
        return S_OK;
      case 254:
        r = Variant::i4(ResetMemoryLeak());
        return S_OK;
      case 255:
        r = Variant::i4(GetMemoryLeak());
        return S_OK;
      case 256:
        if (!args[3].isByRef()) return DISP_E_TYPEMISMATCH;
        r = Variant::i4(RefreshDataU(i4(0), i4(1), text(2), args[3].target()));
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  const VarDesc* p = standardProperty(dispid);
  if (!p) return DISP_E_MEMBERNOTFOUND;
  served = true;
  if (kind != InvokeKind::PropertyPut) {
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    switch (dispid) {
      case 206:
        r = Variant::i4(m_width);
        break;
      case 207:
        r = Variant::i4(m_height);
        break;
      case 208:
        r = Variant::i4(m_left);
        break;
      case 209:
        r = Variant::i4(m_top);
        break;
      case 210:
        r = Variant::text(m_caption);
        break;
      case 211:
        r = Variant::i4(m_identifier);
        break;
      case 212:
        r = Variant::i4(m_secondIdentifier);
        break;
      case 213:
        r = Variant::i4(m_contactSides[0]);
        break;
      case 219:
      case 221:
      case 226:
        r = Variant::i4(0);
        break;
      case 222:
        r = Variant::i4(m_contactSides[1]);
        break;
      case 223:
        r = Variant::i4(m_modified ? 1 : 0);
        break;
      case 230:
        r = Variant::boolean(m_visibleAtRunTime != 0);
        break;
      case 231:
        r = Variant::text(m_helpString);
        break;
      case 232:
        r = Variant::i4(m_loadOrder);
        break;
      case 233:
        r = Variant::dispatch(m_ownDispatch);
        break;
      case 236:
        r = Variant::ui4(static_cast<std::uint32_t>(m_width));
        break;
      case 237:
        r = Variant::ui4(static_cast<std::uint32_t>(m_height));
        break;
      case 238:
        r = Variant::ui4(static_cast<std::uint32_t>(m_left));
        break;
      case 239:
        r = Variant::ui4(static_cast<std::uint32_t>(m_top));
        break;
      case 248:
        r = Variant::text(m_configuration);
        break;
      case 252:
        r = Variant::i4(m_startPass);
        break;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

  if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
  Variant v;
  const HRESULT converted = args[0].changeType(p->vt, v);
  if (failed(converted)) return converted;
  switch (dispid) {
    case 206:
      m_width = v.toInt();
      break;
    case 207:
      m_height = v.toInt();
      break;
    case 208:
      m_left = v.toInt();
      break;
    case 209:
      m_top = v.toInt();
      break;
    case 210:
      SetCaption(v.toText());
      break;
    case 211:
      m_identifier = v.toInt();
      setModified();
      break;
    case 212:
      m_secondIdentifier = v.toInt();
      setModified();
      break;
    case 213:
    case 219:
    case 221:
    case 222:
      setModified();
      break;  // the value is ignored
    case 223:
      m_modified = v.toInt() != 0;
      break;
    case 226:
      m_exchangeCommon = v.toInt() != 0;
      setModified();
      break;
    case 230:
      SetIsVisibleAtRunTime(v.toBool());
      break;
    case 231:
      SetHelpString(v.toText());
      break;
    case 232:
      m_loadOrder = v.toInt();
      setModified();
      break;
    case 233:
      setModified();
      break;
    case 236:
      SetWidth(static_cast<std::uint32_t>(v.toInt()));
      break;
    case 237:
      SetHeight(static_cast<std::uint32_t>(v.toInt()));
      break;
    case 238:
      SetLeft(static_cast<std::uint32_t>(v.toInt()));
      break;
    case 239:
      SetTop(static_cast<std::uint32_t>(v.toInt()));
      break;
    case 248:
      SetConfiguration(v.toText());
      break;
    case 252:
      m_startPass = v.toInt();
      setModified();
      break;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

// --- window messages ---

platform::LRESULT CQovBasicOle::windowProc(platform::UINT message, platform::WPARAM wParam,
                                           platform::LPARAM lParam) {
  switch (message) {
    case platform::kMsgContacts:
      OnContactsMessage();
      return 0;
    case platform::kMsgRunState:
      OnRunStateMessage(wParam);
      return 0;
    case platform::kMsgWatch:
      OnWatchMessage(lParam);
      return 0;
    case platform::kMsgLinkRemoved:
      OnLinkRemovedMessage(static_cast<HWND>(wParam), static_cast<std::int32_t>(lParam));
      return 0;
    case platform::kMsgFillColour:
      OnFillColourMessage(static_cast<std::uint32_t>(wParam));
      return 0;
    case platform::kMsgWidthToggle:
      OnWidthToggleMessage();
      return 0;
    case platform::WM_TIMER:
      if (wParam == kChannelTimer) OnChannelTimer();
      return 0;
    default:
      return ControlBase::windowProc(message, wParam, lParam);
  }
}

void CQovBasicOle::resizeEvent(QResizeEvent* event) {
  ControlBase::resizeEvent(event);
  OnSize(event->size().width(), event->size().height());
}

void CQovBasicOle::setVisible(bool visible) {
  // The design twin's window never shows, whoever asks.
  ControlBase::setVisible(m_operatorView ? visible : false);
}

void CQovBasicOle::OnContactsMessage() {
  if (m_operatorView) {
    m_clientRect = rect();
    OnSize(m_width, m_height);
    return;
  }
  if (m_identifier == 0) return;
  for (const ContactDescriptor& c : m_contacts) {
    fireEvent(149, std::vector<Variant>{Variant::i4(m_identifier), Variant::i4(c.number),
                                        Variant::text(c.name), Variant::text(c.hint),
                                        Variant::r4(c.x), Variant::r4(c.y), Variant::i4(c.side),
                                        Variant::i4(c.type), Variant::i4(c.valueKind),
                                        Variant::boolean(c.flagA), Variant::boolean(c.flagB)});
  }
  fireEvent(150,
            std::vector<Variant>{Variant::i4(m_identifier), Variant::i4(m_designWidth),
                                 Variant::i4(m_designHeight), Variant::i4(m_contactSides[0]),
                                 Variant::i4(m_contactSides[1]), Variant::i4(m_contactSides[2]),
                                 Variant::i4(m_contactSides[3])});
}

void CQovBasicOle::OnRunStateMessage(platform::WPARAM running) {
  for (ContactDescriptor& c : m_contacts) {
    if (c.side != 1) continue;
    c.lastReal = 0;
    c.lastDouble = 0;
    c.hasValue = 0;
    c.companionText.clear();
    c.lastInteger = 0;
  }
  m_running = running != 0;
  if (m_operatorView) {
    if (m_running && !m_visibleAtRunTime)
      ControlBase::setVisible(false);
    else if (!m_running)
      ControlBase::setVisible(true);
  }
}

void CQovBasicOle::OnWatchMessage(platform::LPARAM on) {
  m_watch = on != 0;
}

void CQovBasicOle::OnLinkRemovedMessage(HWND partner, std::int32_t ownContact) {
  for (std::size_t i = m_partnerLinks.size(); i-- > 0;) {
    const PartnerLink& link = m_partnerLinks[i];
    if (link.partnerWindow != partner || link.ownContact != ownContact) continue;
    m_partnerLinks.erase(m_partnerLinks.begin() + static_cast<std::ptrdiff_t>(i));
    const std::int32_t position = ownContact - 1;
    if (position >= 0 && position < static_cast<std::int32_t>(m_contacts.size()))
      m_contacts[static_cast<std::size_t>(position)].connected = 0;
  }
  for (std::size_t i = m_scriptObjects.size(); i-- > 0;) {
    if (m_scriptObjects[i].window == partner) {
      m_scriptObjects.erase(m_scriptObjects.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

void CQovBasicOle::OnFillColourMessage(std::uint32_t colour) {
  m_fillColour = colour;
  m_fillRed = colour & 0xFF;
  m_fillGreen = (colour >> 8) & 0xFF;
  m_fillBlue = (colour >> 16) & 0xFF;
  update();
}

void CQovBasicOle::OnWidthToggleMessage() {
  int narrow = 55, wide = 115;
  if (m_contactSides[0] && m_contactSides[1]) narrow = 75, wide = 180;
  SetWidth(static_cast<std::uint32_t>(m_width == narrow ? wide : narrow));
}

// --- layout ---

void CQovBasicOle::OnSize(int width, int height) {
  m_width = width;
  m_height = height;
  layoutInnerControl();
}

void CQovBasicOle::layoutInnerControl() {
  if (!m_innerControl || m_innerControl->isHidden()) return;
  const int m = m_innerMargin;
  const int left = m + (m_contactSides[0] ? 10 : 0);
  const int right = m + (m_contactSides[1] ? 10 : 0);
  const int top = m + (m_contactSides[2] ? 10 : 0);
  const int bottom = m + (m_contactSides[3] ? 10 : 0);
  m_innerControl->setGeometry(left, top, std::max(0, m_width - left - right),
                              std::max(0, m_height - top - bottom));
}

void CQovBasicOle::Resize(int width, int height) {
  m_width = width;
  m_height = height;
  QWidget::resize(width, height);
}

void CQovBasicOle::SetDefaultSizes(int designWidth, int designHeight, int operatorWidth,
                                   int operatorHeight, bool store) {
  if (m_operatorView) {
    for (auto& side : m_contactSides) side = 0;
    Resize(operatorWidth, operatorHeight);
    if (store) m_designWidth = m_width, m_designHeight = m_height;
  } else if (store) {
    m_designWidth = designWidth;
    m_designHeight = designHeight;
  }
}

void CQovBasicOle::SetContactSides(bool left, bool right, bool top, bool bottom) {
  m_contactSides[0] = left, m_contactSides[1] = right, m_contactSides[2] = top,
  m_contactSides[3] = bottom;
}

bool CQovBasicOle::CreateInnerControl(const QString& clsidText, bool enable) {
  const auto clsid = platform::Guid::parse(clsidText);
  if (!clsid) {
    m_innerControlState = 0;
    return false;
  }
  m_innerControlClass = *clsid;
  m_innerSite = std::make_unique<ControlSite>();
  ControlCreateParams p;
  p.parent = handle();
  p.controlId = 1001;
  p.width = std::max(0, m_width - 10);
  p.height = m_height;
  if (failed(m_innerSite->create(*clsid, p))) {
    m_innerSite.reset();
    m_innerControlState = 0;
    return false;
  }
  m_innerControlCreated = 1;
  m_innerControl = platform::widgetFromHandle(m_innerSite->window());
  if (m_innerControl) m_innerControl->setEnabled(enable);
  return true;
}

void CQovBasicOle::setInnerWidget(QWidget* widget) {
  m_innerControl = widget;
  m_innerControlCreated = widget ? 1 : 0;
  layoutInnerControl();
}

// --- contacts and captions ---

void CQovBasicOle::AddContact(std::int32_t number, const QString& name, const QString& hint,
                              float x, float y, std::int32_t side, std::int32_t type,
                              std::int32_t valueKind, bool flagA, bool flagB) {
  ContactDescriptor c;
  c.number = number;
  c.name = name;
  c.hint = hint;
  c.x = x;
  c.y = y;
  c.side = side;
  c.type = type;
  c.valueKind = valueKind;
  c.flagA = flagA;
  c.flagB = flagB;
  m_contacts.push_back(c);
}

QString CQovBasicOle::ContactCaption(std::int32_t number) {
  for (const ContactDescriptor& c : m_contacts)
    if (c.number == number && c.type < 30) return c.name + u'\t' + c.hint;
  return QStringLiteral("-.-");
}

QString CQovBasicOle::ChannelNameById(double) {
  return {};
}

void CQovBasicOle::SetCaptionIfEmpty(const QString& text) {
  if (m_caption.isEmpty()) SetCaption(text);
}

void CQovBasicOle::SetDefaultCaption(const QString& name) {
  const QString text = QString::asprintf("%s_%d", name.toUtf8().constData(),
                                         static_cast<int>(m_module.windows.size()));
  SetCaption(text);
  SetHelpString(text);
}

void CQovBasicOle::ShowReal(double value) {
  platform::messageBox(QString::asprintf("%f", value));
}

// --- properties ---

void CQovBasicOle::SetCaption(const QString& caption) {
  m_caption = caption;
  platform::postMessage(m_parentWindowHandle ? m_parentWindowHandle : parentWindow(),
                        platform::kMsgCaptionChanged, handle(), 0);
  setModified();
}

void CQovBasicOle::SetConfiguration(const QString& configuration) {
  m_configuration = configuration;
  platform::postMessage(m_parentWindowHandle ? m_parentWindowHandle : parentWindow(),
                        platform::kMsgConfiguration, handle(), 0);
  setModified();
}

void CQovBasicOle::SetHelpString(const QString& help) {
  m_helpString = help;
  setModified();
}

void CQovBasicOle::SetIsVisibleAtRunTime(bool visible) {
  if ((m_visibleAtRunTime != 0) == visible) return;
  m_visibleAtRunTime = visible;
  if (m_operatorView && m_running) ControlBase::setVisible(visible);
  setModified();
}

bool CQovBasicOle::storeGeometry(std::int32_t& field, std::uint32_t value) {
  if (static_cast<std::uint32_t>(field) == value) return false;
  field = static_cast<std::int32_t>(value);
  return true;
}

void CQovBasicOle::geometryChanged() {
  FireEvent108();
  setModified();
}

void CQovBasicOle::SetWidth(std::uint32_t width) {
  if (!storeGeometry(m_width, width)) return;
  if (m_operatorView) QWidget::resize(m_width, m_height);
  geometryChanged();
}

void CQovBasicOle::SetHeight(std::uint32_t height) {
  if (!storeGeometry(m_height, height)) return;
  if (m_operatorView) QWidget::resize(m_width, m_height);
  geometryChanged();
}

void CQovBasicOle::SetLeft(std::uint32_t left) {
  if (!storeGeometry(m_left, left)) return;
  QWidget::move(m_left, m_top);
  geometryChanged();
}

void CQovBasicOle::SetTop(std::uint32_t top) {
  if (!storeGeometry(m_top, top)) return;
  QWidget::move(m_left, m_top);
  geometryChanged();
}

void CQovBasicOle::HideWithNotification(int flag) {
  if (m_visibleAtRunTime) return;
  if (flag == 0) {
    ControlBase::setVisible(true);
    return;
  }
  ControlBase::setVisible(false);
  platform::postMessage(m_parentWindowHandle, platform::kMsgCaptionChanged, handle(), 0);
}

// --- events ---

namespace {
std::vector<Variant> sevenInts(const std::array<std::int32_t, 7>& v) {
  std::vector<Variant> args;
  for (std::int32_t x : v) args.push_back(Variant::i4(x));
  return args;
}
}  // namespace

void CQovBasicOle::FireEvent101(const std::array<std::int32_t, 7>& v) {
  fireEvent(101, sevenInts(v));
}
void CQovBasicOle::FireEvent102(const std::array<std::int32_t, 7>& v) {
  fireEvent(102, sevenInts(v));
}
void CQovBasicOle::FireEvent107(const std::array<std::int32_t, 7>& v) {
  fireEvent(107, sevenInts(v));
}

void CQovBasicOle::FireEvent108() {
  fireEvent(108,
            std::vector<Variant>{Variant::i4(m_identifier), Variant::i4(m_left), Variant::i4(m_top),
                                 Variant::i4(m_width), Variant::i4(m_height)});
}

void CQovBasicOle::FireEvent109(std::int32_t partnerWindow, IDispatch*& dispatch,
                                QString& caption) {
  Variant disp = Variant::dispatch(dispatch);
  Variant text = Variant::text(caption);
  fireEvent(109, std::vector<Variant>{Variant::i4(partnerWindow), Variant::byRef(disp),
                                      Variant::byRef(text)});
  dispatch = disp.toDispatch();
  caption = text.toText();
}

void CQovBasicOle::FireEvent111(std::int32_t& value) {
  Variant v = Variant::i4(value);
  fireEvent(111, std::vector<Variant>{Variant::byRef(v)});
  value = v.toInt();
}

void CQovBasicOle::FireEvent112(const QString& text, std::int32_t value) {
  fireEvent(112, std::vector<Variant>{Variant::text(text), Variant::i4(value)});
}

// --- close ---

void CQovBasicOle::onClose() {
  for (classInformationS& entry : m_module.windows)
    if (entry.window == static_cast<std::int32_t>(m_ownWindow)) entry.window = 0;
  for (const PartnerLink& link : m_partnerLinks)
    for (std::size_t i = 0; i < m_contacts.size(); ++i)
      platform::postMessage(link.partnerWindow, platform::kMsgPartnerClosing, m_ownWindow, 0);
  if (m_channelConsumer)
    fireEvent(119, std::vector<Variant>{Variant::i4(0),
                                        Variant::i4(static_cast<std::int32_t>(m_ownWindow))});
}

}  // namespace component_base
