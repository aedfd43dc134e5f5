#pragma once
// What the MQTT components share: the broker's properties, the shared connection they take at
// the start of a run and give back at its end, and the journal line once per outage.
//
// The password is never written into the project: it is given at run time (the property, a
// script, STENDOR_MQTT_PASSWORD) or read from the file "PasswordFile" names.

#include <QPointer>
#include <memory>

#include "component_base/fieldproperties.h"
#include "component_base/qovbasicole.h"
#include "mqtt/connection.h"
#include "mqtt/journalthrottle.h"

class QLabel;

namespace mqttcomponents {

component_base::ComponentModuleState& moduleState();

class MqttComponent : public component_base::CQovBasicOle {
 public:
  MqttComponent(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  ~MqttComponent() override;

 protected:
  // The design twin carries the links, so it alone connects while the project runs.
  void OnRunStateMessage(platform::WPARAM running) override;
  // Whether this twin talks to the broker while the project runs: the design twin, which carries
  // the links; an input's operator twin too, for its face.
  virtual bool connectsWhileRunning() const { return !isOperatorView(); }
  virtual void connected() {}
  // After a property was put: what shows it follows.
  virtual void settingsChanged() {}
  virtual void disconnecting() {}
  void exchangeBrokerProperties(component_base::PropertyExchange& px);
  // Served properties; a change is followed by settingsChanged(). Each twin persists its own.
  component_base::FieldProperties& fields() { return m_fields; }
  void makeFace();
  void showOnFace(const QString& text);
  void journal(const QString& text);
  // A complaint that may repeat at message rate: at most one line per 10 s.
  void journalThrottled(const QString& text);
  mqtt::Connection* connection() { return m_connection.get(); }

 private:
  bool connectBroker();
  void disconnectBroker();
  mqtt::ConnectionSettings settings(QString& error) const;

  QString m_brokerUrl, m_clientId, m_user, m_password, m_passwordFile, m_caFile;
  std::int32_t m_queueLimit = 1000;
  std::shared_ptr<mqtt::Connection> m_connection;
  int m_listener = 0;
  mqtt::JournalThrottle m_throttle;
  QPointer<QLabel> m_face;
  component_base::FieldProperties m_fields{*this, [this] { settingsChanged(); }};
};

}  // namespace mqttcomponents
