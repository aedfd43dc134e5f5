/*
 * Takes a component from creation to close and connects it with its host. During creation the host
 * says whether this is the operator twin or the design twin, and the later steps depend on that
 * answer: the design twin enters the module's window list and announces its contacts, the operator
 * twin has the visible window. Host messages arrive in windowProc and go on to virtual handlers,
 * while dispatch calls go to the standard member table first and then to the component's own. Many
 * setters store a value, notify the parent or fire an event, and mark the component modified.
 */
#include "component_base/qovbasicole.h"
#include "platform/usermessages.h"

#include <QResizeEvent>
#include <algorithm>
#include <cstring>

#include "automation/dispatchcall.h"
#include "component_base/standardmembers.h"
#include "component_base/widgetgeometry.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/widgets/windowops.h"

namespace component_base {

using namespace automation;
using platform::HWND;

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
  // The host writes its answer through the reference into `flag`. Without an answer the value
  // passed in stands, which is 0, the design twin, by default.
  fireEvent(103, std::vector<Variant>{Variant::byRef(flag)});
  m_operatorView = flag.toInt();
  if (!m_operatorView) {
    // Taken before the push, so it is the index of the new entry. onClose relies on this index, so
    // entries must not be erased from the list.
    m_windowEntry = m_module.windows.size();
    m_module.windows.push_back(
        {static_cast<std::int32_t>(handle()), static_cast<std::int32_t>(m_windowEntry)});
  }
  // Design twins never show a window of their own: the design view draws their blocks.
  if (!m_operatorView) QWidget::setVisible(false);
  m_parentWindowHandle = parentWindow();
  m_ownWindow = handle();
  // Announces the channel consumer with 1; onClose takes it back with 0.
  if (m_channelConsumer)
    fireEvent(119, std::vector<Variant>{Variant::i4(1),
                                        Variant::i4(static_cast<std::int32_t>(m_ownWindow))});
  m_ownDispatch = this;
  return 0;
}

const TypeInfo* CQovBasicOle::typeInfo() {
  if (!m_fullTypeInfo) {
    // Every component of a class has the same members: the first one asked builds the shared copy.
    std::unique_ptr<const TypeInfo>& shared = m_module.typeInfos[classId()];
    // The copy is taken once per class, so members a component registers after this point do not
    // appear in it. The raw pointer kept below refers to the module's copy, which must outlive the
    // component.
    if (!shared) {
      // The component's own members first, then the standard interface.
      auto full = std::make_unique<TypeInfo>(*DispatchObject::typeInfo());
      const TypeInfo& standard = standardTypeInfo();
      full->vars.insert(full->vars.end(), standard.vars.begin(), standard.vars.end());
      full->funcs.insert(full->funcs.end(), standard.funcs.begin(), standard.funcs.end());
      shared = std::move(full);
    }
    m_fullTypeInfo = shared.get();
  }
  return m_fullTypeInfo;
}

// The component's own names win over standard ones, whereas invoke looks at the standard dispids
// first. An own member that used a standard dispid would therefore be found by name but never
// called.
HRESULT CQovBasicOle::getIdOfName(const QString& name, DISPID* dispid) {
  if (succeeded(DispatchObject::getIdOfName(name, dispid))) return S_OK;
  return dispidOfName(standardTypeInfo(), name, dispid);
}

HRESULT CQovBasicOle::invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args,
                             Variant* result) {
  if (const StandardMember* member = findStandardMember(dispid)) {
    // An exception from a standard member stops here and becomes a failure code, so it does not
    // cross the dispatch interface into the caller.
    try {
      return invokeStandardMember(*this, *member, kind, args, result);
    } catch (...) {
      return DISP_E_EXCEPTION;
    }
  }
  return DispatchObject::invoke(dispid, kind, args, result);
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
      // The timer message is shared with the control base, so timers with other ids are passed on
      // to it.
      if (wParam != kChannelTimer) return ControlBase::windowProc(message, wParam, lParam);
      OnChannelTimer();
      return 0;
    default:
      return ControlBase::windowProc(message, wParam, lParam);
  }
}

