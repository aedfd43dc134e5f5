/*
 * Publishes the document object on the session bus and withdraws it again. m_started is set only
 * after both the object and the name are registered, and a failed start undoes its own steps, so
 * start can be tried again and stop can be called at any time.
 */
#include "remote/dbus/documentservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

#include "remote/dbus/documentadaptor.h"

namespace remote {

DocumentService::DocumentService(DocumentActions& actions) : m_actions(actions) {}

DocumentService::~DocumentService() {
  stop();
}

bool DocumentService::start(QString* why) {
  if (m_started) return true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!bus.isConnected()) return fail(bus.lastError().message());
  m_document = std::make_unique<QObject>();
  new DocumentAdaptor(m_document.get(), m_actions);  // owned by the document object
  // The object is registered before the name, so a client that sees the name appear already finds
  // the object there.
  if (!bus.registerObject(QString::fromLatin1(kDocumentPath), m_document.get())) {
    m_document.reset();
    return fail(bus.lastError().message());
  }
  if (!bus.registerService(QString::fromLatin1(kServiceName))) {
    // The error text is saved first because the clean-up call below uses the same connection and
    // may change its last error.
    const QString reason = bus.lastError().message();
    bus.unregisterObject(QString::fromLatin1(kDocumentPath));
    m_document.reset();
    return fail(reason);
  }
  m_started = true;
  return true;
}

void DocumentService::stop() {
  if (!m_started) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The name is given up before the object goes.
  bus.unregisterService(QString::fromLatin1(kServiceName));
  bus.unregisterObject(QString::fromLatin1(kDocumentPath));
  m_document.reset();
  m_started = false;
}

}  // namespace remote
