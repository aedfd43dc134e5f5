#include "mqttinput.h"

#include <algorithm>

#include "mqtt/topicfilter.h"

namespace mqttcomponents {

using namespace automation;
using component_base::bitsFromFloat;

namespace {

const QStringList& formNames() {
  static const QStringList names{QStringLiteral("Число"), QStringLiteral("Текст"),
                                 QStringLiteral("JSON")};
  return names;
}

// The option's name, or its number; -1 for neither.
int formIndex(const QString& text) {
  const QString t = text.trimmed();
  if (const qsizetype i = formNames().indexOf(t); i >= 0) return static_cast<int>(i);
  bool ok = false;
  const int n = t.toInt(&ok);
  return ok && n >= 0 && n < formNames().size() ? n : -1;
}

}  // namespace

MqttInput::MqttInput(const platform::Guid& clsid, const ControlCreateParams& params)
    : MqttComponent(clsid, params) {
  fields().serveText(1, QStringLiteral("Topic"),
                     QStringLiteral("Топик (+ — один уровень, # — все дальше)"), m_topic);
  // A list of options in the properties pane; a script may also give the option's number.
  addProperty(
      2, QStringLiteral("PayloadForm"), VT_BSTR,
      [this] { return Variant::text(formNames().value(m_form)); },
      [this](const Variant& v) {
        const int form = formIndex(v.toText());
        if (form < 0) return E_INVALIDARG;
        m_form = form;
        setModified();
        return S_OK;
      },
      QStringLiteral("Содержимое:") + formNames().join(u';') + u';');
  fields().serveText(3, QStringLiteral("FieldPath"),
                     QStringLiteral("Поле JSON, например data.values[0]"), m_fieldPath);
  fields().serveInteger(4, QStringLiteral("QoS"), QStringLiteral("QoS подписки: 0 или 1"), m_qos, 0,
                        1);
  addProperty(
      5, QStringLiteral("Value"), VT_VARIANT,
      [this] {
        if (!m_hasValue) return Variant();
        return m_value.isNumber ? Variant::r8(m_value.number) : Variant::text(m_value.text);
      },
      nullptr, QStringLiteral("Последнее значение"));
  addProperty(
      6, QStringLiteral("LastTopic"), VT_BSTR, [this] { return Variant::text(m_lastTopic); },
      nullptr, QStringLiteral("Топик последнего сообщения"));
}

MqttInput::~MqttInput() {
  disconnecting();
}

int MqttInput::onCreate() {
  if (CreateComponent(QStringLiteral("MQTT")) != 0) return -1;
  AddContact(1, QStringLiteral("Значение"), QStringLiteral("Значение из сообщения"), 1.f, 0.35f, 2,
             11, 1, false, false);
  AddContact(2, QStringLiteral("Топик"), QStringLiteral("Топик последнего сообщения"), 1.f, 0.7f, 2,
             13, 4, false, false);
  SetContactSides(false, true, false, false);
  SetDefaultSizes(62, 52, 180, 40, true);
  SetDefaultCaption(QStringLiteral("MQTT_вход"));
  setModified(false);
  makeFace();
  showValue();
  return 0;
}

void MqttInput::connected() {
  if (!mqtt::isValidFilter(m_topic)) {
    journal(QStringLiteral("неверный топик MQTT \"%1\"").arg(m_topic));
    return;
  }
  m_subscription = connection()->subscribe(
      m_topic, m_qos,
      [this](const QString& topic, const QByteArray& payload) { takeMessage(topic, payload); });
}

void MqttInput::disconnecting() {
  if (m_subscription && connection()) connection()->unsubscribe(m_subscription);
  m_subscription = 0;
}

void MqttInput::takeMessage(const QString& topic, const QByteArray& payload) {
  mqtt::PayloadValue value;
  const mqtt::PayloadError error =
      mqtt::parsePayload(payload, static_cast<mqtt::PayloadForm>(m_form), m_fieldPath, value);
  if (error != mqtt::PayloadError::None) {
    journalThrottled(QStringLiteral("сообщение в \"%1\" не принято: %2")
                         .arg(mqtt::printableTopic(topic), mqtt::payloadErrorText(error)));
    return;
  }
  m_value = std::move(value);
  m_hasValue = true;
  m_lastTopic = topic;
  showValue();
  if (isOperatorView()) return;  // the design twin carries the links
  // The contacts always hold the last value, so a partner's request is answered at any time.
  component_base::ContactDescriptor& c = contacts()[0];
  c.hasValue = 1;
  c.companionText = helpString();
  if (m_value.isNumber) {
    c.valueKind = 1;
    c.lastReal = static_cast<float>(m_value.number);
    if (isRunning())
      SendContactValue(1, helpString(), bitsFromFloat(c.lastReal), component_base::BUS_REAL);
  } else {
    c.valueKind = 4;
    c.lastText = m_value.text;
    if (isRunning()) SendContactValue(1, c.lastText, 0, component_base::BUS_TEXT);
  }
  component_base::ContactDescriptor& t = contacts()[1];
  t.hasValue = 1;
  t.valueKind = 4;
  t.lastText = topic;
  if (isRunning()) SendContactValue(2, topic, 0, component_base::BUS_TEXT);
}

void MqttInput::showValue() {
  if (!m_hasValue) {
    showOnFace(QStringLiteral("%1\n---").arg(m_topic));
    return;
  }
  const QString value =
      m_value.isNumber ? QString::number(m_value.number, 'g', 6) : m_value.text.left(200);
  showOnFace(QStringLiteral("%1\n%2").arg(m_lastTopic, value));
}

void MqttInput::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Topic"), m_topic, QString());
  if (px.isLoading()) showValue();
  QString form = formNames().value(m_form);
  px.exchange(QStringLiteral("PayloadForm"), form, formNames().value(0));
  if (px.isLoading()) m_form = std::max(0, formIndex(form));
  px.exchange(QStringLiteral("FieldPath"), m_fieldPath, QString());
  px.exchange(QStringLiteral("QoS"), m_qos, 0);
  if (px.isLoading()) {
    m_qos = std::clamp(m_qos, 0, 1);
  }
  exchangeBrokerProperties(px);
}

}  // namespace mqttcomponents
