/*
 * Turns a project file into pages, components and links, appended to what the session already
 * holds. OpenProjectFile checks the name and hands on to LoadProject, which runs one short-lived
 * Loader. Its run() parses the document, walks the root's children in file order, creating pages
 * and resolving links as they come, and then makes the passes that need the complete record table.
 * The busy and loading flags in the session's state are set for the whole run, and both of its
 * exits clear them.
 */
#include "project/projectloader.h"
#include "platform/usermessages.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "automation/dispatchcall.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/projectfolder.h"
#include "project/common.h"
#include "project/componentattributes.h"
#include "project/elementloader.h"
#include "project/ignorelist.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "project/startpasses.h"
#include "project/valueencoding.h"
#include "project/xmlattributes.h"
#include "project/xmldocument.h"

namespace project {

using namespace automation;

namespace {

const QString kNotAProjectName = QStringLiteral("имя файла не содержит .sdx, .tmp или .scfg");

bool readBoolAttribute(const pugi::xml_node& n, const char* name, bool fallback) {
  return encoding::readBool(attributeText(n, name), fallback);
}

// One instance serves one load: m_progress starts at 0 and m_elements is asked for its refused
// links once, at the end of run().
class Loader {
 public:
  Loader(ProjectHost& host, const QString& path) : m_host(host), m_path(path) {}
  // Returns whether the file was read; otherwise `reason` says why.
  bool run(QString& reason);

 private:
  bool createPage(const pugi::xml_node& page, int& pageIndex);
  void createComponents(const pugi::xml_node& page, int pageIndex);
  void createDesignTwin(const pugi::xml_node& c, PageFrame* frame);
  void readCompileParams(const pugi::xml_node& project);
  void startInitializationComponents();
  void finishLook();

  // Must stay ahead of m_state, m_common and m_elements: members are initialised in declaration
  // order, and those three are built from it.
  ProjectHost& m_host;
  QString m_path;
  ProjectState& m_state = m_host.session().state();
  CCommon& m_common = m_host.session().common();
  ElementLoader m_elements{m_host};
  int m_progress = 0;
};

// Shared by both exits of run(), so the loading look begun there also ends when the file could not
// be read.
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
  const bool parsed = loadXmlDocument(m_path, doc, reason);
  // Asked for before the result is checked, which pugixml allows: an empty document gives a null
  // node, and the failure path does not use it.
  const pugi::xml_node project = doc.document_element();
  if (!parsed) {
    m_host.journal(2, kJournalErrorCode,
                   QStringLiteral("Файл проекта ") + m_path + QStringLiteral(": ") + reason);
    m_host.journal(1, kJournalErrorCode,
                   QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));
    m_state.busy = m_state.loading = false;
    finishLook();
    return false;
  }
  m_state.loadedFilePath = m_path;
  // Told before the first record is appended; a session may have no edit history.
  if (SessionAttachment* history = m_host.session().editHistory()) history->recordsReplaced();
  platform::setProjectFolder(QFileInfo(m_path).absolutePath());
  const int componentCount =
      std::max(0, encoding::readInt(attributeText(project, "ComponentCount")));
  const int linkCount = std::max(0, encoding::readInt(attributeText(project, "ConnLinkCount")));
  // Negative counts have become 0, and the sum is made in 64 bits and capped: 2147483647
  // components and 1 link ask for 2147483647, where an int would overflow. The counts serve only
  // this and the progress range; the loop below goes by the elements it finds.
  m_common.reserve(static_cast<int>(std::min<std::int64_t>(std::int64_t{componentCount} + linkCount,
                                                           std::numeric_limits<int>::max())));
  m_host.feedback().setProgressRange(componentCount);
  readCompileParams(project);
  m_state.checkConfiguration =
      readBoolAttribute(project, "CheckConfiguration", m_state.checkConfiguration);
  m_state.projectXmlVersion = attributeText(project, "ProjectXMLVersion");
  bool firstLink = true;
  // A second handle to the same node, because remove_child cannot be called on the const
  // `project`.
  pugi::xml_node root = project;
  for (pugi::xml_node child = root.first_child(), next; child; child = next) {
    // Taken before the body runs: the link branch removes the child, and its sibling could not be
    // asked for afterwards.
    next = child.next_sibling();
    const char* name = child.name();
    if (std::strcmp(name, "Page") == 0) {
      int pageIndex = -1;
      // A page that fails takes its components with it, but the loop goes on with the next
      // element.
      if (!createPage(child, pageIndex)) {
        platform::messageBox(
            QStringLiteral("Ошибка открытия файла проекта. Ошибка создания страницы ") +
            attributeText(child, "name"));
        continue;
      }
      createComponents(child, pageIndex);
    } else if (std::strcmp(name, "ConnectionLink") == 0) {
      // The bar starts again at the first link, counting links from 0 instead of components.
      if (firstLink) {
        firstLink = false;
        m_host.feedback().setProgressRange(linkCount);
        m_progress = 0;
        m_host.feedback().setStatusText(QStringLiteral("Загрузка соединений"));
      }
      m_elements.resolveLink(child);
      root.remove_child(child);  // let go once read, like the pages' components
      m_host.feedback().setProgressPosition(++m_progress);
    }
  }
  if (m_elements.refusedLinks() > 0)
    m_host.journal(2, kJournalErrorCode,
                   QStringLiteral("Связи, повторяющие уже созданные, не загружены: ") +
                       QString::number(m_elements.refusedLinks()));
  RunStartPasses(m_host.session());
  finishLook();
  startInitializationComponents();
  m_host.reregisterAllServerClients();
  m_host.startStackingOrder();
  // One debug record is enough. The whole table is searched, so one from an earlier load counts
  // too.
  for (int i = 0; i < m_common.recordCount(); ++i) {
    if (m_common.record(i).isDebug) {
      m_host.feedback().showDebugPane();
      break;
    }
  }
  // Cleared only here, so the start passes, the initialization messages and the registration above
  // still run with both flags set.
  m_state.loading = m_state.busy = false;
  m_host.showPageFrames();
  m_host.restartPageCheckTimer();
  return true;
}

