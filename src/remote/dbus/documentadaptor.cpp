/*
 * Forwards the document object's D-Bus calls to a DocumentActions held by reference, which must
 * therefore outlive the adaptor; testMessage alone forwards nothing.
 */
#include "remote/dbus/documentadaptor.h"

#include "remote/dbus/documentactions.h"

namespace remote {

DocumentAdaptor::DocumentAdaptor(QObject* document, DocumentActions& actions)
    : QDBusAbstractAdaptor(document), m_actions(actions) {}

void DocumentAdaptor::testMessage() {}

void DocumentAdaptor::ShowWin() {
  m_actions.showWindow();
}

void DocumentAdaptor::OpenProject(const QString& path) {
  m_actions.openProject(path);
}

void DocumentAdaptor::Close() {
  m_actions.closeByAutomation();
}

}  // namespace remote
