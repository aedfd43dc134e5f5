#include "project/projectloader.h"
#include "platform/usermessages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "automation/dispatchcall.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "project/common.h"
#include "project/componentattributes.h"
#include "project/ignorelist.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/startpasses.h"
#include "project/valueencoding.h"
#include "project/xmlattributes.h"
#include "project/xmlfile.h"

namespace project {

using namespace automation;

namespace {

constexpr DISPID kSecondIdent = 212;

// Line breaks and tabs inside values (component scripts) are kept as written, not turned into
// blanks as plain attribute normalisation would.
constexpr unsigned kParseFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

bool readBoolAttribute(const pugi::xml_node& n, const char* name, bool fallback) {
  return encoding::readBool(attributeText(n, name), fallback);
}

// The extensions OpenProject accepts, at the end of the name only: "dir.sdx/../../dev/zero" is not
// a project file.
bool hasProjectExtension(const QString& path) {
  return path.endsWith(QStringLiteral(".sdx")) || path.endsWith(QStringLiteral(".tmp")) ||
         path.endsWith(QStringLiteral(".scfg"));
}

class Loader {
 public:
  Loader(ProjectHost& host, const QString& path) : m_host(host), m_path(path) {}
  // Returns whether the file was read; otherwise `reason` says why.
  bool run(QString& reason);

 private:
  bool createPage(const pugi::xml_node& page, int& pageIndex);
  void createComponents(const pugi::xml_node& page, int pageIndex);
  void createComponent(const pugi::xml_node& element, PageView* view);
  void resolveLink(const pugi::xml_node& element);
  void readCompileParams(const pugi::xml_node& project);
  void startInitializationComponents();
  void finishLook();
  void reportSkipped(const pugi::xml_node& element, const QString& why);

  ProjectHost& m_host;
  QString m_path;
  ProjectState& m_state = projectState();
  CCommon& m_common = CCommon::instance();
  int m_progress = 0;
  int m_refusedLinks = 0;
};

void Loader::reportSkipped(const pugi::xml_node& element, const QString& why) {
  m_host.journal(2, kJournalErrorCode,
                 QStringLiteral("Компонент ") + attributeText(element, "ProgID") +
                     QStringLiteral(" «") + attributeText(element, "Caption") +
                     QStringLiteral("» не загружен: ") + why);
}

void Loader::finishLook() {
  m_common.clearSelection();
  m_host.feedback().setStatusText(QStringLiteral("Строка состояния"));
  m_host.feedback().endLoadingLook();
  m_host.feedback().updateTitle();
}

bool Loader::run(QString& reason) {
  m_host.feedback().beginLoadingLook();
  m_state.busy = m_state.loading = true;
  m_host.feedback().setStatusText(QStringLiteral("Загрузка компонентов"));

  // The whole file is read first: a file that is not well-formed loads nothing at all.
  pugi::xml_document doc;
  QByteArray bytes;
  bool parsed = false;
  if (readProjectFile(m_path, projectFileLimit(), bytes, reason)) {
    const pugi::xml_parse_result result = doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), kParseFlags, pugi::encoding_utf8);
    parsed = result;
    if (!parsed) reason = QString::fromUtf8(result.description());
  }
  bytes = QByteArray();  // the document holds its own copy
  const pugi::xml_node project = doc.document_element();
  if (parsed && !project) reason = QStringLiteral("нет корневого элемента");
  if (!parsed || !project) {
    m_host.journal(2, kJournalErrorCode,
                   QStringLiteral("Файл проекта ") + m_path + QStringLiteral(": ") + reason);
    m_host.journal(1, kJournalErrorCode,
                   QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));
    m_state.busy = m_state.loading = false;
    finishLook();
    return false;
  }
  m_state.loadedFilePath = m_path;
  const int componentCount =
      std::max(0, encoding::readInt(attributeText(project, "ComponentCount")));
  const int linkCount = std::max(0, encoding::readInt(attributeText(project, "ConnLinkCount")));
  m_common.reserve(static_cast<int>(std::min<std::int64_t>(std::int64_t{componentCount} + linkCount,
                                                           std::numeric_limits<int>::max())));
  m_host.feedback().setProgressRange(componentCount);
  readCompileParams(project);
  m_state.checkConfiguration =
      readBoolAttribute(project, "CheckConfiguration", m_state.checkConfiguration);
  m_state.projectXmlVersion = attributeText(project, "ProjectXMLVersion");
  bool firstLink = true;
  for (pugi::xml_node child : project.children()) {
    const char* name = child.name();
    if (std::strcmp(name, "Page") == 0) {
      int pageIndex = -1;
      if (!createPage(child, pageIndex)) {
        platform::messageBox(
            QStringLiteral("Ошибка открытия файла проекта. Ошибка создания страницы ") +
            attributeText(child, "name"));
        continue;
      }
      createComponents(child, pageIndex);
    } else if (std::strcmp(name, "ConnectionLink") == 0) {
      if (firstLink) {
        firstLink = false;
        m_host.feedback().setProgressRange(linkCount);
        m_progress = 0;
        m_host.feedback().setStatusText(QStringLiteral("Загрузка соединений"));
      }
      resolveLink(child);
      m_host.feedback().setProgressPosition(++m_progress);
    }
  }
  if (m_refusedLinks > 0)
    m_host.journal(2, kJournalErrorCode,
                   QStringLiteral("Связи, повторяющие уже созданные, не загружены: ") +
                       QString::number(m_refusedLinks));
  RunStartPasses();
  finishLook();
  startInitializationComponents();
  m_host.reregisterAllServerClients();
  m_host.startStackingOrder();
  for (int i = 0; i < m_common.recordCount(); ++i) {
    if (m_common.record(i).isDebug) {
      m_host.feedback().showDebugPane();
      break;
    }
  }
  m_state.loading = m_state.busy = false;
  m_host.showPageFrames();
  m_host.restartPageCheckTimer();
  return true;
}

