#include "project/projectwriter.h"

#include <QHash>
#include <QStringList>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "platform/atomicfile.h"
#include "platform/messagebox.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/propertylist.h"
#include "project/session.h"
#include "project/valueencoding.h"

namespace project {

using namespace automation;
namespace enc = encoding;

namespace {

// The value of a descriptor as the file stores it; null for types that are not written.
QString descriptorText(const PropertyDescriptor& d) {
  // The type names are compared exactly as the property list spells them. The caller leaves out a
  // null result but writes an empty one, so a null string property is turned into "" to keep its
  // attribute.
  const QString& t = d.typeName;
  if (t == u"VARIANT_BOOL") return enc::writeBool(d.boolValue != 0);
  if (t == u"OLE_COLOR") return enc::writeColour(static_cast<std::uint32_t>(d.longValue));
  if (t == u"long") return enc::writeInt(d.longValue);
  if (t == u"short") return enc::writeInt(d.shortValue);
  if (t == u"int") return enc::writeInt(d.intValue);
  if (t == u"float") return enc::writeFloat(d.floatValue);
  if (t == u"double") return enc::writeDouble(d.doubleValue);
  if (t == u"LPCOLESTR") return d.stringValue.isNull() ? QStringLiteral("") : d.stringValue;
  if (t == u"WORD") return enc::writeUint(d.wordValue);
  if (t == u"UINT") return enc::writeUint(d.uintValue);
  if (t == u"LONGLONG") return QString::number(d.longlongValue);
  if (t == u"ULONGLONG") return QString::number(d.ulonglongValue);
  return {};
}

// The class the control was created from, so that a component keeps its class across a save even
// when the file's ProgID named another; the registry's class for the ProgID only when the control
// cannot say (group boxes, controls that are gone). Lookups are remembered for one save.
QString classIdText(const ComponentRecord& r, QHash<QString, QString>& lookedUp) {
  // A control that reports a null class id is treated like a missing one and goes on to the lookup
  // by ProgID.
  const platform::Guid own = r.control ? r.control->classId() : platform::Guid{};
  if (!own.isNull()) return enc::writeGuid(own);
  auto found = lookedUp.constFind(r.progId);
  if (found != lookedUp.constEnd()) return *found;
  platform::Guid clsid;
  // A failed lookup is stored as the null GUID as well, so an unregistered ProgID is asked for
  // once even if 50 components carry it.
  if (failed(classes::clsidFromProgId(r.progId, &clsid))) clsid = platform::Guid{};
  return *lookedUp.insert(r.progId, enc::writeGuid(clsid));
}

// A design twin's top is stored negated; saturated so that INT_MIN has a defined negation.
std::int32_t negatedTop(std::int32_t top) {
  // A top of 120 is stored as -120. The value -2147483648 becomes 2147483648 in 64 bits and is
  // then limited to 2147483647.
  return saturatedInt(-std::int64_t{top});
}

bool writeElement(CCommon& common, XmlElement& e, int recordIndex, const QString& guidText,
                  QHash<QString, QString>& lookedUp);

// The components a save writes back as read because their module is not installed: one message
// for the whole save, naming the modules (a few) and counting the components.
class MissingModules {
 public:
  void note(const ComponentRecord& r) {
    // A group box is no component of a module: a built program, which cannot create one, keeps
    // it without a word.
    if (!r.keptElement || r.isGroupBox()) return;
    m_components.insert(r.guid());  // both twins of a component count once
    if (!m_progIds.contains(r.progId)) m_progIds.append(r.progId);
  }
  void report() const {
    if (m_progIds.isEmpty()) return;
    QStringList named = m_progIds.mid(0, kNamed);
    if (m_progIds.size() > kNamed) named.append(QStringLiteral("…"));
    platform::messageBox(QStringLiteral("Не установлены модули компонентов: ") +
                         named.join(QStringLiteral(", ")) +
                         QStringLiteral(". Сохранено без изменений компонентов: ") +
                         QString::number(m_components.size()));
  }

