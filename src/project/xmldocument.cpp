#include "project/xmldocument.h"

#include <QByteArray>

#include "project/xmlfile.h"

namespace project {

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
  return true;
}

}  // namespace project
