#pragma once
// CQovBasicOle: the base of every component. It serves the standard numbered interface, fires the
// container events, answers the host's window messages, persists the common properties and carries
// the data bus between linked components.
//
// Every member of the standard interface is a virtual operation; a derived component changes a
// member by overriding it. Derived components add their own members (dispids below 200) through
// the dispatch table of their base.

#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "automation/busvalues.h"
#include "automation/controlsite.h"
#include "automation/widgets/controlbase.h"
#include "component_base/componentrecords.h"
#include "component_base/deliverychain.h"
#include "component_base/propertyexchange.h"

namespace component_base {

// The bus's value types and array codes, and a REAL value's bits (automation/busvalues.h).
using automation::BusType;
using enum automation::BusType;
using automation::bitsFromFloat;
using automation::floatFromBits;
using automation::kArrayFloats;
using automation::kArrayTexts;
// What a component posts to itself after the device comparison of timer 100.
inline constexpr platform::UINT kMsgDevicesAdded =
    platform::WM_USER + 262;  // 0x506, also unchanged
inline constexpr platform::UINT kMsgDevicesRemoved = platform::WM_USER + 263;  // 0x507
// The comparison timer of the channel and device lists, and its delay after the last push.
inline constexpr platform::UINT kChannelTimer = 100;
inline constexpr int kChannelTimerMs = 1000;
// What the script identifier is without script support.
inline constexpr const char* kNoScriptIdentifier = "b_isScript not Supported";

class CQovBasicOle : public automation::ControlBase {
 public:
  CQovBasicOle(const platform::Guid& clsid, const automation::ControlCreateParams& params,
               ComponentModuleState& module);
  ~CQovBasicOle() override;

  // automation::IDispatch: the standard members are served here, the derived ones by the table.
  // Final: a derived component changes a member by overriding its operation, so the data bus may
  // call RefreshData of a partner of this base directly.
  automation::HRESULT invoke(automation::DISPID dispid, automation::InvokeKind kind,
                             std::span<automation::Variant> args,
                             automation::Variant* result) final;
  const automation::TypeInfo* typeInfo() override;
  // Names of the component's own members, then of the standard interface.
  automation::HRESULT getIdOfName(const QString& name, automation::DISPID* dispid) override;

  platform::LRESULT windowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

  // State a derived component and tests read.
  bool isOperatorView() const { return m_operatorView != 0; }
  bool isRunning() const { return m_running != 0; }
  bool isWatching() const { return m_watch != 0; }
  bool isModified() const { return m_modified; }
  const QString& caption() const { return m_caption; }
  const QString& helpString() const { return m_helpString; }
  std::int32_t identifier() const { return m_identifier; }
  const std::vector<ContactDescriptor>& contacts() const { return m_contacts; }
  std::vector<ContactDescriptor>& contacts() { return m_contacts; }
  const std::vector<PartnerLink>& partnerLinks() const { return m_partnerLinks; }
  const std::vector<libInfoS>& scriptObjects() const { return m_scriptObjects; }
  std::uint32_t fillColour() const { return m_fillColour; }
  std::int32_t width() const { return m_width; }
  std::int32_t height() const { return m_height; }

  // Persistence through a property bag.
  void saveProperties(PropertyBag& bag);
  void loadProperties(PropertyBag& bag);

  // --- the data bus ---
  void SendContactValue(std::int32_t ownContact, const QString& text, std::int32_t value,
                        std::int32_t type);
  // How many of this component's deliveries are under way (see deliverychain.h).
  int& deliveryMark() { return m_deliveryMark; }
  virtual void RequestPartnerValue(std::int32_t ownContact, std::size_t linkPosition);
  virtual void RequestContactValues(std::size_t contactPosition);

