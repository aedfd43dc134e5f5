#pragma once
// Applying a Component element of a project file to a freshly created record and its control.

#include <QString>
#include <pugixml.hpp>

namespace project {

class CCommon;
class PageView;

// The standard attributes: caption, visibility at run time, help string, geometry, sort index,
// host view and unique id.
void ApplyStandardAttributes(CCommon& common, const pugi::xml_node& element, int recordIndex,
                             PageView* view, const QString& projectXmlVersion);

// The component's own attributes, by its property list (a group box: GroupName, GroupColor).
// A property the component refuses is reported in a message box and the rest still applied.
// The identity handles (`uniqueIdent`, `SecondIdent`, …) are never applied: the host gives them.
void ApplyComponentProperties(CCommon& common, const pugi::xml_node& element, int recordIndex);

}  // namespace project