// The lock lives in the session's state and outlasts this load, so a file merged into a dialog
// project cannot change its settings. It is tested before the loop and set after it: several
// CompileParams elements in one file are all applied, later ones over earlier ones.
void Loader::readCompileParams(const pugi::xml_node& project) {
  CompileParams& cp = m_state.compileParams;
  if (cp.asDialog || cp.lockedByAsDialog) return;
  for (pugi::xml_node child : project.children("CompileParams")) {
    cp.asDialog = readBoolAttribute(child, "AsDialog", cp.asDialog);
    cp.asFullWindowMax = readBoolAttribute(child, "AsFullWindowMax", cp.asFullWindowMax);
    // Read only when present, so a missing size keeps its value: from the defaults of 498 by 400,
    // a file with just CX "640" gives 640 by 400.
    if (hasAttribute(child, "CX")) cp.cx = encoding::readGeometry(attributeText(child, "CX"));
    if (hasAttribute(child, "CY")) cp.cy = encoding::readGeometry(attributeText(child, "CY"));
    cp.saveConfigOnClose = readBoolAttribute(child, "SaveConfigOnClose", cp.saveConfigOnClose);
    cp.mqttPublish = readBoolAttribute(child, "MqttPublish", cp.mqttPublish);
    if (hasAttribute(child, "MqttBroker")) cp.mqttBroker = attributeText(child, "MqttBroker");
    // A missing or unreadable GUID leaves the current one in place.
    if (const auto guid = encoding::readGuid(attributeText(child, "ProjectGUID")))
      cp.projectGuid = *guid;
    m_host.feedback().setRibbonSizeBoxes(cp.cx, cp.cy);
  }
  if (cp.asDialog) cp.lockedByAsDialog = true;
}

// Relies on the host appending the new page's record at the end of the table. `pageIndex` is set
// only once a frame is known to exist. `rec` refers into the vector, so no page may be appended
// while it is in use.
bool Loader::createPage(const pugi::xml_node& page, int& pageIndex) {
  if (!m_host.executeNewPage()) return false;
  auto& pages = m_host.session().pages();
  if (pages.empty() || !pages.back().frame) return false;
  pageIndex = static_cast<int>(pages.size()) - 1;
  PageRecord& rec = pages.back();
  PageFrame* frame = rec.frame;
  // Hidden while it is filled; run() has the frames shown at its end.
  frame->hideFrame();
  rec.name = attributeText(page, "name");
  // May be null: the record still takes the values, and only the view's calls are skipped.
  PageView* design = frame->designView();

  const QString startVisibility = attributeText(page, "StartVisibility");
  // An empty attribute counts as a missing one, here and for the grid: the record keeps its
  // default, 0 for the visibility and 1 for the grid.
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
    // Read as a signed number and kept by its bits: -1 becomes 0xFFFFFFFF.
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
  // The edges become a size: Left 10 and Right 810 give a width of 800.
  frame->placeFrame(left, top, right - left, bottom - top);
  m_host.feedback().postPropertiesApply();
  return true;
}

