/*
 * Loads a project file in stages, each of which can refuse it with a reason: reading the bytes,
 * parsing them, then checking for a root element and for depth.
 */
#include "project/xmldocument.h"

#include <QByteArray>

#include "project/xmlfile.h"

namespace project {
namespace {

// Finds whether any element lies deeper than the limit, without recursing itself.
class DepthWalker : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node&) override {
    // The root element has depth 0, so 1000 levels pass and a node on the 1001st is refused. Each
    // visit overwrites the flag, so the walk must stop here or a shallower node would clear it.
    tooDeep = depth() >= kMaxElementDepth;
    return !tooDeep;
  }
  bool tooDeep = false;
};

}  // namespace

bool loadXmlDocument(const QString& path, pugi::xml_document& doc, QString& reason) {
  QByteArray bytes;
  if (!readProjectFile(path, projectFileLimit(), bytes, reason)) return false;
  const pugi::xml_parse_result result =
      doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kProjectParseFlags,
                      pugi::encoding_utf8);
  if (!result) {
    reason = QString::fromUtf8(result.description());
    return false;
  }
  if (!doc.document_element()) {
    reason = QStringLiteral("нет корневого элемента");
    return false;
  }
  DepthWalker walker;
  doc.traverse(walker);
  if (walker.tooDeep) {
    reason = QStringLiteral("элементы вложены глубже %1 уровней").arg(kMaxElementDepth);
    return false;
  }
  return true;
}

}  // namespace project