void Loader::readCompileParams(const pugi::xml_node& project) {
  CompileParams& cp = m_state.compileParams;
  if (cp.asDialog || cp.lockedByAsDialog) return;
  for (pugi::xml_node child : project.children("CompileParams")) {
    cp.asDialog = readBoolAttribute(child, "AsDialog", cp.asDialog);
    cp.asFullWindowMax = readBoolAttribute(child, "AsFullWindowMax", cp.asFullWindowMax);
    if (hasAttribute(child, "CX")) cp.cx = encoding::readGeometry(attributeText(child, "CX"));
    if (hasAttribute(child, "CY")) cp.cy = encoding::readGeometry(attributeText(child, "CY"));
    cp.saveConfigOnClose = readBoolAttribute(child, "SaveConfigOnClose", cp.saveConfigOnClose);
    if (const auto guid = encoding::readGuid(attributeText(child, "ProjectGUID")))
      cp.projectGuid = *guid;
    m_host.feedback().setRibbonSizeBoxes(cp.cx, cp.cy);
  }
  if (cp.asDialog) cp.lockedByAsDialog = true;
}

bool Loader::createPage(const pugi::xml_node& page, int& pageIndex) {
  if (!m_host.executeNewPage()) return false;
  auto& pages = pageTable();
  if (pages.empty() || !pages.back().frame) return false;
  pageIndex = static_cast<int>(pages.size()) - 1;
  PageRecord& rec = pages.back();
  PageFrame* frame = rec.frame;
  frame->hideFrame();
  rec.name = attributeText(page, "name");
  PageView* design = frame->designView();

  const QString startVisibility = attributeText(page, "StartVisibility");
  if (!startVisibility.isEmpty()) {
    rec.startVisibility = encoding::readBool(startVisibility, false);
    if (design) design->setStartVisibility(rec.startVisibility);
  }
  const QString grid = attributeText(page, "CoordinateGrid");
  if (!grid.isEmpty()) {
    rec.coordinateGrid = encoding::readBool(grid, true);
    if (design) design->setGridVisible(rec.coordinateGrid);
  }
  if (hasAttribute(page, "BackColor")) {
    rec.backColor = static_cast<std::uint32_t>(encoding::readInt(attributeText(page, "BackColor")));
    if (design) design->setBackgroundColour(rec.backColor);
  }
  if (hasAttribute(page, "ForeColor")) {
    rec.foreColor = static_cast<std::uint32_t>(encoding::readInt(attributeText(page, "ForeColor")));
    if (design) design->setGridColour(rec.foreColor);
  }
  // The file's rectangle only places the frame: the page record keeps 0 in all four, which is
  // what files written by the editor carry.
  const int top = encoding::readGeometry(attributeText(page, "Top"));
  const int bottom = encoding::readGeometry(attributeText(page, "Bottom"));
  const int left = encoding::readGeometry(attributeText(page, "Left"));
  const int right = encoding::readGeometry(attributeText(page, "Right"));
  frame->placeFrame(left, top, right - left, bottom - top);
  m_host.feedback().postPropertiesApply();
  return true;
}