void CQovBasicOle::resizeEvent(QResizeEvent* event) {
  ControlBase::resizeEvent(event);
  // This is where the widget's actual size gets back into m_width and m_height, and the inner
  // control is laid out again.
  OnSize(event->size().width(), event->size().height());
}

void CQovBasicOle::setVisible(bool visible) {
  // The design twin's window never shows, whoever asks.
  ControlBase::setVisible(m_operatorView ? visible : false);
}

// The operator twin only refreshes its layout. The design twin describes itself to the container:
// one event 149 for each contact, then one event 150 with the design size and the sides that carry
// contacts.
void CQovBasicOle::OnContactsMessage() {
  if (m_operatorView) {
    m_clientRect = rect();
    OnSize(m_width, m_height);
    return;
  }
  // The events name the twin by its identifier, so nothing is announced while that is 0.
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
  // Runs at start and at stop alike, so a new run does not begin with the last values of the
  // previous one. The link state in `connected` is kept.
  for (ContactDescriptor& c : m_contacts) {
    if (c.side != 1) continue;
    c.lastReal = 0;
    c.lastDouble = 0;
    c.hasValue = 0;
    c.companionText.clear();
    c.lastInteger = 0;
  }
  m_running = running != 0;
  if (m_running) DeliveryScope::newRun();
  if (m_operatorView) {
    // A stopped operator twin is always shown, so at a start only the hiding has to be done.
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
  // Walks backwards so that an erase does not shift entries still to be visited. It does not stop
  // at the first match, so duplicate links go too.
  for (std::size_t i = m_partnerLinks.size(); i-- > 0;) {
    const PartnerLink& link = m_partnerLinks[i];
    if (link.partnerWindow != partner || link.ownContact != ownContact) continue;
    m_partnerLinks.erase(m_partnerLinks.begin() + static_cast<std::ptrdiff_t>(i));
    // Uses the parameter because `link` no longer refers to the removed entry after the erase.
    // Contact 3 is expected at position 2.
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
  // Red is in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0.
  m_fillRed = colour & 0xFF;
  m_fillGreen = (colour >> 8) & 0xFF;
  m_fillBlue = (colour >> 16) & 0xFF;
  update();
}

void CQovBasicOle::OnWidthToggleMessage() {
  int narrow = 55, wide = 115;
  if (m_contactSides[0] && m_contactSides[1]) narrow = 75, wide = 180;
  // A width that is neither of the two goes to the narrow one first: without contacts on both left
  // and right, 100 becomes 55 and the next toggle gives 115.
  SetWidth(static_cast<std::uint32_t>(m_width == narrow ? wide : narrow));
}

// --- layout ---

void CQovBasicOle::OnSize(int width, int height) {
  m_width = width;
  m_height = height;
  layoutInnerControl();
}

void CQovBasicOle::layoutInnerControl() {
  // isHidden looks at the control's own state only, so a control under a hidden parent is still
  // laid out.
  if (!m_innerControl || m_innerControl->isHidden()) return;
  const int m = m_innerMargin;
  // Each side with contacts gives up 10 pixels besides the margin. With a width of 115, a margin
  // of 2 and contacts left and right, the control starts at 12 and is 91 wide.
  const int left = m + (m_contactSides[0] ? 10 : 0);
  const int right = m + (m_contactSides[1] ? 10 : 0);
  const int top = m + (m_contactSides[2] ? 10 : 0);
  const int bottom = m + (m_contactSides[3] ? 10 : 0);
  // The subtraction is done in 64 bits because the width and height can be set to extreme values
  // through the properties, where 32 bits could overflow.
  m_innerControl->setGeometry(left, top, toExtent(std::int64_t{m_width} - left - right),
                              toExtent(std::int64_t{m_height} - top - bottom));
}

void CQovBasicOle::Resize(int width, int height) {
  // The fields are set directly because Qt holds back the resize event of a hidden widget until it
  // is shown. Unlike SetWidth and SetHeight, this neither fires event 108 nor marks a change.
  m_width = width;
  m_height = height;
  QWidget::resize(toExtent(width), toExtent(height));
}

void CQovBasicOle::SetDefaultSizes(int designWidth, int designHeight, int operatorWidth,
                                   int operatorHeight, bool store) {
  // The operator twin takes its size at once and, with `store`, records that size as the design
  // size too. The design twin only records its design size, and without `store` nothing happens to
  // it.
  if (m_operatorView) {
    // Cleared before the resize, since the layout that follows it reads the sides and would
    // otherwise leave room for contacts.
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
  p.width = toExtent(std::int64_t{m_width} - 10);
  p.height = toExtent(m_height);
  // The site is dropped again on failure, so no half-made control stays behind.
  if (failed(m_innerSite->create(*clsid, p))) {
    m_innerSite.reset();
    m_innerControlState = 0;
    return false;
  }
  m_innerControlCreated = 1;
  // The handle may have no widget. The control then still counts as created, but it is neither
  // enabled nor laid out here.
  m_innerControl = platform::widgetFromHandle(m_innerSite->window());
  if (m_innerControl) m_innerControl->setEnabled(enable);
  return true;
}

void CQovBasicOle::setInnerWidget(QWidget* widget) {
  // A face made inside a control that shows already would stay hidden (Qt shows a new child only
  // with its parent); one the component hid on purpose stays hidden.
  if (widget && isVisible() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
    widget->show();
  // Only the pointer is kept; ownership stays with the caller. Null detaches the current face.
  m_innerControl = widget;
  m_innerControlCreated = widget ? 1 : 0;
  // Has to follow the show above, because the layout skips a hidden widget.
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
  // OnLinkRemovedMessage finds a contact at its number minus one, so contacts must be added in the
  // order 1, 2, 3 and so on.
  m_contacts.push_back(c);
}

// Contacts of type 30 and above are passed over, so they get the same placeholder as an unknown
// number.
QString CQovBasicOle::ContactCaption(std::int32_t number) {
  for (const ContactDescriptor& c : m_contacts)
    if (c.number == number && c.type < 30) return c.name + u'\t' + c.hint;
  return QStringLiteral("-.-");
}

void CQovBasicOle::SetCaptionIfEmpty(const QString& text) {
  if (m_caption.isEmpty()) SetCaption(text);
}

void CQovBasicOle::SetDefaultCaption(const QString& name) {
  // Closed windows stay in the list as zeroed entries, so the count never falls and a number is
  // not given out again. A design twin is counted itself once CreateComponent has run: the third
  // one gets "_3".
  const QString text = name + u'_' + QString::number(m_module.windows.size());
  SetCaption(text);
  SetHelpString(text);
}

void CQovBasicOle::ShowReal(double value) {
  platform::messageBox(QString::asprintf("%f", value));
}

// --- properties ---

void CQovBasicOle::SetCaption(const QString& caption) {
  m_caption = caption;
  // A caption may be set before CreateComponent has stored the parent's handle; the parent is then
  // asked for directly.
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
  // The field is an integer, so it is reduced to true or false before the comparison.
  if ((m_visibleAtRunTime != 0) == visible) return;
  m_visibleAtRunTime = visible;
  // Only a running operator twin reacts at once. Otherwise the new setting takes effect in
  // OnRunStateMessage at the next start.
  if (m_operatorView && m_running) ControlBase::setVisible(visible);
  setModified();
}

bool CQovBasicOle::storeGeometry(std::int32_t& field, std::uint32_t value) {
  // The properties carry geometry unsigned, so -1 arrives as 4294967295 and compares equal to a
  // stored -1. An unchanged value ends the setter early, so a host that answers event 108 by
  // writing the same value back starts no endless exchange.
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
  // The design twin only records its size. For the operator twin the resize can come back through
  // OnSize, so event 108 afterwards reports the size the widget really took.
  if (m_operatorView) QWidget::resize(toExtent(m_width), toExtent(m_height));
  geometryChanged();
}

void CQovBasicOle::SetHeight(std::uint32_t height) {
  if (!storeGeometry(m_height, height)) return;
  if (m_operatorView) QWidget::resize(toExtent(m_width), toExtent(m_height));
  geometryChanged();
}

void CQovBasicOle::SetLeft(std::uint32_t left) {
  if (!storeGeometry(m_left, left)) return;
  // Both coordinates are passed because a move sets the whole position. Unlike a change of size,
  // this applies to the design twin's widget as well.
  QWidget::move(toCoordinate(m_left), toCoordinate(m_top));
  geometryChanged();
}

void CQovBasicOle::SetTop(std::uint32_t top) {
  if (!storeGeometry(m_top, top)) return;
  QWidget::move(toCoordinate(m_left), toCoordinate(m_top));
  geometryChanged();
}

void CQovBasicOle::HideWithNotification(int flag) {
  // Components that are visible at run time are left alone, whatever the flag.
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
  // Fired for every twin as a project loads, and 109 for every end of every link: on the stack.
  Variant args[] = {Variant::i4(m_identifier), Variant::i4(m_left), Variant::i4(m_top),
                    Variant::i4(m_width), Variant::i4(m_height)};
  fireEvent(108, args);
}

void CQovBasicOle::FireEvent109(std::int32_t partnerWindow, IDispatch*& dispatch,
                                QString& caption) {
  // The host replaces the interface and the caption through references to these two locals, which
  // are read back after the event. What the host leaves alone returns as it was passed in.
  Variant disp = Variant::dispatch(dispatch);
  Variant text = Variant::text(caption);
  Variant args[] = {Variant::i4(partnerWindow), Variant::byRef(disp), Variant::byRef(text)};
  fireEvent(109, args);
  dispatch = disp.toDispatch();
  caption = text.toText();
}

void CQovBasicOle::FireEvent111(std::int32_t& value) {
  // Works in both directions: the host sees the current value and may overwrite it.
  Variant v = Variant::i4(value);
  fireEvent(111, std::vector<Variant>{Variant::byRef(v)});
  value = v.toInt();
}

void CQovBasicOle::FireEvent112(const QString& text, std::int32_t value) {
  fireEvent(112, std::vector<Variant>{Variant::text(text), Variant::i4(value)});
}

void CQovBasicOle::FireEvent113(bool outOfLimit, double value, const QString& message,
                                std::int32_t priority) {
  fireEvent(113, std::vector<Variant>{Variant::i4(outOfLimit ? 1 : 0), Variant::r8(value),
                                      Variant::text(message), Variant::i4(priority)});
}

// --- close ---

void CQovBasicOle::onClose() {
  // Handles are never reused, so the entry made at creation is the only one holding this window:
  // zeroing it directly keeps closing a whole project linear.
  if (m_windowEntry < m_module.windows.size()) {
    classInformationS& entry = m_module.windows[m_windowEntry];
    // Zeroed instead of erased, so that the indices held by other twins stay right. The operator
    // twin has no entry, and its index of SIZE_MAX fails the bound check above.
    if (entry.window == static_cast<std::int32_t>(m_ownWindow)) entry.window = 0;
  }
  // A partner gets one message for each contact of this component, per link: two links and three
  // contacts make six messages. A component without contacts sends none.
  for (const PartnerLink& link : m_partnerLinks)
    for (std::size_t i = 0; i < m_contacts.size(); ++i)
      platform::postMessage(link.partnerWindow, platform::kMsgPartnerClosing, m_ownWindow, 0);
  if (m_channelConsumer)
    fireEvent(119, std::vector<Variant>{Variant::i4(0),
                                        Variant::i4(static_cast<std::int32_t>(m_ownWindow))});
}

}  // namespace component_base
