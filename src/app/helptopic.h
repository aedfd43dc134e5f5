#pragma once
// Help: the topic of the first selected component, shown from the working folder's help pages.

#include <QString>

namespace project {
class CCommon;
}

namespace app {

// "1_About" with nothing selected, else the first selected component's ProgID with "." → "_".
QString helpTopic(project::CCommon& common);
// The page of a topic: <working folder>Help/<topic>.htm.
QString helpPage(const QString& workingFolder, const QString& topic);

}  // namespace app
