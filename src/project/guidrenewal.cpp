#include "project/guidrenewal.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

#include "platform/atomicfile.h"
#include "platform/messagebox.h"
#include "project/projecthost.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "project/valueencoding.h"
#include "project/xmlattributes.h"
#include "project/xmldocument.h"

namespace project {

// The index offered to try_emplace is the place the next pair will take, and it is stored only for
// an unknown GUID. The third new GUID gets index 2 and its pair lands there; asking for it again
// finds 2 and adds nothing. The returned reference points into the vector, so use it before the
// next new GUID is added.
const platform::Guid& GuidMap::renewed(const platform::Guid& old) {
  const auto [it, added] = m_byOld.try_emplace(old, m_pairs.size());
  if (added) m_pairs.emplace_back(old, platform::Guid::create());
  return m_pairs[it->second].second;
}

namespace {

enum class Layout { Project, Clipboard };

// An attribute that is present, not empty and readable gets the GUID the map pairs with it.
void renewAttribute(pugi::xml_node element, const char* name, GuidMap& map) {
  pugi::xml_attribute a = element.attribute(name);
  if (a.empty() || *a.value() == '\0') return;
  const auto old = encoding::readGuid(QString::fromUtf8(a.value()));
  if (!old) return;
  a.set_value(encoding::writeGuid(map.renewed(*old)).toUtf8().constData());
}

bool renew(ProjectHost& host, const QString& source, const QString& target, Layout layout,
           pugi::xml_document& doc) {
  ProjectState& state = host.session().state();
  UiFeedback& ui = host.feedback();
  state.busy = state.loading = true;
  auto finish = [&](bool ok) {
    state.busy = state.loading = false;
    ui.setStatusText(QStringLiteral("Строка состояния"));
    ui.endLoadingLook();
    return ok;
  };
  ui.beginLoadingLook();
  QString reason;
  if (!loadXmlDocument(source, doc, reason)) {
    host.journal(2, kJournalErrorCode,
                 QStringLiteral("Файл проекта ") + source + QStringLiteral(": ") + reason);
    platform::messageBox(QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));
    return finish(false);
  }
  const pugi::xml_node root = doc.document_element();
  const int components = std::max(0, encoding::readInt(attributeText(root, "ComponentCount")));
  const int links = std::max(0, encoding::readInt(attributeText(root, "ConnLinkCount")));
  ui.setProgressRange(components);
  GuidMap map;
  bool firstLink = true;
  int progress = 0;
  for (pugi::xml_node child : root.children()) {
    const char* name = child.name();
    if (std::strcmp(name, "ConnectionLink") == 0) {
      if (firstLink) {
        firstLink = false;
        ui.setProgressRange(links);
        progress = 0;
        ui.setStatusText(QStringLiteral("Загрузка соединений"));
      }
      renewAttribute(child, "ownGUID", map);
      renewAttribute(child, "firstCont_hostGUID", map);
      renewAttribute(child, "secondCont_hostGUID", map);
    } else if (layout == Layout::Project && std::strcmp(name, "Page") == 0) {
      for (pugi::xml_node c : child.children("Component")) renewAttribute(c, "GUID", map);
    } else if (layout == Layout::Clipboard && std::strcmp(name, "Component") == 0) {
      renewAttribute(child, "GUID", map);
    } else {
      continue;
    }
    ui.setProgressPosition(++progress);
  }
  platform::FileWriteFailure failure;
  if (!platform::writeFileAtomically(target, serializeDocument(root), &failure)) {
    host.journal(
        1, kJournalErrorCode,
        QStringLiteral("Невозможно сохранить файл проекта! %1: %2").arg(target, failure.reason));
    return finish(false);
  }
  return finish(true);
}

}  // namespace

bool RenewProjectGuids(ProjectHost& host, const QString& source, const QString& target) {
  pugi::xml_document doc;
  return renew(host, source, target, Layout::Project, doc);
}

bool RenewClipboardGuids(ProjectHost& host, const QString& source, const QString& target,
                         pugi::xml_document* renewed) {
  // Stands in when the caller does not want the result. A caller's own document already holds the
  // new GUIDs when writing the target fails, so the return value has to be checked before using
  // it.
  pugi::xml_document own;
  return renew(host, source, target, Layout::Clipboard, renewed ? *renewed : own);
}

}  // namespace project
