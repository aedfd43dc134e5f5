#pragma once
// Reading attributes of project file elements as text.

#include <QString>
#include <pugixml.hpp>

namespace project {

inline bool hasAttribute(const pugi::xml_node& node, const char* name) {
  return !node.attribute(name).empty();
}

// The attribute's text; empty when missing.
inline QString attributeText(const pugi::xml_node& node, const char* name) {
  return QString::fromUtf8(node.attribute(name).value());
}

}  // namespace project
