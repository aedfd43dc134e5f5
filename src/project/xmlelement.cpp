#include "project/xmlelement.h"

#include "project/xmlattributes.h"

namespace project {

XmlElement& XmlElement::setAttribute(const QString& key, const QString& value) {
  for (auto& [k, v] : attributes)
    if (k == key) return v = value, *this;
  attributes.emplace_back(key, value);
  return *this;
}

XmlElement& XmlElement::appendChild(const QString& childName) {
  children.emplace_back(childName);
  return children.back();
}

QString XmlElement::attribute(const QString& key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return v;
  return {};
}

XmlElement copiedElement(const pugi::xml_node& node) {
  XmlElement copy(QString::fromUtf8(node.name()));
  for (const pugi::xml_attribute& a : node.attributes())
    copy.attributes.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
  for (const pugi::xml_node& child : node.children())
    if (child.type() == pugi::node_element) copy.children.push_back(copiedElement(child));
  return copy;
}

namespace {

void appendEscaped(QString& out, const QString& value) {
  for (QChar c : value) {
    switch (c.unicode()) {
      case '&':
        out += QStringLiteral("&amp;");
        break;
      case '<':
        out += QStringLiteral("&lt;");
        break;
      case '"':
        out += QStringLiteral("&quot;");
        break;
      default:
        out += c;
    }
  }
}

void write(QString& out, const XmlElement& e, int depth) {
  out += QString(depth, u'\t');
  out += u'<';
  out += e.name;
  for (const auto& [k, v] : e.attributes) {
    out += u' ';
    out += k;
    out += QStringLiteral("=\"");
    appendEscaped(out, v);
    out += u'"';
  }
  if (e.children.empty()) {
    out += QStringLiteral("/>\r\n");
    return;
  }
  out += QStringLiteral(">\r\n");
  for (const XmlElement& child : e.children) write(out, child, depth + 1);
  out += QString(depth, u'\t');
  out += QStringLiteral("</") + e.name + QStringLiteral(">\r\n");
}

}  // namespace

QByteArray serializeDocument(const XmlElement& root) {
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  write(out, root, 0);
  return out.toUtf8();
}

}  // namespace project
