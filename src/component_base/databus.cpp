// The data bus between linked components: announcements, deliveries and value requests.

#include "component_base/qovbasicole.h"

#include <algorithm>

#include "automation/dispatchcall.h"
#include "automation/mutedlinks.h"
#include "automation/standarddispids.h"
#include "component_base/scriptidentifier.h"
#include "platform/messagetarget.h"
#include "platform/widgets/windowops.h"

namespace component_base {

using namespace automation;
using platform::HWND;

namespace {

// Upper bound of the element count that event 164 reports, applied in MirrorArrayToWatch.
constexpr std::int32_t kWatchCountCap = 500000;

// Asks the partner of a link for the value at its end (GetUncertainData).
HRESULT askPartner(HWND ownWindow, std::int32_t ownContact, const PartnerLink& link) {
  // The HRESULT tells whether the call went through, not the value. A partner of this base answers
  // by sending the value over its own links (see GetUncertainData), so the answer can arrive as a
  // delivery while this call is still running.
  return invokeMethod(link.partnerDispatch, dispid::GetUncertainData,
                      {Variant::i4(static_cast<std::int32_t>(ownWindow)), Variant::i4(ownContact),
                       Variant::i4(link.partnerContact)});
}

}  // namespace

// Records one link end. FireEvent109 gets the dispatch and caption to fill in; if the dispatch
// stays null the link is still kept, but deliveries and requests pass over it. Repeats are not
// filtered: a pair announced twice is delivered to twice.
std::int32_t CQovBasicOle::connectionInfo(std::int32_t, std::int32_t ownContact,
                                          std::int32_t partnerWindow, std::int32_t partnerContact) {
  IDispatch* dispatch = nullptr;
  QString caption;
  FireEvent109(partnerWindow, dispatch, caption);
  const HWND partner = static_cast<HWND>(partnerWindow);
  if (dispatch) {
    // With script support scripts name the partner by its caption, "_D" when it lives in the same
    // view, "_L" when in another.
    QString name;
    if (m_scriptSupport)
      name = ScriptIdentifier(caption) + (platform::getParent(partner) == m_parentWindowHandle
                                              ? QStringLiteral("_D")
                                              : QStringLiteral("_L"));
    AddScriptObject(name, dispatch);
    // AddScriptObject stores window 0, so the window is filled in here. back() is the entry just
    // added because the dispatch is known not to be null; with a null one nothing would have been
    // pushed.
    m_scriptObjects.back().window = partner;
  }
  m_partnerLinks.push_back(
      {partner, dispatch, ownContact, partnerContact, dynamic_cast<CQovBasicOle*>(dispatch)});
  // A partner in the same view is in the same frame: most links need no walk up the parents.
  const HWND partnerView = platform::getParent(partner);
  // Compares the parents of the two views. Views V1 and V2 under the same frame F do not cross; V1
  // under F and V2 under G do.
  const bool crossesFrames =
      partnerView != m_parentWindowHandle &&
      platform::getParent(partnerView) != platform::getParent(m_parentWindowHandle);
  // No break after a match: every contact with this number is marked. An unknown number marks
  // none, though the link stays recorded.
  for (ContactDescriptor& c : m_contacts) {
    if (c.number != ownContact) continue;
    c.connected = 1;
    if (crossesFrames) c.crossesFrames = 1;
  }
  return 0;
}

// Returns the name between two spaces, "Pump_L" giving " Pump_L ", or an empty string with nothing
// recorded when there is no dispatch.
QString CQovBasicOle::AddScriptObject(const QString& name, IDispatch* dispatch) {
  if (!dispatch) return {};
  m_scriptObjects.push_back({name, dispatch, 0});
  // Every link end adds one while a project loads: one allocation, no format string to parse.
  return QLatin1Char(' ') + name + QLatin1Char(' ');
}

// A handle whose target is not a control ends as a null dispatch and records nothing. The stored
// pointer is not owned and is valid only while the child window exists.
QString CQovBasicOle::AddScriptObjectFromWindow(const QString& name, HWND child) {
  auto* control = dynamic_cast<IControl*>(platform::targetFromHandle(child));
  IDispatch* dispatch = control ? control->dispatch() : nullptr;
  if (!dispatch) return {};
  m_scriptObjects.push_back({name, dispatch, child});
  return QStringLiteral(" %1 ").arg(name);
}

QString CQovBasicOle::ScriptIdentifier(const QString& caption) const {
  return m_scriptSupport ? scriptIdentifierOf(caption) : QString::fromLatin1(kNoScriptIdentifier);
}

void CQovBasicOle::mirrorToWatch(std::int32_t contact, const QString& text, std::int32_t value,
                                 std::int32_t type) {
  const auto parent = Variant::i4(static_cast<std::int32_t>(m_parentWindowHandle));
  switch (type) {
    case BUS_INT:
      fireEvent(162, std::vector<Variant>{parent, Variant::i4(contact), Variant::i4(value)});
      break;
    case BUS_REAL:
    case BUS_REAL7:
    case BUS_REAL8:
      // For the real types the integer parameter carries a packed float, as GetUncertainData packs
      // it with bitsFromFloat, so it must be unpacked and not converted.
      fireEvent(161, std::vector<Variant>{parent, Variant::i4(contact),
                                          Variant::r4(floatFromBits(value))});
      break;
    case BUS_TEXT:
    case BUS_TEXT2:
      if (!text.isEmpty())
        fireEvent(163, std::vector<Variant>{parent, Variant::i4(contact), Variant::text(text)});
      break;
    default:
      break;
  }
}

// The watch is served before any link is looked at, so it sees values of unlinked contacts too.
void CQovBasicOle::SendContactValue(std::int32_t ownContact, const QString& text,
                                    std::int32_t value, std::int32_t type) {
  if (m_watch) mirrorToWatch(ownContact, text, value, type);
  if (m_partnerLinks.empty()) return;
  // Lives until the function returns and so spans whatever the partners send on from inside their
  // own RefreshData. If it was not entered, nothing is delivered.
  const DeliveryScope chain(m_ownWindow, m_deliveryMark);
  if (!chain.entered()) return;
  // Indexing, not iterating: a partner may call back and announce links while we deliver.
  for (std::size_t i = 0; i < m_partnerLinks.size(); ++i) {
    // Read this reference only before the partner is called: a link announced during the delivery
    // may reallocate the vector and leave it dangling.
    const PartnerLink& link = m_partnerLinks[i];
    if (link.ownContact != ownContact || !link.partnerDispatch ||
        !platform::isWindow(link.partnerWindow) ||
        isLinkMuted(m_ownWindow, ownContact, link.partnerWindow, link.partnerContact))
      continue;
    // OverBudget cuts the delivery for any contact. Another verdict than Deliver cuts it only when
    // the contact is not an input, so replies from inputs still pass. A cut skips this link and
    // the loop goes on with the next.
    if (const DeliveryScope::Verdict v =
            chain.admit(link.partnerWindow,
                        link.partnerComponent ? &link.partnerComponent->m_deliveryMark : nullptr);
        v != DeliveryScope::Verdict::Deliver &&
        (v == DeliveryScope::Verdict::OverBudget || !isInputContact(ownContact))) {
      ReportCutLoop(ownContact);
      continue;
    }
    if (CQovBasicOle* partner = link.partnerComponent) {
      // What Invoke would run for this base (its invoke is final), without the variants.
      try {
        partner->RefreshData(static_cast<std::int32_t>(m_ownWindow), link.partnerContact, text,
                             value, type);
      } catch (...) {
        // A failing delivery is ignored, as a failing Invoke is.
      }
      continue;
    }
    IDispatch* dispatch = link.partnerDispatch;
    // The order must match the parameters of RefreshData: sender window, receiving contact, text,
    // value, type.
    Variant args[5] = {Variant::ui4(static_cast<std::uint32_t>(m_ownWindow)),
                       Variant::ui4(static_cast<std::uint32_t>(link.partnerContact)),
                       Variant::text(text), Variant::i4(value), Variant::i4(type)};
    dispatch->invoke(dispid::RefreshData, InvokeKind::Method, args, nullptr);  // result unused
  }
}

// A value sent from an input goes back to its sources (the report's "setStatus"): a reply.
bool CQovBasicOle::isInputContact(std::int32_t number) const {
  return std::any_of(m_contacts.begin(), m_contacts.end(), [number](const ContactDescriptor& c) {
    return c.number == number && c.side == 1;
  });
}

void CQovBasicOle::ReportCutLoop(std::int32_t ownContact) {
  if (DeliveryScope::firstCutOfRun())
    FireEvent112(QStringLiteral("цикл связей прерван: значение контакта %1 не передаётся снова "
                                "компоненту, через который оно уже прошло")
                     .arg(ownContact),
                 0);
}

// Does not store the value: the contact's last values and hasValue stay as they were, so
// GetUncertainData cannot answer from what merely passed here.
std::int32_t CQovBasicOle::RefreshData(std::int32_t, std::int32_t contact, const QString& text,
                                       std::int32_t value, std::int32_t type) {
  if (m_watch) mirrorToWatch(contact, text, value, type);
  return 0;
}

std::int32_t CQovBasicOle::RefreshData2(std::int32_t, std::int32_t contact, const QString&,
                                        std::int32_t arrayRef, std::int32_t count,
                                        std::int32_t code) {
  if (code == kArrayFloats) MirrorArrayToWatch(contact, arrayRef, count);
  return 0;
}

void CQovBasicOle::MirrorArrayToWatch(std::int32_t contact, std::int32_t arrayRef,
                                      std::int32_t count) {
  if (!m_watch) return;
  // Reports one more than count, up to the cap: 10 gives 11, 600000 gives 500000. The array
  // reference is passed on as a number; no element is read here.
  fireEvent(164, std::vector<Variant>{Variant::i4(static_cast<std::int32_t>(m_parentWindowHandle)),
                                      Variant::i4(contact),
                                      Variant::i4(std::min(count + 1, kWatchCountCap)),
                                      Variant::i4(arrayRef)});
}

void CQovBasicOle::RequestPartnerValue(std::int32_t ownContact, std::size_t linkPosition) {
  if (linkPosition >= m_partnerLinks.size()) return;
  // A copy, because the partner may announce links while it answers, which can move the vector's
  // elements.
  const PartnerLink link = m_partnerLinks[linkPosition];
  if (link.partnerDispatch) askPartner(m_ownWindow, ownContact, link);
}

// The answer is not the return value, which is 0 in every case. It goes out through
// SendContactValue and so reaches all live links of the contact, not just the asker. A contact
// without a value stays silent.
std::int32_t CQovBasicOle::GetUncertainData(std::int32_t, std::int32_t,
                                            std::int32_t requestedContact) {
  for (std::size_t i = 0; i < m_contacts.size(); ++i) {
    const ContactDescriptor c = m_contacts[i];
    if (c.number != requestedContact || !c.hasValue) continue;
    switch (c.valueKind) {
      case 1:
        SendContactValue(c.number, c.companionText, bitsFromFloat(c.lastReal), BUS_REAL);
        break;
      case 0:
        SendContactValue(c.number, c.companionText, c.lastInteger, BUS_INT);
        break;
      case 4:
        // Text contacts send their last text with 0 in the integer slot; the numeric kinds above
        // send the companion text beside the number.
        SendContactValue(c.number, c.lastText, 0, BUS_TEXT);
        break;
      default:
        break;
    }
  }
  return 0;
}

void CQovBasicOle::RequestContactValues(std::size_t contactPosition) {
  if (!m_running || contactPosition >= m_contacts.size()) return;
  // Taken before the loop, since the requests below run partner code. Each link of the contact is
  // asked, and a failed request does not stop the others.
  const std::int32_t number = m_contacts[contactPosition].number;
  for (std::size_t i = 0; i < m_partnerLinks.size(); ++i) {
    const PartnerLink& link = m_partnerLinks[i];
    if (link.ownContact == number && link.partnerWindow && link.partnerDispatch)
      RequestPartnerValue(number, i);
  }
}

void CQovBasicOle::PostRunFromScada(std::int32_t) {
  for (std::size_t k = 0; k < m_contacts.size(); ++k) {
    // A snapshot: an answer that sets hasValue during the inner loop does not stop the requests to
    // this contact's remaining links. Inputs that already hold a value when their turn comes are
    // skipped.
    const ContactDescriptor c = m_contacts[k];
    if (c.side != 1 || !c.connected || c.hasValue || c.type == 19 || c.type == 20) continue;
    for (std::size_t i = 0; i < m_partnerLinks.size(); ++i) {
      const PartnerLink& link = m_partnerLinks[i];
      if (link.ownContact != c.number || !link.partnerWindow || !link.partnerDispatch) continue;
      // A failing request ends the requests for this contact.
      if (failed(askPartner(m_ownWindow, c.number, link))) break;
    }
  }
}

}  // namespace component_base
