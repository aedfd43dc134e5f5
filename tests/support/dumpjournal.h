#pragma once
// What a run's dump journalled beyond the informational entries (level 4, e.g. the OPC client's
// start notes): the errors and warnings a clean run must not have.

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace testsupport {

inline QStringList journalProblems(const QJsonObject& dump) {
  QStringList problems;
  for (const QJsonValue& entry : dump[QStringLiteral("journal")].toArray())
    if (entry.toObject()[QStringLiteral("level")].toInt() < 4)
      problems << entry.toObject()[QStringLiteral("text")].toString();
  return problems;
}

}  // namespace testsupport
