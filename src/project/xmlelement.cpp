/*
 * Builds, copies, searches and serializes project elements. An XmlElement owns its whole subtree
 * by value, while a pugixml node is only a handle into its document. Both kinds go through one
 * recursive template, write(), which reaches them through small overloaded helpers, so a change to
 * the output format is made once. Everything is appended to a single byte array that serialized()
 * starts with the declaration.
 */
#include "project/xmlelement.h"

#include "project/xmlattributes.h"

#include <algorithm>
#include <cstring>

namespace project {

// Keeps names unique by a linear search: an existing attribute gets the new value at its old
// position, and a new one goes to the end, which is also its place in the written file.
XmlElement& XmlElement::setAttribute(const QString& key, const QString& value) {
  for (auto& [k, v] : attributes)
    if (k == key) return v = value, *this;
  attributes.emplace_back(key, value);
  return *this;
}

// The returned reference points into the children vector, so the next appendChild on the same
// parent may invalidate it. Finish filling one child before adding its sibling.
XmlElement& XmlElement::appendChild(const QString& childName) {
  children.emplace_back(childName);
  return children.back();
}

QString XmlElement::attribute(const QString& key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return v;
  return {};
}

// The result points into the document's own memory and is valid only while that attribute and its
// document are left unchanged. An attribute with an empty value gives "", not null, so callers can
// tell it from a missing one.
const char* attributeValue(const pugi::xml_node& node, const QString& name) {
  // Names are ASCII as a rule: those are compared in place, without a conversion to allocate.
  char ascii[128];
  QByteArray utf8;
  const char* key = ascii;
  qsizetype length = 0;
  // The bound leaves room for the terminator: a name of 127 ASCII characters still fits the
  // buffer, one of 128 is converted instead.
  for (; length < name.size() && length + 1 < qsizetype(sizeof ascii); ++length) {
    const char16_t c = name[length].unicode();
    if (c == 0) return nullptr;  // no attribute name holds one
    if (c >= 0x80) break;
    ascii[length] = static_cast<char>(c);
  }
  if (length == name.size()) {
    ascii[length] = 0;
  } else {
    utf8 = name.toUtf8();
    // The lookup takes a C string, so a name with a NUL inside would be cut there and could match
    // a shorter attribute.
    if (utf8.contains('\0')) return nullptr;
    key = utf8.constData();
  }
  const pugi::xml_attribute a = node.attribute(key);
  return a ? a.value() : nullptr;
}

// Recurses once per level, so the depth limit checked at loading also bounds the stack used here.
// Attributes are appended directly instead of through setAttribute, so repeated names in the
// source are all kept.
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

// Plain stretches are copied whole (glibc finds the next special character many bytes at a
// time): most values hold none. A NUL inside a value is copied as it is.
void appendEscaped(QByteArray& out, const char* c, const char* end) {
  while (c < end) {
    // The scan needs a NUL at `end`, which both callers below provide. For "a<b" it yields 1: "a"
    // is copied, "<" becomes "&lt;", and the next round copies "b". At a NUL inside the value it
    // yields 0, and the single-character overload copies that byte, so the loop still advances.
    const size_t plain = std::min<size_t>(std::strcspn(c, "&<\""), static_cast<size_t>(end - c));
    out.append(c, static_cast<qsizetype>(plain));
    c += plain;
    if (c < end) appendEscaped(out, *c++);
  }
}

void appendEscaped(QByteArray& out, const char* value) {
  appendEscaped(out, value, value + std::strlen(value));
}

void appendEscaped(QByteArray& out, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  appendEscaped(out, utf8.constData(), utf8.constData() + utf8.size());
}

void appendName(QByteArray& out, const QString& name) {
  out += name.toUtf8();
}
void appendName(QByteArray& out, const char* name) {
  out += name;
}

// The callback gets QString pairs from this overload and C strings from the next, so it has to
// accept both, as the generic lambda in write() does.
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

// Names go out unescaped, so they must already be valid XML names.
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
    // The start tag stays open until the first child turns up, because only then is it known not
    // to be self-closing. An element "a" holding an empty "b" gives "<a>", a tab and "<b/>", then
    // "</a>", each on its own line.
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

// Pass the root element, not the xml_document itself: that also converts to a node, but its name
// is empty and the tags would have none.
QByteArray serializeDocument(const pugi::xml_node& root) {
  return serialized(root);
}

}  // namespace project
