#pragma once
// Creating what one element of a project file describes: a component twin or group box in a page
// view, or a link between the components its GUIDs name. The loader and paste create the same way.

#include <QString>
#include <pugixml.hpp>

#include "platform/guid.h"

namespace project {

class ProjectHost;
class PageView;
class CCommon;
struct ProjectState;

class ElementLoader {
 public:
  explicit ElementLoader(ProjectHost& host);

  // A Component element in the view: the site, the twin pairing, the standard attributes (read as
  // `projectXmlVersion` says), the component's own properties and its contacts. Failures go to the
  // journal; an element whose control cannot be created is kept in its record.
  void createComponent(const pugi::xml_node& element, PageView* view,
                       const QString& projectXmlVersion);
  // A ConnectionLink element between the design twins (in standalone mode also operator twins)
  // its host GUIDs name; nothing when an end is missing. A link with an end kept for a missing
  // module is kept as read (see CCommon::keepLink) instead. A link repeating an existing one is
  // refused and counted.
  void resolveLink(const pugi::xml_node& element);
  int refusedLinks() const { return m_refusedLinks; }

  // "Компонент … не загружен: why" in the journal.
  void reportSkipped(const pugi::xml_node& element, const QString& why);

 private:
  void keepLinkOfKeptComponent(const pugi::xml_node& element, const platform::Guid& firstGuid,
                               int firstContact, const platform::Guid& secondGuid,
                               int secondContact);

  ProjectHost& m_host;
  ProjectState& m_state;
  CCommon& m_common;
  int m_refusedLinks = 0;
};

}  // namespace project