void Loader::createComponents(const pugi::xml_node& page, int pageIndex) {
  // Operator twins first, so that each design twin finds its twin when it is created.
  PageFrame* frame = pageTable()[static_cast<size_t>(pageIndex)].frame;
  for (pugi::xml_node c : page.children("Component")) {
    const QString pass = attributeText(c, "IsOperatorView");
    if (pass != u"True") {
      // Created in neither pass; said once, here.
      if (pass != u"False")
        reportSkipped(c, QStringLiteral("IsOperatorView не равен \"True\" или \"False\""));
      continue;
    }
    createComponent(c, frame->operatorView());
    m_host.feedback().setProgressPosition(++m_progress);
  }
  for (pugi::xml_node c : page.children("Component")) {
    if (attributeText(c, "IsOperatorView") != u"False") continue;
    if (m_state.standaloneMode) {
      const auto guid = encoding::readGuid(attributeText(c, "GUID"));
      if (guid && m_common.findRecordByGuid(*guid) >= 0) continue;
    }
    createComponent(c, frame->designView());
    m_host.feedback().setProgressPosition(++m_progress);
  }
}

void Loader::createComponent(const pugi::xml_node& element, PageView* view) {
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
  if (progId == QLatin1String(kLinkProgId) || !view || !platform::isWindow(view->window())) return;
  if (isIgnored(progId)) {
    m_host.journal(
        1, kJournalErrorCode,
        QStringLiteral("Компонент ") + progId +
            QStringLiteral(" не загружен, как компонент занесенный в список игнорируемых"));
    return;
  }
  if (progId == QLatin1String(kGroupBoxProgId) && !m_state.standaloneMode) {
    const int index = view->createGroupBox(*guid);
    // As the group-box command creates it; the file's GroupColor, when given, overrides.
    if (m_common.isValidIndex(index)) m_common.record(index).groupColor = kDefaultGroupColour;
    ApplyStandardAttributes(element, index, view, m_state.projectXmlVersion);
    ApplyComponentProperties(element, index);
    return;
  }
  const int index =
      view->createComponentSite(clsid.value_or(platform::Guid{}), progId, *guid, isOperator);
  const int last = m_common.recordCount() - 1;
  if (last < 0 || index != last || m_common.record(last).guid() != *guid) return;
  ComponentRecord& r = m_common.record(last);
  if (!r.hasLiveControl()) {
    m_host.journal(1, kJournalErrorCode,
                   QStringLiteral("Компонент ") + progId +
                       QStringLiteral(" не загружен из проекта ") + m_state.loadedFilePath);
    r.keptElement = std::make_shared<const XmlElement>(copiedElement(element));
    return;
  }
  r.isOperatorView = isOperator ? 1 : 0;
  int twin = -1;
  if (!isOperator) {
    twin = m_common.findTwin(last);
    if (twin >= 0) {
      ComponentRecord& t = m_common.record(twin);
      r.twinControl = t.control.get();
      putProperty(r.dispatch(), kSecondIdent,
                  Variant::i4(static_cast<std::int32_t>(t.controlWindow())));
      putProperty(t.dispatch(), kSecondIdent,
                  Variant::i4(static_cast<std::int32_t>(r.controlWindow())));
    }
  }
  ApplyStandardAttributes(element, last, view, m_state.projectXmlVersion);
  ApplyComponentProperties(element, last);
  ComponentRecord& rec = m_common.record(last);
  const platform::HWND window = rec.controlWindow();
  if (isOperator)
    platform::postMessage(window, platform::kMsgFillColour, view->backgroundColour(), 0);
  m_host.reregisterServerClient(window);
  platform::sendMessage(window, platform::kMsgContacts, 0, 1);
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

void Loader::resolveLink(const pugi::xml_node& element) {
  const int firstContact = encoding::readInt(attributeText(element, "firstContNum"));
  const int secondContact = encoding::readInt(attributeText(element, "secondContNum"));
  const auto firstGuid = encoding::readGuid(attributeText(element, "firstCont_hostGUID"));
  const auto secondGuid = encoding::readGuid(attributeText(element, "secondCont_hostGUID"));
  if (!firstGuid || !secondGuid) return;

  // Later matches win, as a scan over the whole table would have it.
  auto ends = [this](const platform::Guid& guid, int& operatorEnd, int& designEnd) {
    for (int index : m_common.recordsWithGuid(guid)) {
      const ComponentRecord& r = m_common.record(index);
      if (!r.hasLiveControl()) continue;
      (r.isOperatorView ? operatorEnd : designEnd) = index;
    }
  };
  int firstOperator = -1, firstDesign = -1, secondOperator = -1, secondDesign = -1;
  ends(*firstGuid, firstOperator, firstDesign);
  ends(*secondGuid, secondOperator, secondDesign);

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
  if (from < 0) return;

  const int before = m_common.recordCount();
  m_host.beginFileLink(from, firstContact);
  m_host.finishFileLink(from, to, secondContact);
  const int last = m_common.recordCount() - 1;
  if (m_common.recordCount() <= before || !m_common.record(last).isLink) {
    ++m_refusedLinks;
    return;
  }
  ComponentRecord& link = m_common.record(last);
  const QString colour = attributeText(element, "linkColor");
  if (!colour.isEmpty()) link.linkColor = static_cast<std::uint32_t>(encoding::readInt(colour));
  const QString vertical = attributeText(element, "isVertical");
  if (!vertical.isEmpty()) link.isVertical = encoding::readBool(vertical, false) ? 1 : 0;
}

void Loader::startInitializationComponents() {
  for (int i = 0; i < m_common.recordCount(); ++i) {
    const ComponentRecord& r = m_common.record(i);
    if (!r.hasLiveControl() || r.progId != u"QOV.Initialization.1") continue;
    const platform::HWND w = r.controlWindow();
    platform::sendMessage(w, platform::kMsgInitialization, 0, 0);
    platform::sendMessage(w, platform::kMsgRunState, 1, 1);
    platform::sendMessage(w, platform::kMsgRunState, 0, 0);
  }
}

}  // namespace

OpenOutcome OpenProjectFile(ProjectHost& host, const QString& path, bool standaloneStart) {
  if (pageTable().size() == 1 && CCommon::instance().recordCount() == 0) host.discardProject();
  OpenOutcome outcome;
  if (!hasProjectExtension(path)) {
    outcome.reason = QStringLiteral("имя файла не оканчивается на .sdx, .tmp или .scfg");
    return outcome;
  }
  outcome.accepted = true;
  outcome.loaded = LoadProject(host, path, &outcome.reason);
  if (!standaloneStart) host.feedback().refillProjectPane();
  return outcome;
}

bool OpenProject(ProjectHost& host, const QString& path, bool standaloneStart) {
  return OpenProjectFile(host, path, standaloneStart).accepted;
}

bool LoadProject(ProjectHost& host, const QString& path, QString* reason) {
  QString why;
  const bool loaded = Loader(host, path).run(why);
  if (reason) *reason = why;
  return loaded;
}

}  // namespace project
