#include "project/xmlelement.h"

#include "project/xmlattributes.h"

#include <cstring>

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

// One writer for both kinds of element: those built in memory and those of a parsed document
// (renewal writes a parsed file back without copying it first). Text goes out as UTF-8.
void appendEscaped(QByteArray& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
  }
}

// Plain stretches are copied whole: parsed values seldom hold a character to escape.
void appendEscaped(QByteArray& out, const char* value) {
  for (const char* c = value; *c;) {
    const size_t plain = std::strcspn(c, "&<\"");
    out.append(c, static_cast<qsizetype>(plain));
    c += plain;
    if (*c) appendEscaped(out, *c++);
  }
}

// ASCII goes straight out; runs of other characters are converted together (a surrogate pair
// stays whole), so a save makes no string per attribute.
void appendUtf8(QByteArray& out, QStringView value, bool escape) {
  qsizetype run = -1;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char16_t c = value[i].unicode();
    if (c >= 0x80) {
      if (run < 0) run = i;
      continue;
    }
    if (run >= 0) out += value.sliced(run, i - run).toUtf8(), run = -1;
    if (escape)
      appendEscaped(out, static_cast<char>(c));
    else
      out += static_cast<char>(c);
  }
  if (run >= 0) out += value.sliced(run).toUtf8();
}

void appendEscaped(QByteArray& out, const QString& value) {
  appendUtf8(out, value, true);
}

void appendName(QByteArray& out, const QString& name) {
  appendUtf8(out, name, false);
}
void appendName(QByteArray& out, const char* name) {
  out += name;
}

template <class F>
void forEachAttribute(const XmlElement& e, F f) {
  for (const auto& [k, v] : e.attributes) f(k, v);
}
template <class F>
void forEachAttribute(const pugi::xml_node& e, F f) {
  for (const pugi::xml_attribute& a : e.attributes()) f(a.name(), a.value());
}

template <class F>
void forEachChild(const XmlElement& e, F f) {
  for (const XmlElement& child : e.children) f(child);
}
template <class F>
void forEachChild(const pugi::xml_node& e, F f) {
  for (const pugi::xml_node& child : e.children())
    if (child.type() == pugi::node_element) f(child);
}

const QString& nameOf(const XmlElement& e) {
  return e.name;
}
const char* nameOf(const pugi::xml_node& e) {
  return e.name();
}

template <class Element>
void write(QByteArray& out, const Element& e, int depth) {
  out.append(depth, '\t');
  out += '<';
  appendName(out, nameOf(e));
  forEachAttribute(e, [&out](const auto& k, const auto& v) {
    out += ' ';
    appendName(out, k);
    out += "=\"";
    appendEscaped(out, v);
    out += '"';
  });
  bool hasChildren = false;
  forEachChild(e, [&](const Element& child) {
    if (!hasChildren) out += ">\r\n";
    hasChildren = true;
    write(out, child, depth + 1);
  });
  if (!hasChildren) {
    out += "/>\r\n";
    return;
  }
  out.append(depth, '\t');
  out += "</";
  appendName(out, nameOf(e));
  out += ">\r\n";
}

template <class Element>
QByteArray serialized(const Element& root) {
  QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  write(out, root, 0);
  return out;
}

}  // namespace

QByteArray serializeDocument(const XmlElement& root) {
  return serialized(root);
}

QByteArray serializeDocument(const pugi::xml_node& root) {
  return serialized(root);
}

}  // namespace project
