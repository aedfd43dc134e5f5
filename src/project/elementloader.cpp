/*
 * Builds components and links from the elements of a project file. Components must come before the
 * links that join them, because a link finds its ends by looking up their GUIDs among the existing
 * records. Twins are paired here while the design twin loads, so the operator twin has to be in
 * the table by then. A component whose control could not be created keeps a copy of its element,
 * and a link touching such a component is kept as an element too instead of being drawn.
 */
#include "project/elementloader.h"

#include "automation/dispatchcall.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/componentattributes.h"
#include "project/ignorelist.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "project/valueencoding.h"
#include "project/xmlattributes.h"

namespace project {

using namespace automation;

namespace {
constexpr DISPID kSecondIdent = 212;
}  // namespace

ElementLoader::ElementLoader(ProjectHost& host)
    : m_host(host), m_state(host.session().state()), m_common(host.session().common()) {}

void ElementLoader::reportSkipped(const pugi::xml_node& element, const QString& why) {
  m_host.journal(2, kJournalErrorCode,
                 QStringLiteral("Компонент ") + attributeText(element, "ProgID") +
                     QStringLiteral(" «") + attributeText(element, "Caption") +
                     QStringLiteral("» не загружен: ") + why);
}

void ElementLoader::createComponent(const pugi::xml_node& element, PageView* view,
                                    const QString& projectXmlVersion) {
  const auto guid = encoding::readGuid(attributeText(element, "GUID"));
  const QString progId = attributeText(element, "ProgID");
  const auto clsid = encoding::readGuid(attributeText(element, "CLSID"));
  const bool isOperator = encoding::readBool(attributeText(element, "IsOperatorView"), false);
  const bool isDebug = encoding::readBool(attributeText(element, "IsDebug"), false);
  // A component without a usable GUID could never be told apart from its twin: not created.
  if (!guid) {
    reportSkipped(element, QStringLiteral("GUID не читается"));
    return;
  }
  // Links are handled by resolveLink. Without a view whose window exists there is nothing to host
  // a control, so the element is passed over without a journal entry.
  if (progId == QLatin1String(kLinkProgId) || !view || !platform::isWindow(view->window())) return;
  if (isIgnored(progId)) {
    m_host.journal(
        1, kJournalErrorCode,
        QStringLiteral("Компонент ") + progId +
            QStringLiteral(" не загружен, как компонент занесенный в список игнорируемых"));
    return;
  }
  // A group box has no control, so it takes none of the steps below for twins, contact settings
  // and messages.
  if (progId == QLatin1String(kGroupBoxProgId) && !m_state.standaloneMode) {
    const int index = view->createGroupBox(*guid);
    // As the group-box command creates it; the file's GroupColor, when given, overrides.
    if (m_common.isValidIndex(index)) m_common.record(index).groupColor = kDefaultGroupColour;
    ApplyStandardAttributes(m_common, element, index, view, projectXmlVersion);
    ApplyComponentProperties(m_common, element, index);
    return;
  }
  // An unreadable CLSID does not stop the load: a null one is passed together with the ProgID.
  const int index =
      view->createComponentSite(clsid.value_or(platform::Guid{}), progId, *guid, isOperator);
  // Appended, or put back where an undone deletion had left its place.
  if (!m_common.isValidIndex(index) || m_common.record(index).guid() != *guid) return;
  const int last = index;
  ComponentRecord& r = m_common.record(last);
  // The record stays in the table without a control. Returning here skips attributes, twin pairing
  // and contact settings, since the kept element already holds all that the file said.
  if (!r.hasLiveControl()) {
    m_host.journal(1, kJournalErrorCode,
                   QStringLiteral("Компонент ") + progId +
                       QStringLiteral(" не загружен из проекта ") + m_state.loadedFilePath);
    // A copy is needed because a pugi node is only a handle into its document and is no longer
    // valid once that is gone.
    r.keptElement = std::make_shared<const XmlElement>(copiedElement(element));
    return;
  }
  r.isOperatorView = isOperator ? 1 : 0;
  int twin = -1;
  if (!isOperator) {
    // A twin of -1 means there is none yet, and the steps below then deal with this record alone.
    twin = m_common.findTwin(last);
    if (twin >= 0) {
      ComponentRecord& t = m_common.record(twin);
      r.twinControl = t.control.get();
      // Each control learns the window handle of the other. These values come from the running
      // windows, not from the file, whose saved handles mean nothing in a new run. The cast to 32
      // bits is enough, as Windows handles have no more significant bits.
      putProperty(r.dispatch(), kSecondIdent,
                  Variant::i4(static_cast<std::int32_t>(t.controlWindow())));
      putProperty(t.dispatch(), kSecondIdent,
                  Variant::i4(static_cast<std::int32_t>(r.controlWindow())));
    }
  }
  ApplyStandardAttributes(m_common, element, last, view, projectXmlVersion);
  ApplyComponentProperties(m_common, element, last);
  ComponentRecord& rec = m_common.record(last);
  // Read after the standard attributes are applied, so that a refusal can name the component by
  // its caption.
  rec.contactSettings = readContactSettings(element, [&](const QString& why) {
    m_host.journal(2, kJournalErrorCode,
                   QStringLiteral("Компонент ") + progId + QStringLiteral(" «") + rec.caption +
                       QStringLiteral("»: ") + why + QStringLiteral(", не применено"));
  });
  const platform::HWND window = rec.controlWindow();
  if (isOperator)
    platform::postMessage(window, platform::kMsgFillColour, view->backgroundColour(), 0);
  m_host.reregisterServerClient(window);
  // Sent, not posted: the control has handled this message before the watch message below is even
  // queued.
  platform::sendMessage(window, platform::kMsgContacts, 0, 1);
  // Only the design twin's IsDebug has an effect here. It marks both twins and tells both
  // controls, so a pair is watched together and entered once in the debug window.
  if (!isOperator && isDebug) {
    rec.isDebug = 1;
    platform::postMessage(window, platform::kMsgWatch, 1, 1);
    if (twin >= 0) {
      m_common.record(twin).isDebug = 1;
      platform::postMessage(m_common.record(twin).controlWindow(), platform::kMsgWatch, 1, 1);
    }
    m_host.feedback().addToDebugWindow(last, twin);
  }
}

namespace {

enum class EndKind { Missing, Live, Kept };

// What carries the GUID: a live control, only a component kept for its missing module, or nothing.
EndKind endKind(const CCommon& common, const platform::Guid& guid) {
  // A live control settles the answer at once, while a kept component is only remembered until the
  // scan ends. A GUID with one live and one kept twin therefore counts as Live.
  EndKind kind = EndKind::Missing;
  for (int index : common.recordsWithGuid(guid)) {
    const ComponentRecord& r = common.record(index);
    if (r.hasLiveControl()) return EndKind::Live;
    if (r.keptElement && !r.isLink) kind = EndKind::Kept;
  }
  return kind;
}

}  // namespace

// Keeps the link's element when both ends are known and at least one of them is a kept component.
// Live with Kept is kept, while Kept with Missing is not, because one end would name nothing. Two
// live ends also return without keeping: that link was not held back by an absent control.
void ElementLoader::keepLinkOfKeptComponent(const pugi::xml_node& element,
                                            const platform::Guid& firstGuid, int firstContact,
                                            const platform::Guid& secondGuid, int secondContact) {
  const EndKind first = endKind(m_common, firstGuid), second = endKind(m_common, secondGuid);
  if (first == EndKind::Missing || second == EndKind::Missing) return;
  if (first != EndKind::Kept && second != EndKind::Kept) return;
  // The rule live links follow: the same two hosts and contacts make the same link.
  if (!m_common.keepLink({std::make_shared<const XmlElement>(copiedElement(element)), firstGuid,
                          secondGuid, firstContact, secondContact}))
    ++m_refusedLinks;
}

// Finds the records behind both GUIDs, chooses one twin at each end, has the host draw the link
// and then puts the saved look on it. A link without a usable pair of live ends is handed to
// keepLinkOfKeptComponent.
void ElementLoader::resolveLink(const pugi::xml_node& element) {
  const int firstContact = encoding::readInt(attributeText(element, "firstContNum"));
  const int secondContact = encoding::readInt(attributeText(element, "secondContNum"));
  const auto firstGuid = encoding::readGuid(attributeText(element, "firstCont_hostGUID"));
  const auto secondGuid = encoding::readGuid(attributeText(element, "secondCont_hostGUID"));
  // A link saved while it was still being drawn names an empty GUID: no component carries one.
  if (!firstGuid || !secondGuid || firstGuid->isNull() || secondGuid->isNull()) return;

  // Later matches win, as a scan over the whole table would have it.
  auto ends = [this](const platform::Guid& guid, int& operatorEnd, int& designEnd) {
    for (int index : m_common.recordsWithGuid(guid)) {
      const ComponentRecord& r = m_common.record(index);
      // Records without a control are left out, so an end that has only a kept component stays at
      // -1.
      if (!r.hasLiveControl()) continue;
      (r.isOperatorView ? operatorEnd : designEnd) = index;
    }
  };
  int firstOperator = -1, firstDesign = -1, secondOperator = -1, secondDesign = -1;
  ends(*firstGuid, firstOperator, firstDesign);
  ends(*secondGuid, secondOperator, secondDesign);

  // Two design twins are the first choice, and outside standalone mode the only one. A standalone
  // run also joins operator twins, or one of each kind when each end has a single twin: a first
  // end with only operator record 4 and a second with only design record 7 gives from 4, to 7.
  int from = -1, to = -1;
  if (firstDesign >= 0 && secondDesign >= 0) {
    from = firstDesign, to = secondDesign;
  } else if (m_state.standaloneMode) {
    if (firstDesign < 0 && firstOperator >= 0 && secondDesign < 0 && secondOperator >= 0)
      from = firstOperator, to = secondOperator;
    else if (firstDesign < 0 && firstOperator >= 0 && secondDesign >= 0 && secondOperator < 0)
      from = firstOperator, to = secondDesign;
    else if (firstDesign >= 0 && firstOperator < 0 && secondDesign < 0 && secondOperator >= 0)
      from = firstDesign, to = secondOperator;
  }
  // Both indexes are set together, so testing one is enough.
  if (from < 0) {
    keepLinkOfKeptComponent(element, *firstGuid, firstContact, *secondGuid, secondContact);
    return;
  }

  // Success is judged by the table: the link must have been added as its last record. With 12
  // records before, there must be 13 after and record 12 must be a link; otherwise it counts as
  // refused.
  const int before = m_common.recordCount();
  m_host.beginFileLink(from, firstContact);
  m_host.finishFileLink(from, to, secondContact);
  const int last = m_common.recordCount() - 1;
  if (m_common.recordCount() <= before || !m_common.record(last).isLink) {
    ++m_refusedLinks;
    return;
  }
  ComponentRecord& link = m_common.record(last);
  // The new link already has a look of its own; empty text means the file gives none, so that look
  // stays. The text is tested before conversion because a saved colour of 0 is a value too.
  const QString colour = attributeText(element, "linkColor");
  if (!colour.isEmpty()) link.linkColor = static_cast<std::uint32_t>(encoding::readInt(colour));
  const QString vertical = attributeText(element, "isVertical");
  if (!vertical.isEmpty()) link.isVertical = encoding::readBool(vertical, false) ? 1 : 0;
}

}  // namespace project
