/*
 * Copies the selected components and the links among them to an XML file, and builds new records
 * from that file on paste. BuildCopyDocument collects the records, gives the copies new GUIDs and
 * rewrites link ends to match; CopySelection saves the result. PasteClipboardFile renews the GUIDs
 * again, shifts the coordinates in the parsed document, then creates components first and links
 * second. g_pasteCount is shared by pastes into any project and sets how far a paste without a
 * point moves.
 */
#include "project/clipboard.h"

#include <cstring>
#include <pugixml.hpp>
#include <unordered_map>

#include "platform/atomicfile.h"
#include "project/common.h"
#include "project/elementloader.h"
#include "project/guidrenewal.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"
#include "project/valueencoding.h"
#include "project/xmlattributes.h"
#include "project/xmlelement.h"

namespace project {

namespace enc = encoding;

namespace {

int g_pasteCount = 0;  // for the life of the program, as the offsets of repeated pastes need

struct CopyEntry {
  platform::Guid oldGuid, newGuid;
  int record;
};

// The entries to copy, in selection order, each operator twin before its design twin; a record
// selected together with its twin is copied once.
std::vector<CopyEntry> copyEntries(CCommon& common) {
  std::vector<CopyEntry> entries;
  std::vector<char> taken(static_cast<size_t>(common.recordCount()), 0);
  auto add = [&](int index, const platform::Guid& newGuid) {
    // findTwin gives -1 for a record without a twin, so the range test must come before taken is
    // read.
    if (index < 0 || taken[static_cast<size_t>(index)]) return;
    taken[static_cast<size_t>(index)] = 1;
    entries.push_back({common.record(index).guid(), newGuid, index});
  };
  for (int index : common.selection()) {
    if (!common.isValidIndex(index) || !common.record(index).hasLiveControl()) continue;
    const platform::Guid newGuid = platform::Guid::create();
    const bool isOperator = common.record(index).isOperatorView != 0;
    // With operator record 4 and its design twin 7, selecting either gives 4 then 7. When both are
    // selected, the second pass finds them taken and adds nothing, and its new GUID goes unused.
    const int twin = common.findTwin(index);
    if (isOperator) add(index, newGuid);
    add(twin, newGuid);
    if (!isOperator) add(index, newGuid);
  }
  return entries;
}

// Moves the element by the offset of its coordinate: to the paste point relative to the reference
// element when one is given, else by 25 × the paste count.
void shiftAttribute(pugi::xml_node element, const char* name, std::optional<int> towards,
                    int reference) {
  const std::int64_t value = enc::readGeometry(attributeText(element, name));
  // Worked out in 64 bits so that the sum cannot overflow before saturatedInt narrows it. A value
  // of 100 with the reference at 40 and the point at 200 becomes 260; without a point the third
  // paste makes it 175.
  const std::int64_t moved =
      towards ? value + (std::int64_t{*towards} - reference) : value + 25LL * g_pasteCount;
  pugi::xml_attribute a = element.attribute(name);
  if (!a) a = element.append_attribute(name);
  a.set_value(enc::writeInt(saturatedInt(moved)).toUtf8().constData());
}

}  // namespace

QByteArray BuildCopyDocument(CCommon& common) {
  XmlElement root(QStringLiteral("CopyObjects"));
  const std::vector<CopyEntry> entries = copyEntries(common);
  std::unordered_map<platform::Guid, platform::Guid> renewed;  // old → new; twins agree
  for (const CopyEntry& e : entries) {
    WriteComponentElement(common, root.appendChild(QStringLiteral("Component")), e.record,
                          enc::writeGuid(e.newGuid));
    renewed[e.oldGuid] = e.newGuid;
  }
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (!r.isLink) continue;
    const auto first = renewed.find(r.link.firstHostGuid);
    const auto second = renewed.find(r.link.secondHostGuid);
    // A link needs both ends in the map, which is why this pass runs after the components are
    // written; with one end outside the copy the link is left out.
    if (first == renewed.end() || second == renewed.end()) continue;
    XmlElement& link = root.appendChild(QStringLiteral("ConnectionLink"));
    link.setAttribute(QStringLiteral("ownGUID"), enc::writeGuid(platform::Guid::create()));
    link.setAttribute(QStringLiteral("firstContNum"), enc::writeInt(r.link.firstContNum));
    link.setAttribute(QStringLiteral("firstCont_hostGUID"), enc::writeGuid(first->second));
    link.setAttribute(QStringLiteral("secondContNum"), enc::writeInt(r.link.secondContNum));
    link.setAttribute(QStringLiteral("secondCont_hostGUID"), enc::writeGuid(second->second));
    link.setAttribute(QStringLiteral("linkColor"), enc::writeUint(r.linkColor));
    link.setAttribute(QStringLiteral("isVertical"), enc::writeBool(r.isVertical != 0));
  }
  return serializeDocument(root);
}

