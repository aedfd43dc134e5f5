#include "project/projectwriter.h"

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
#include "project/valueencoding.h"

namespace project {

using namespace automation;
namespace enc = encoding;

namespace {

// The value of a descriptor as the file stores it; null for types that are not written.
QString descriptorText(const PropertyDescriptor& d) {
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

QString currentClsidText(const QString& progId) {
  platform::Guid clsid;
  if (failed(classes::clsidFromProgId(progId, &clsid))) clsid = platform::Guid{};
  return enc::writeGuid(clsid);
}

// Whether the record lies on the page with this frame window.
bool onPage(const ComponentRecord& r, platform::HWND frameWindow) {
  return r.hostView && frameWindow != 0 && r.hostView->frameWindow() == frameWindow;
}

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

QString normalisedProjectFileName(const QString& path) {
  QString name = path;
  if (!name.contains(QStringLiteral(".sdx")))
    name.replace(QStringLiteral(".sdi"), QStringLiteral(".sdx"));
  if (!name.contains(QStringLiteral(".scfg")) && !name.contains(QStringLiteral(".sdx")))
    name += QStringLiteral(".sdx");
  return name;
}

bool WriteComponentElement(XmlElement& e, int recordIndex, const QString& guidText) {
  CCommon& common = CCommon::instance();
  const ComponentRecord& r = common.record(recordIndex);
  const bool groupBox = r.isGroupBox();
  IDispatch* disp = r.control ? r.dispatch() : nullptr;
  auto refused = [&] {
    platform::messageBox(QStringLiteral("Компонент устарел: ") + r.progId +
                         QStringLiteral(". Причина: не поддерживает одно из стандартных свойств"));
    return false;
  };

  e.setAttribute(QStringLiteral("GUID"), guidText);
  e.setAttribute(QStringLiteral("ProgID"), r.progId);
  e.setAttribute(QStringLiteral("CLSID"), currentClsidText(r.progId));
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
  e.setAttribute(QStringLiteral("Top"), enc::writeInt(r.isOperatorView ? r.rect.top : -r.rect.top));
  e.setAttribute(QStringLiteral("SortIndex"), enc::writeInt(r.sortIndex));

  if (groupBox) {
    e.setAttribute(QStringLiteral("GroupName"),
                   r.caption.isNull() ? QStringLiteral("") : r.caption);
    e.setAttribute(QStringLiteral("GroupColor"), enc::writeColour(r.groupColor));
    return true;
  }
  for (const PropertyDescriptor& d : collectPropertyList(recordIndex)) {
    const QString text = descriptorText(d);
    if (!text.isNull()) e.setAttribute(d.name, text);
  }
  return true;
}

XmlElement buildProjectDocument(ProjectHost& host) {
  const ProjectState& state = projectState();
  CCommon& common = CCommon::instance();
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
  cp.setAttribute(QStringLiteral("ProjectGUID"),
                  enc::writeGuid(state.standaloneMode ? state.compileParams.projectGuid
                                                      : platform::Guid::create()));

  std::vector<char> written(static_cast<size_t>(common.recordCount()), 0);
  std::vector<int> links;
  bool linksNoted = false;
  for (const PageRecord& page : pageTable()) {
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
    for (int i = 0; i < common.recordCount(); ++i) {
      const ComponentRecord& r = common.record(i);
      if (r.isLink) {
        if (!linksNoted) links.push_back(i);
        continue;
      }
      if (!r.control && !r.isGroupBox()) continue;
      if (!onPage(r, page.frameWindow) || written[static_cast<size_t>(i)]) continue;
      const QString guidText = enc::writeGuid(r.guid());
      WriteComponentElement(p.appendChild(QStringLiteral("Component")), i, guidText);
      written[static_cast<size_t>(i)] = 1;
      const int twin = common.findTwin(i);
      if (twin >= 0 && !written[static_cast<size_t>(twin)]) {
        WriteComponentElement(p.appendChild(QStringLiteral("Component")), twin, guidText);
        written[static_cast<size_t>(twin)] = 1;
      }
    }
    linksNoted = true;
  }
  if (!linksNoted)
    for (int i = 0; i < common.recordCount(); ++i)
      if (common.record(i).isLink) links.push_back(i);

  for (int i : links)
    writeLink(project.appendChild(QStringLiteral("ConnectionLink")), common.record(i));

  const int linkCount = static_cast<int>(links.size());
  project.setAttribute(QStringLiteral("ProjectXMLVersion"), QStringLiteral("1.1"));
  project.setAttribute(
      QStringLiteral("ComponentCount"),
      enc::writeUint(static_cast<std::uint32_t>(common.recordCount() - linkCount)));
  project.setAttribute(QStringLiteral("ConnLinkCount"),
                       enc::writeUint(static_cast<std::uint32_t>(linkCount)));
  project.setAttribute(QStringLiteral("CheckConfiguration"),
                       enc::writeBool(state.checkConfiguration));
  return project;
}

bool SaveProject(ProjectHost& host, const QString& path) {
  ProjectState& state = projectState();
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