 protected:
  // --- creation and layout ---
  int onCreate() override;
  // The creation steps of the base; derived components call it from their onCreate (after
  // EnableChannelConsumer when they consume the channel list) and then declare their contacts.
  virtual int CreateComponent(const QString& defaultName);
  virtual void DoPropExchange(PropertyExchange& px);
  virtual void ExchangeCommonProperties(PropertyExchange& px, std::uint32_t version);
  virtual void ShowReal(double value);
  virtual void OnSize(int width, int height);
  virtual std::int32_t ResetMemoryLeak() { return 0; }
  virtual std::int32_t GetMemoryLeak() { return 0; }
  virtual void OnContactsMessage();
  virtual void OnRunStateMessage(platform::WPARAM running);
  virtual void OnWatchMessage(platform::LPARAM on);
  virtual void OnLinkRemovedMessage(platform::HWND partner, std::int32_t ownContact);
  virtual void AddContact(std::int32_t number, const QString& name, const QString& hint, float x,
                          float y, std::int32_t side, std::int32_t type, std::int32_t valueKind,
                          bool flagA, bool flagB);
  virtual void Resize(int width, int height);
  virtual void SetDefaultSizes(int designWidth, int designHeight, int operatorWidth,
                               int operatorHeight, bool store);
  virtual QString ChannelNameById(double id);
  virtual void SetCaptionIfEmpty(const QString& text);
  virtual std::int32_t GetMethodsDisp() { return 0; }