// Goes over the same elements twice, so the first pass must leave them in place. `pageIndex` has
// to be the one createPage gave.
void Loader::createComponents(const pugi::xml_node& page, int pageIndex) {
  // Operator twins first, so that each design twin finds its twin when it is created.
  PageFrame* frame = m_host.session().pages()[static_cast<size_t>(pageIndex)].frame;
  for (pugi::xml_node c : page.children("Component")) {
    const QString pass = attributeText(c, "IsOperatorView");
    if (pass != u"True") {
      // Created in neither pass; said once, here.
      if (pass != u"False")
        m_elements.reportSkipped(c,
                                 QStringLiteral("IsOperatorView не равен \"True\" или \"False\""));
      continue;
    }
    m_elements.createComponent(c, frame->operatorView(), m_state.projectXmlVersion);
    m_host.feedback().setProgressPosition(++m_progress);
  }
  // Each element is let go once this pass is past it: the design twins are then built in the
  // memory of the elements already read, not on top of the whole document.
  pugi::xml_node parent = page;
  for (pugi::xml_node c = parent.child("Component"), next; c; c = next) {
    next = c.next_sibling("Component");
    createDesignTwin(c, frame);
    parent.remove_child(c);
  }
}

// In standalone mode a component whose GUID is already in the table, as its operator twin's is
// after the first pass, gets no design twin and does not move the progress. One with an unreadable
// GUID cannot be matched and is created.
void Loader::createDesignTwin(const pugi::xml_node& c, PageFrame* frame) {
  if (attributeText(c, "IsOperatorView") != u"False") return;
  if (m_state.standaloneMode) {
    const auto guid = encoding::readGuid(attributeText(c, "GUID"));
    if (guid && m_common.findRecordByGuid(*guid) >= 0) return;
  }
  m_elements.createComponent(c, frame->designView(), m_state.projectXmlVersion);
  m_host.feedback().setProgressPosition(++m_progress);
}

// Each live control of this class gets its three messages in a row: initialization, run state 1,
// run state 0. The scan starts at record 0, so a merge sends them again to controls loaded
// earlier.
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

bool isProjectFileName(const QString& path) {
  // The file's own name: a folder named like a project does not make any file in it one.
  const QStringView name = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
  return name.contains(u".sdx") || name.contains(u".tmp") || name.contains(u".scfg");
}

// The name is tested first, so a refused path is not opened. The parsed document is dropped on
// return, and a later load reads the file again.
bool isReadableProjectFile(const QString& path, QString& reason) {
  if (!isProjectFileName(path)) {
    reason = kNotAProjectName;
    return false;
  }
  pugi::xml_document doc;
  if (!loadXmlDocument(path, doc, reason)) return false;
  if (std::strcmp(doc.document_element().name(), "Project") != 0) {
    reason = QStringLiteral("корневой элемент не Project");
    return false;
  }
  return true;
}

OpenOutcome OpenProjectFile(ProjectHost& host, const QString& path, bool standaloneStart) {
  if (host.session().pages().size() == 1 && host.session().common().recordCount() == 0)
    host.discardProject();
  OpenOutcome outcome;
  if (!isProjectFileName(path)) {
    outcome.reason = kNotAProjectName;
    return outcome;
  }
  // Set before the load: a well-named file that cannot be read ends as accepted but not loaded,
  // and OpenProject returns true for it.
  outcome.accepted = true;
  outcome.loaded = LoadProject(host, path, &outcome.reason);
  if (!standaloneStart) host.feedback().refillProjectPane();
  return outcome;
}

bool OpenProject(ProjectHost& host, const QString& path, bool standaloneStart) {
  return OpenProjectFile(host, path, standaloneStart).accepted;
}

// The reason is collected in a local, so the caller may pass null.
bool LoadProject(ProjectHost& host, const QString& path, QString* reason) {
  QString why;
  const bool loaded = Loader(host, path).run(why);
  if (reason) *reason = why;
  return loaded;
}

}  // namespace project
