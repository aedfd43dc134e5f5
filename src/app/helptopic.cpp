/*
 * Turns the front of the selection into a help topic, so ProgID "Lib.Gauge.1" gives "Lib_Gauge_1",
 * and joins a topic to a folder path that must end with a slash.
 */
#include "app/helptopic.h"

#include "project/common.h"
#include "project/session.h"

namespace app {

QString helpTopic(project::CCommon& common) {
  const auto& sel = common.selection();
  if (sel.empty() || !common.isValidIndex(sel.front())) return QStringLiteral("1_About");
  QString topic = common.record(sel.front()).progId;
  return topic.replace(u'.', u'_');
}

QString helpPage(const QString& workingFolder, const QString& topic) {
  return workingFolder + QStringLiteral("Help/") + topic + QStringLiteral(".htm");
}

}  // namespace app