 private:
  static constexpr qsizetype kNamed = 10;
  std::unordered_set<platform::Guid> m_components;
  QStringList m_progIds;
};

// Window handles and record indices are left out because they hold for the running session only;
// the host GUIDs with the contact numbers are what identifies the ends in a file.
void writeLink(XmlElement& e, const ComponentRecord& r) {
  e.setAttribute(QStringLiteral("ownGUID"), enc::writeGuid(r.guid()));
  e.setAttribute(QStringLiteral("firstContNum"), enc::writeInt(r.link.firstContNum));
  e.setAttribute(QStringLiteral("firstCont_hostGUID"), enc::writeGuid(r.link.firstHostGuid));
  e.setAttribute(QStringLiteral("secondContNum"), enc::writeInt(r.link.secondContNum));
  e.setAttribute(QStringLiteral("secondCont_hostGUID"), enc::writeGuid(r.link.secondHostGuid));
  e.setAttribute(QStringLiteral("linkColor"), enc::writeUint(r.linkColor));
  e.setAttribute(QStringLiteral("isVertical"), enc::writeBool(r.isVertical != 0));
}

}  // namespace

// Maps an .sdi name to .sdx and adds .sdx where neither known extension occurs: plant.sdi and
// plant both become plant.sdx, while plant.scfg stays as it is.
QString normalisedProjectFileName(const QString& path) {
  QString name = path;
  if (!name.contains(QStringLiteral(".sdx")))
    name.replace(QStringLiteral(".sdi"), QStringLiteral(".sdx"));
  if (!name.contains(QStringLiteral(".scfg")) && !name.contains(QStringLiteral(".sdx")))
    name += QStringLiteral(".sdx");
  return name;
}

bool WriteComponentElement(CCommon& common, XmlElement& e, int recordIndex,
                           const QString& guidText) {
  QHash<QString, QString> lookedUp;
  return writeElement(common, e, recordIndex, guidText, lookedUp);
}

namespace {

bool writeElement(CCommon& common, XmlElement& e, int recordIndex, const QString& guidText,
                  QHash<QString, QString>& lookedUp) {
  const ComponentRecord& r = common.record(recordIndex);
  const bool groupBox = r.isGroupBox();
  IDispatch* disp = r.control ? r.dispatch() : nullptr;
  auto refused = [&] {
    platform::messageBox(QStringLiteral("Компонент устарел: ") + r.progId +
                         QStringLiteral(". Причина: не поддерживает одно из стандартных свойств"));
    return false;
  };
  // A component whose control could not be created goes back as it was read, so that saving a
  // project opened without one of its modules loses nothing of it. It did refuse nothing: the
  // save says once which modules are missing (see buildProjectDocument).
  // A copy names it by the copy's GUID; a save keeps the GUID text as it was read.
  if (r.keptElement) {
    e.attributes = r.keptElement->attributes;
    e.children = r.keptElement->children;
    if (enc::readGuid(e.attribute(QStringLiteral("GUID"))) != enc::readGuid(guidText))
      e.setAttribute(QStringLiteral("GUID"), guidText);
    return true;
  }

  e.setAttribute(QStringLiteral("GUID"), guidText);
  e.setAttribute(QStringLiteral("ProgID"), r.progId);
  e.setAttribute(QStringLiteral("CLSID"), classIdText(r, lookedUp));
  e.setAttribute(QStringLiteral("IsOperatorView"), enc::writeBool(r.isOperatorView != 0));
  e.setAttribute(QStringLiteral("Caption"), r.caption.isNull() ? QStringLiteral("") : r.caption);
  e.setAttribute(QStringLiteral("IsVisibleLable"), enc::writeBool(!r.isOperatorView));
  e.setAttribute(QStringLiteral("IsDebug"), enc::writeBool(r.isDebug != 0));
  if (groupBox) {
    e.setAttribute(QStringLiteral("IsVisibleAtRunTime"), enc::writeBool(true));
  } else {
    Variant visible, help;
    if (failed(getProperty(disp, 230, VT_BOOL, visible))) return refused();
    e.setAttribute(QStringLiteral("IsVisibleAtRunTime"), enc::writeBool(visible.toBool()));
    if (failed(getProperty(disp, 231, VT_BSTR, help))) return refused();
    e.setAttribute(QStringLiteral("m_sHelpString"), help.toText());
  }
  e.setAttribute(QStringLiteral("Width"), enc::writeInt(r.rect.width()));
  e.setAttribute(QStringLiteral("height"), enc::writeInt(r.rect.height()));
  e.setAttribute(QStringLiteral("Left"), enc::writeInt(r.rect.left));
  e.setAttribute(QStringLiteral("Top"),
                 enc::writeInt(r.isOperatorView ? r.rect.top : negatedTop(r.rect.top)));
  e.setAttribute(QStringLiteral("SortIndex"), enc::writeInt(r.sortIndex));

  if (groupBox) {
    e.setAttribute(QStringLiteral("GroupName"),
                   r.caption.isNull() ? QStringLiteral("") : r.caption);
    e.setAttribute(QStringLiteral("GroupColor"), enc::writeColour(r.groupColor));
    return true;
  }
  for (const PropertyDescriptor& d : collectPropertyList(common, recordIndex)) {
    const QString text = descriptorText(d);
    if (!text.isNull()) e.setAttribute(d.name, text);
  }
  writeContactSettings(e, r.contactSettings);
  return true;
}

}  // namespace

XmlElement buildProjectDocument(ProjectHost& host) {
  const ProjectState& state = host.session().state();
  CCommon& common = host.session().common();
  XmlElement project(QStringLiteral("Project"));

  XmlElement& cp = project.appendChild(QStringLiteral("CompileParams"));
  cp.setAttribute(QStringLiteral("AsDialog"), enc::writeBool(state.compileParams.asDialog));
  cp.setAttribute(QStringLiteral("AsFullWindowMax"),
                  enc::writeBool(state.compileParams.asFullWindowMax));
  if (state.standaloneMode) {
    cp.setAttribute(QStringLiteral("CX"), enc::writeInt(state.compileParams.cx));
    cp.setAttribute(QStringLiteral("CY"), enc::writeInt(state.compileParams.cy));
  } else {
    const QString cx = host.feedback().ribbonWidthText(), cy = host.feedback().ribbonHeightText();
    cp.setAttribute(QStringLiteral("CX"), cx.isEmpty() ? QStringLiteral("498") : cx);
    cp.setAttribute(QStringLiteral("CY"), cy.isEmpty() ? QStringLiteral("500") : cy);
  }
  cp.setAttribute(QStringLiteral("SaveConfigOnClose"),
                  enc::writeBool(state.compileParams.saveConfigOnClose));
  // Written only when set, so the files of projects without them stay as they were.
  if (state.compileParams.mqttPublish)
    cp.setAttribute(QStringLiteral("MqttPublish"), enc::writeBool(true));
  if (!state.compileParams.mqttBroker.isEmpty())
    cp.setAttribute(QStringLiteral("MqttBroker"), state.compileParams.mqttBroker);
  cp.setAttribute(QStringLiteral("ProjectGUID"),
                  enc::writeGuid(state.standaloneMode ? state.compileParams.projectGuid
                                                      : platform::Guid::create()));

  // One pass sorts the records to their pages (a page is found by its frame window) and notes
  // the links; each page then writes its records in table order, each followed by its twin.
  std::unordered_map<platform::HWND, size_t> pageOfFrame;
  const auto& pages = host.session().pages();
  for (size_t p = 0; p < pages.size(); ++p)
    if (pages[p].frameWindow != 0) pageOfFrame.emplace(pages[p].frameWindow, p);
  std::vector<std::vector<int>> onPage(pages.size());
  std::vector<int> links;
  int linkRecords = 0;
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (r.isLink) {
      ++linkRecords;
      if (r.isFinishedLink()) links.push_back(i);
      continue;
    }
    if ((!r.control && !r.isGroupBox()) || !r.hostView) continue;
    const auto page = pageOfFrame.find(r.hostView->frameWindow());
    if (page != pageOfFrame.end()) onPage[page->second].push_back(i);
  }
  std::vector<char> written(static_cast<size_t>(common.recordCount()), 0);
  std::unordered_set<platform::Guid> writtenGuids;  // the ends a kept link may name
  QHash<QString, QString> lookedUp;
  MissingModules missing;
  for (size_t pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
    const PageRecord& page = pages[pageIndex];
    XmlElement& p = project.appendChild(QStringLiteral("Page"));
    p.setAttribute(QStringLiteral("name"), page.name.isNull() ? QStringLiteral("") : page.name);
    p.setAttribute(QStringLiteral("StartVisibility"), enc::writeBool(page.startVisibility != 0));
    p.setAttribute(QStringLiteral("BackColor"), enc::writeColour(page.backColor));
    p.setAttribute(QStringLiteral("ForeColor"), enc::writeColour(page.foreColor));
    p.setAttribute(QStringLiteral("CoordinateGrid"), enc::writeBool(page.coordinateGrid != 0));
    p.setAttribute(QStringLiteral("Top"), enc::writeInt(page.top));
    p.setAttribute(QStringLiteral("Bottom"), enc::writeInt(page.bottom));
    p.setAttribute(QStringLiteral("Left"), enc::writeInt(page.left));
    p.setAttribute(QStringLiteral("Right"), enc::writeInt(page.right));
    for (int i : onPage[pageIndex]) {
      if (written[static_cast<size_t>(i)]) continue;
      const QString guidText = enc::writeGuid(common.record(i).guid());
      writeElement(common, p.appendChild(QStringLiteral("Component")), i, guidText, lookedUp);
      written[static_cast<size_t>(i)] = 1;
      writtenGuids.insert(common.record(i).guid());
      missing.note(common.record(i));
      const int twin = common.findTwin(i);
      if (twin >= 0 && !written[static_cast<size_t>(twin)]) {
        writeElement(common, p.appendChild(QStringLiteral("Component")), twin, guidText, lookedUp);
        written[static_cast<size_t>(twin)] = 1;
        missing.note(common.record(twin));
      }
    }
  }

