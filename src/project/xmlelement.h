#pragma once
// An XML element built in memory and written in the physical form of project files: UTF-8 without
// a byte-order mark, the declaration with double quotes, one element per line indented by tabs,
// CR LF line ends, attributes in the order they were added, self-closing empty elements, and only
// ampersand, less-than and double quote escaped (tabs and line breaks stay as they are).

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>
#include <utility>
#include <vector>

namespace project {

struct XmlElement {
  QString name;
  std::vector<std::pair<QString, QString>> attributes;
  std::vector<XmlElement> children;

  explicit XmlElement(QString elementName = {}) : name(std::move(elementName)) {}
  XmlElement& setAttribute(const QString& key, const QString& value);
  XmlElement& appendChild(const QString& childName);
  // The value of an attribute added before; null when there is none.
  QString attribute(const QString& key) const;
};

// The document: declaration, then the root element, ending with CR LF.
QByteArray serializeDocument(const XmlElement& root);
// The same for an element of a parsed document (its text nodes are dropped, as project elements
// carry none).
QByteArray serializeDocument(const pugi::xml_node& root);

}  // namespace project
