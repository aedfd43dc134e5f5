/*
 * Turns roles into the text the browser gets and picks one cookie out of a Cookie header.
 */
#include "web/webaccess.h"

namespace web {

QString roleText(WebRole role) {
  switch (role) {
    case WebRole::Viewer:
      return QStringLiteral("viewer");
    case WebRole::Operator:
      return QStringLiteral("operator");
    case WebRole::None:
      break;
  }
  return {};
}

QByteArray cookieValue(QByteArrayView cookieHeader, QByteArrayView name) {
  while (!cookieHeader.isEmpty()) {
    const qsizetype end = cookieHeader.indexOf(';');
    const QByteArrayView part = cookieHeader.first(end < 0 ? cookieHeader.size() : end).trimmed();
    cookieHeader = end < 0 ? QByteArrayView() : cookieHeader.sliced(end + 1);
    // The '=' right after the name keeps "ab=1" from answering for "a"; the size test comes first
    // so that the index is within the part.
    if (part.size() > name.size() && part.startsWith(name) && part[name.size()] == '=')
      return part.sliced(name.size() + 1).toByteArray();
  }
  return {};
}

}  // namespace web