  missing.report();

  for (int i : links)
    writeLink(project.appendChild(QStringLiteral("ConnectionLink")), common.record(i));
  // After the table's links, as read; only while both ends are written, so none dangles.
  int keptLinks = 0;
  for (const KeptLink& k : common.keptLinks()) {
    if (!writtenGuids.contains(k.firstHostGuid) || !writtenGuids.contains(k.secondHostGuid))
      continue;
    XmlElement& e = project.appendChild(QStringLiteral("ConnectionLink"));
    e.attributes = k.element->attributes;
    e.children = k.element->children;
    ++keptLinks;
  }

  const int linkCount = static_cast<int>(links.size()) + keptLinks;
  project.setAttribute(QStringLiteral("ProjectXMLVersion"), QStringLiteral("1.1"));
  project.setAttribute(
      QStringLiteral("ComponentCount"),
      enc::writeUint(static_cast<std::uint32_t>(common.recordCount() - linkRecords)));
  project.setAttribute(QStringLiteral("ConnLinkCount"),
                       enc::writeUint(static_cast<std::uint32_t>(linkCount)));
  project.setAttribute(QStringLiteral("CheckConfiguration"),
                       enc::writeBool(state.checkConfiguration));
  return project;
}

bool SaveProject(ProjectHost& host, const QString& path) {
  ProjectState& state = host.session().state();
  state.busy = true;
  host.feedback().setSavingLook(true);
  host.feedback().setStatusText(QStringLiteral("Загрузка компонентов"));
  host.feedback().refreshProjectPaneLists();
  const QByteArray bytes = serializeDocument(buildProjectDocument(host));
  const QString file = normalisedProjectFileName(path);
  platform::FileWriteFailure failure;
  const bool ok = platform::writeFileAtomically(file, bytes, &failure);
  // The box keeps its short text; the journal says which file and why.
  if (!ok)
    host.journal(
        1, kJournalErrorCode,
        QStringLiteral("Невозможно сохранить файл проекта! %1: %2").arg(file, failure.reason));
  state.busy = false;
  host.feedback().setSavingLook(false);
  host.feedback().setStatusText(QStringLiteral("Строка состояния"));
  return ok;
}

}  // namespace project
