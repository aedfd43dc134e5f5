/*
 * Ties a component's MQTT connection to the project's run. On start, settings() gathers address,
 * credentials and limits, connectBroker() obtains a shared connection and listens for outages, and
 * connected() then lets the component begin. On stop, disconnecting() runs first and the
 * connection is released after it. A null m_connection means not connected, and m_listener counts
 * only while it is set.
 */
#include "mqttcomponent.h"

#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>

#include "mqtt/brokeraddress.h"
#include "mqtt/connectionpool.h"
#include "platform/regularfile.h"

namespace mqttcomponents {

using namespace automation;

component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

namespace {
constexpr qint64 kPasswordFileLimit = 4096;

qint64 steadyMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}
}  // namespace

MqttComponent::MqttComponent(const platform::Guid& clsid, const ControlCreateParams& params)
    : CQovBasicOle(clsid, params, moduleState()) {
  // No ';' in a help text: after a ':' the properties pane would take it for a list of options.
  fields().serveText(20, QStringLiteral("BrokerUrl"),
                     QStringLiteral("Адрес брокера, mqtt://узел:порт или mqtts://узел:порт "
                                    "(пусто — брокер проекта)"),
                     m_brokerUrl);
  fields().serveText(21, QStringLiteral("ClientId"),
                     QStringLiteral("Идентификатор клиента (пусто: случайный)"), m_clientId);
  fields().serveText(22, QStringLiteral("User"), QStringLiteral("Имя пользователя"), m_user);
  // Write-only: what is read back is only whether one is set, and it is never saved.
  addProperty(
      23, QStringLiteral("Password"), VT_BSTR,
      [this] { return Variant::text(m_password.isEmpty() ? QString() : QStringLiteral("***")); },
      [this](const Variant& v) {
        // No setModified() here, because nothing that is saved changes.
        m_password = v.toText();
        return S_OK;
      },
      QStringLiteral("Пароль (не сохраняется в проекте)"));
  fields().serveText(24, QStringLiteral("PasswordFile"), QStringLiteral("Файл с паролем"),
                     m_passwordFile);
  fields().serveText(25, QStringLiteral("CaFile"),
                     QStringLiteral("Сертификаты центров сертификации для TLS (PEM)"), m_caFile);
  fields().serveInteger(26, QStringLiteral("QueueLimit"),
                        QStringLiteral("Сообщений QoS 1 в очереди без брокера, не больше"),
                        m_queueLimit, 1, 1000000);
}

MqttComponent::~MqttComponent() {
  // The state listener captures this, so it must be gone before the object is. disconnecting()
  // does not run on this path.
  disconnectBroker();
}

void MqttComponent::exchangeBrokerProperties(component_base::PropertyExchange& px) {
  px.exchange(QStringLiteral("BrokerUrl"), m_brokerUrl, QString());
  px.exchange(QStringLiteral("ClientId"), m_clientId, QString());
  px.exchange(QStringLiteral("User"), m_user, QString());
  px.exchange(QStringLiteral("PasswordFile"), m_passwordFile, QString());
  px.exchange(QStringLiteral("CaFile"), m_caFile, QString());
  px.exchange(QStringLiteral("QueueLimit"), m_queueLimit, 1000);
  if (px.isLoading()) m_queueLimit = std::clamp(m_queueLimit, 1, 1000000);
}

void MqttComponent::makeFace() {
  if (!isOperatorView()) return;
  m_face = new QLabel(this);
  m_face->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_face->setFrameShape(QFrame::Panel);
  m_face->setFrameShadow(QFrame::Sunken);
  setInnerWidget(m_face);
}

void MqttComponent::showOnFace(const QString& text) {
  if (m_face) m_face->setText(text);
}

void MqttComponent::journal(const QString& text) {
  FireEvent112(text, 0);
}

void MqttComponent::journalThrottled(const QString& text) {
  qint64 skipped = 0;
  // When admit() refuses, nothing is journalled. The number held back comes out in skipped, so
  // after 5 the entry ends in "(и ещё 5 таких же)".
  if (!m_throttle.admit(steadyMs(), skipped)) return;
  journal(skipped > 0 ? QStringLiteral("%1 (и ещё %2 таких же)").arg(text).arg(skipped) : text);
}

void MqttComponent::OnRunStateMessage(platform::WPARAM running) {
  CQovBasicOle::OnRunStateMessage(running);
  if (isRunning() && connectsWhileRunning()) {
    // A repeated run message leaves an existing connection alone; after a failed attempt the next
    // one tries again.
    if (!m_connection && connectBroker()) connected();
  } else if (m_connection) {
    // Has to precede disconnectBroker(), as m_connection is null afterwards.
    disconnecting();
    disconnectBroker();
  }
}

mqtt::ConnectionSettings MqttComponent::settings(QString& error) const {
  mqtt::ConnectionSettings s;
  s.url = mqtt::effectiveBrokerUrl(m_brokerUrl);
  s.clientId = m_clientId.trimmed();
  s.user = m_user;
  s.password = m_password;
  // The property wins over the environment variable, and that over the file; each is consulted
  // only if those before it gave nothing.
  if (s.password.isEmpty()) s.password = qEnvironmentVariable("STENDOR_MQTT_PASSWORD");
  if (s.password.isEmpty() && !m_passwordFile.isEmpty()) {
    QByteArray bytes;
    // On failure s comes back incomplete, so the caller has to check error before using it.
    if (!platform::readRegularFile(m_passwordFile, kPasswordFileLimit, bytes, &error)) return s;
    // Only the first line counts; trimmed() also removes the '\r' of a Windows line end.
    s.password = QString::fromUtf8(bytes).section(u'\n', 0, 0).trimmed();
  }
  s.caFile = m_caFile;
  s.queueLimit = m_queueLimit;
  return s;
}

bool MqttComponent::connectBroker() {
  QString error;
  const mqtt::ConnectionSettings s = settings(error);
  // m_connection must be null on entry: after a settings error it is not assigned, and the test
  // below relies on that.
  if (error.isEmpty()) m_connection = mqtt::sharedConnection(s, error);
  if (!m_connection) {
    journal(QStringLiteral("нет связи с брокером MQTT: %1").arg(error));
    return false;
  }
  const QString url = s.url;
  m_listener = m_connection->addStateListener([this, url](const mqtt::StateChange& c) {
    // Only the start of an outage is journalled, not the recovery. url is captured by value
    // because s ends with this function.
    if (c.outageBegins) journal(QStringLiteral("брокер MQTT %1 недоступен: %2").arg(url, c.reason));
  });
  return true;
}

void MqttComponent::disconnectBroker() {
  if (!m_connection) return;
  // The listener goes first, while the connection is still held; being shared, the connection may
  // live on after reset().
  m_connection->removeStateListener(m_listener);
  m_listener = 0;
  m_connection.reset();
}

}  // namespace mqttcomponents