bool CopySelection(CCommon& common, const QString& workingFolder, QByteArray* document) {
  const QByteArray bytes = BuildCopyDocument(common);
  // Handed over before the write, so the caller has the bytes even when the result is false.
  if (document) *document = bytes;
  return platform::writeFileAtomically(workingFolder + QLatin1String(kClipboardFileName), bytes);
}

int pasteCount() {
  return g_pasteCount;
}

PasteResult PasteClipboardFile(ProjectHost& host, const QString& workingFolder,
                               const PasteTarget& target) {
  PasteResult result;
  ProjectState& state = host.session().state();
  if (state.running || state.busy) return result;
  const QString file = workingFolder + QLatin1String(kClipboardFileName);
  pugi::xml_document doc;
  const bool renewed = RenewClipboardGuids(host, file, file, &doc);
  // Raised before any coordinate is shifted, so the first paste moves by 25 and not by 0. A paste
  // with no page still counts, and one refused above does not.
  ++g_pasteCount;
  CCommon& common = host.session().common();
  result.firstRecord = common.recordCount();
  if (!target.frame || !renewed) return result;
  PageView* views[2] = {target.frame->designView(), target.frame->operatorView()};

  // The reference is the first component of the interface shown, so that it lands at the point;
  // the design view keeps its Top negated in the file (y up).
  const pugi::xml_node root = doc.document_element();
  const char* shownText = target.operatorShown ? "True" : "False";
  std::optional<int> atLeft, atTop;
  int referenceLeft = 0, referenceTop = 0;
  // If the file has no component of the shown interface, atLeft and atTop stay empty and the whole
  // paste moves by the count, as if no point were given.
  if (target.at) {
    for (pugi::xml_node c : root.children("Component")) {
      if (std::strcmp(c.attribute("IsOperatorView").value(), shownText) != 0) continue;
      referenceLeft = enc::readGeometry(attributeText(c, "Left"));
      referenceTop = enc::readGeometry(attributeText(c, "Top"));
      atLeft = target.at->x();
      // A point at world y 80 becomes a file Top of -80, so it can be compared with the stored
      // value.
      atTop = target.operatorShown ? target.at->y() : -target.at->y();
      break;
    }
  }

  // Created as the loader creates them: the blocks keep the sizes the file gives them.
  state.busy = state.loading = true;
  UiFeedback& ui = host.feedback();
  ui.beginLoadingLook();
  ui.setStatusText(QStringLiteral("Загрузка компонентов"));
  ElementLoader elements(host);
  int progress = 0;
  for (pugi::xml_node c : root.children("Component")) {
    const QString pass = attributeText(c, "IsOperatorView");
    if (pass != u"True" && pass != u"False") {
      elements.reportSkipped(c, QStringLiteral("IsOperatorView не равен \"True\" или \"False\""));
      continue;
    }
    const bool isOperator = pass == u"True";
    // Only components of the shown interface aim at the point; those of the other one have no
    // matching reference and move by the paste count.
    const bool atPoint = isOperator == target.operatorShown;
    shiftAttribute(c, "Left", atPoint ? atLeft : std::nullopt, referenceLeft);
    shiftAttribute(c, "Top", atPoint ? atTop : std::nullopt, referenceTop);
    elements.createComponent(c, views[isOperator ? 1 : 0], QString());
    ui.setProgressPosition(++progress);
  }
  bool firstLink = true;
  // Links wait until the components are created, because each names two of them by GUID and they
  // have to exist first.
  for (pugi::xml_node l : root.children("ConnectionLink")) {
    if (firstLink) {
      firstLink = false;
      progress = 0;
      ui.setStatusText(QStringLiteral("Загрузка соединений"));
    }
    elements.resolveLink(l);
    ui.setProgressPosition(++progress);
  }
  ui.setStatusText(QStringLiteral("Строка состояния"));
  ui.endLoadingLook();
  // While busy is set another paste returns at once and Autosave skips its turn, so neither meets
  // a half-built page.
  state.busy = state.loading = false;
  host.startStackingOrder();

  const PageView* shown = views[target.operatorShown ? 1 : 0];
  common.clearSelection();
  for (int i = result.firstRecord; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (r.isLink || (!r.control && !r.isGroupBox())) continue;
    if (r.hostView == shown) {
      common.select(i);
      result.shownView.push_back(i);
    } else {
      result.otherView.push_back(i);
    }
  }
  result.pasted = true;
  // pasted is true even when nothing could be created; the project is marked modified only if the
  // table grew.
  if (common.recordCount() > result.firstRecord) state.modified = true;
  return result;
}

}  // namespace project
