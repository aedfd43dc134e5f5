#include "mqttoutput.h"

#include <algorithm>
#include <charconv>

#include "mqtt/topicfilter.h"

namespace mqttcomponents {

using namespace automation;
using component_base::floatFromBits;

QByteArray floatText(float value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? QByteArray(buffer, end - buffer) : QByteArray("0");
}

MqttOutput::MqttOutput(const platform::Guid& clsid, const ControlCreateParams& params)
    : MqttComponent(clsid, params) {
  fields().serveText(1, QStringLiteral("Topic"), QStringLiteral("Топик (без + и #)"), m_topic);
  fields().serveInteger(2, QStringLiteral("QoS"), QStringLiteral("QoS: 0 или 1"), m_qos, 0, 1);
  addProperty(
      3, QStringLiteral("Retain"), VT_BOOL, [this] { return Variant::boolean(m_retain != 0); },
      [this](const Variant& v) {
        m_retain = v.toBool() ? 1 : 0;
        setModified();
        return S_OK;
      },
      QStringLiteral("Брокер хранит последнее значение для новых подписчиков"));
}

int MqttOutput::onCreate() {
  if (CreateComponent(QStringLiteral("MQTT")) != 0) return -1;
  AddContact(1, QStringLiteral("Значение"), QStringLiteral("Публикуемое значение"), 0.f, 0.5f, 1,
             12, 1, false, false);
  SetContactSides(true, false, false, false);
  SetDefaultSizes(62, 52, 180, 40, true);
  SetDefaultCaption(QStringLiteral("MQTT_выход"));
  setModified(false);
  makeFace();
  showOnFace(QStringLiteral("%1\n---").arg(m_topic));
  return 0;
}

void MqttOutput::connected() {
  m_topicValid = mqtt::isValidTopic(m_topic);
  if (!m_topicValid) journal(QStringLiteral("неверный топик MQTT \"%1\"").arg(m_topic));
}

std::int32_t MqttOutput::RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                                     std::int32_t value, std::int32_t type) {
  if (contact == 1 && isRunning()) {
    switch (type) {
      case component_base::BUS_INT:
        publish(QByteArray::number(value));
        break;
      case component_base::BUS_REAL:
      case component_base::BUS_REAL7:
      case component_base::BUS_REAL8:
        publish(floatText(floatFromBits(value)));
        break;
      case component_base::BUS_TEXT:
      case component_base::BUS_TEXT2:
        publish(text.toUtf8());
        break;
      default:
        break;
    }
  }
  return CQovBasicOle::RefreshData(sender, contact, text, value, type);
}

void MqttOutput::publish(const QByteArray& payload) {
  m_last = payload;
  showOnFace(QStringLiteral("%1\n%2").arg(m_topic, QString::fromUtf8(payload.left(200))));
  if (!connection() || !m_topicValid) return;
  connection()->publish(m_topic, payload, m_qos, m_retain != 0);
}

void MqttOutput::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Topic"), m_topic, QString());
  px.exchange(QStringLiteral("QoS"), m_qos, 0);
  px.exchange(QStringLiteral("Retain"), m_retain, 0);
  if (px.isLoading()) m_qos = std::clamp(m_qos, 0, 1);
  exchangeBrokerProperties(px);
}

}  // namespace mqttcomponents
