#pragma once
// Reading attributes of project file elements as text.

#include <QString>
#include <pugixml.hpp>
#include <string_view>

#include "project/xmlelement.h"

namespace project {

inline bool hasAttribute(const pugi::xml_node& node, const char* name) {
  return !node.attribute(name).empty();
}

// The attribute's text; empty when missing.
inline QString attributeText(const pugi::xml_node& node, const char* name) {
  return QString::fromUtf8(node.attribute(name).value());
}

// The attribute's UTF-8 text as it stands in the document; empty when missing.
inline std::string_view attributeBytes(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).value();
}

// The value of the first attribute with this name; null when there is none.
const char* attributeValue(const pugi::xml_node& node, const QString& name);

// A copy of the element with its attributes in order and its child elements (text is dropped:
// project elements carry none).
XmlElement copiedElement(const pugi::xml_node& node);

}  // namespace project