  // --- the standard members with behaviour ---
  virtual std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                                   std::int32_t value, std::int32_t type);
  virtual std::int32_t RefreshData2(std::int32_t sender, std::int32_t contact, const QString& text,
                                    std::int32_t arrayRef, std::int32_t count, std::int32_t code);
  virtual std::int32_t RefreshData3(std::int32_t, std::int32_t, const QString&, std::int64_t,
                                    std::int32_t, std::int32_t) {
    return 0;
  }
  virtual std::int32_t RefreshData5(std::int32_t, std::int32_t, const QString&, double,
                                    std::int32_t) {
    return 0;
  }
  virtual std::int32_t RefreshDataArray1(std::int32_t, const automation::Variant&,
                                         const automation::Variant&) {
    return 0;
  }
  virtual std::int32_t RefreshDataU(std::int32_t, std::int32_t, const QString&,
                                    automation::Variant&) {
    return 0;
  }
  virtual std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownContact,
                                      std::int32_t partnerWindow, std::int32_t partnerContact);
  virtual QString ContactCaption(std::int32_t number);
  virtual std::int32_t fillChannels(std::int32_t identifier, const QString& name,
                                    const QString& secondText, float firstValue, float secondValue,
                                    std::int32_t channelInteger);
  virtual std::int32_t removeAllChannels();
  virtual void applyChannels();
  virtual void PostRunFromScada(std::int32_t unused);
  virtual std::int32_t GetUncertainData(std::int32_t callerWindow, std::int32_t callerContact,
                                        std::int32_t requestedContact);
  virtual std::int32_t fillDevices(std::int32_t valueA, std::int32_t valueB,
                                   std::int32_t deviceNumber);
  virtual std::int32_t OnChangeGenParam(std::int32_t, float, const QString&) { return 0; }

  // --- property accessors ---
  virtual void SetCaption(const QString& caption);
  virtual void SetConfiguration(const QString& configuration);
  virtual void SetHelpString(const QString& help);
  virtual void SetIsVisibleAtRunTime(bool visible);
  virtual void SetWidth(std::uint32_t width);
  virtual void SetHeight(std::uint32_t height);
  virtual void SetLeft(std::uint32_t left);
  virtual void SetTop(std::uint32_t top);
  // The default caption "<name>_<count of design windows created in the module>", also the help
  // string.
  virtual void SetDefaultCaption(const QString& name);

  // --- events ---
  void FireEvent101(const std::array<std::int32_t, 7>& v);
  void FireEvent102(const std::array<std::int32_t, 7>& v);
  void FireEvent107(const std::array<std::int32_t, 7>& v);
  void FireEvent108();
  // Asks the host for a partner's dispatch interface and caption.
  void FireEvent109(std::int32_t partnerWindow, automation::IDispatch*& dispatch, QString& caption);
  void FireEvent111(std::int32_t& value);
  void FireEvent112(const QString& text, std::int32_t value);
  // The component's alarm condition for the host's alarm table: out of limit or back within, the
  // value that decided it, the alarm's message and priority (1 highest … 4).
  void FireEvent113(bool outOfLimit, double value, const QString& message, std::int32_t priority);
  // A float array at `contact` while the component reports its values (0x4D9): event 164 with
  // the lent `arrayRef` (valid for the call) and one more than its `count`.
  void MirrorArrayToWatch(std::int32_t contact, std::int32_t arrayRef, std::int32_t count);
  // A delivery from the contact was left out because it would have gone round a loop of links
  // (see deliverychain.h): the first of a run goes to the container as event 112.
  void ReportCutLoop(std::int32_t ownContact);

  // --- other base operations ---
  virtual void HideWithNotification(int flag);
  virtual void SetContactSides(bool left, bool right, bool top, bool bottom);
  virtual void EnableChannelConsumer() { m_channelConsumer = true; }
  // The inner control: an automation control of the given class, or a widget of the component's
  // own; either is laid out by the size handler.
  virtual bool CreateInnerControl(const QString& clsidText, bool enable);
  void setInnerWidget(QWidget* widget);
  virtual void OnFillColourMessage(std::uint32_t colour);
  virtual void OnWidthToggleMessage();
  // " name " when the object was added, "" without a dispatch interface.
  virtual QString AddScriptObject(const QString& name, automation::IDispatch* dispatch);
  // The control hosted by a child window; "" when the window hosts none.
  virtual QString AddScriptObjectFromWindow(const QString& name, platform::HWND child);
  // The partner's script name: its caption in Latin letters (scriptIdentifierOf), or
  // kNoScriptIdentifier without script support.
  QString ScriptIdentifier(const QString& caption) const;
  virtual void OnChannelsRemoved() {}
  // Also called after a comparison of two lists of the same length.
  virtual void OnChannelsAdded() {}
  // The channel and device comparison of timer 100.
  virtual void OnChannelTimer();

  void onClose() override;
  void resizeEvent(QResizeEvent* event) override;
  void setVisible(bool visible) override;
  void setModified(bool modified = true) { m_modified = modified; }

  // State, as the component base keeps it.
  std::int32_t m_startPass = 3;
  std::int32_t m_width = 0;
  std::int32_t m_designWidth = 0;
  std::int32_t m_height = 0;
  std::int32_t m_designHeight = 0;
  std::int32_t m_left = 0, m_top = 0;
  std::int32_t m_identifier = 0;
  std::int32_t m_secondIdentifier = 0;
  std::int32_t m_visibleAtRunTime = 1;
  std::int32_t m_contactSides[4] = {0, 0, 0, 0};  // left, right, top, bottom
  QString m_caption;
  platform::HWND m_parentWindowHandle = 0;
  platform::HWND m_ownWindow = 0;
  std::vector<PartnerLink> m_partnerLinks;
  QRect m_clientRect;
  double m_channelUniqueId = 0;
  QString m_channelName = QStringLiteral("№ канала");
  QString m_helpString;
  QString m_configuration = QStringLiteral("Release");
  bool m_channelConsumer = false;
  std::vector<ContactDescriptor> m_contacts;
  platform::Guid m_innerControlClass;
  QWidget* m_innerControl = nullptr;
  std::int32_t m_innerControlState = 1;
  std::int32_t m_operatorView = 0;
  std::int32_t m_loadOrder = 20;
  std::vector<libInfoS> m_scriptObjects;
  std::uint8_t m_scriptSupport = 0;
  std::uint8_t m_running = 0;
  std::uint8_t m_watch = 0;
  std::uint8_t m_innerControlCreated = 0;
  std::uint8_t m_exchangeCommon = 1;
  automation::IDispatch* m_ownDispatch = nullptr;
  std::int32_t m_innerMargin = 2;
  std::uint32_t m_exchangeVersion = 0;
  std::uint32_t m_loadedVersion = 0;
  // The channel and device lists, made on first use.
  ChannelLists& channelLists();
  std::uint32_t m_fillColour = 12632256;
  std::uint16_t m_fillRed = 192, m_fillGreen = 192, m_fillBlue = 192;

 private:
  // The standard members' table reaches the operations and fields they serve.
  friend struct StandardMemberTable;
  // Field properties register their members and mark the component modified.
  friend class FieldProperties;

  void mirrorToWatch(std::int32_t contact, const QString& text, std::int32_t value,
                     std::int32_t type);
  bool isInputContact(std::int32_t number) const;
  void layoutInnerControl();
  // Geometry setters: store a changed value, then tell the container and mark the change.
  static bool storeGeometry(std::int32_t& field, std::uint32_t value);
  void geometryChanged();

  ComponentModuleState& m_module;
  bool m_modified = false;
  int m_deliveryMark = 0;
  // Shared by every component of the class (kept in the module state).
  const automation::TypeInfo* m_fullTypeInfo = nullptr;
  // This design twin's entry in the module-wide window list (none in the operator twin).
  std::size_t m_windowEntry = SIZE_MAX;
  std::unique_ptr<automation::ControlSite> m_innerSite;
  std::unique_ptr<ChannelLists> m_channelLists;
};

}  // namespace component_base
