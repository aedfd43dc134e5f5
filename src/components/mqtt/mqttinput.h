#pragma once
// The MQTT input: subscribes to a topic (with '+' and '#'), reads each message in its payload
// form and sends the value from contact 1 and the message's topic from contact 2. A message that
// does not fit the form leaves the value as it was and is journalled.

#include "mqtt/payload.h"
#include "mqttcomponent.h"

namespace mqttcomponents {

class MqttInput : public MqttComponent {
 public:
  MqttInput(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  ~MqttInput() override;
  int onCreate() override;
  void takeMessage(const QString& topic, const QByteArray& payload);

 protected:
  void DoPropExchange(component_base::PropertyExchange& px) override;
  bool connectsWhileRunning() const override { return true; }
  void connected() override;
  void settingsChanged() override { showValue(); }
  void disconnecting() override;

 private:
  void showValue();

  QString m_topic, m_fieldPath;
  std::int32_t m_form = 0, m_qos = 0;
  int m_subscription = 0;
  bool m_hasValue = false;
  mqtt::PayloadValue m_value;
  QString m_lastTopic;
};

}  // namespace mqttcomponents
