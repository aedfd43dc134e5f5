#pragma once
// The MQTT output: publishes every value arriving at contact 1 to its topic (a number as its
// shortest decimal text, a text as UTF-8), at QoS 0 or 1, retained or not.

#include "mqttcomponent.h"

namespace mqttcomponents {

class MqttOutput : public MqttComponent {
 public:
  MqttOutput(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  void publish(const QByteArray& payload);

 protected:
  std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                           std::int32_t value, std::int32_t type) override;
  void DoPropExchange(component_base::PropertyExchange& px) override;
  void connected() override;

 private:
  QString m_topic;
  std::int32_t m_qos = 0, m_retain = 0;
  bool m_topicValid = false;
  QByteArray m_last;
};

// The shortest decimal text that reads back as the same float.
QByteArray floatText(float value);

}  // namespace mqttcomponents
