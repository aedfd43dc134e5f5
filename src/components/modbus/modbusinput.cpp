/*
 * Subscribes one Modbus point with the shared client while the project runs and passes on what
 * comes back. Each start makes a new subscription from the current properties; the client then
 * calls takeValue(), which updates the stored value and quality, the face and the contacts. The
 * work is split between two roles: the operator view has the face, the design twin sends to the
 * links.
 */
#include "modbusinput.h"

#include <algorithm>

#include "modbus/client.h"
#include "modbus/quality.h"

namespace modbuscomponents {

using namespace automation;
using component_base::bitsFromFloat;

ModbusInput::ModbusInput(const platform::Guid& clsid, const ControlCreateParams& params)
    : ModbusComponent(clsid, params, false) {
  addProperty(
      1, QStringLiteral("Value"), VT_R8, [this] { return Variant::r8(m_value); }, nullptr,
      QStringLiteral("Последнее значение"));
  addProperty(
      2, QStringLiteral("Quality"), VT_I4, [this] { return Variant::i4(m_quality); }, nullptr,
      QStringLiteral("Качество: 0 норма, −1 нет ответа, −2 нет связи, иначе код исключения"));
  addAddressProperties();
  addProperty(
      19, QStringLiteral("Period"), VT_I4, [this] { return Variant::i4(m_periodMs); },
      [this](const Variant& v) {
        m_periodMs = std::clamp(v.toInt(), 10, 24 * 60 * 60 * 1000);
        setModified();
        return S_OK;
      },
      QStringLiteral("Период опроса, мс"));
}

int ModbusInput::onCreate() {
  if (CreateComponent(QStringLiteral("Modbus")) != 0) return -1;
  AddContact(1, QStringLiteral("Значение"), QStringLiteral("Значение точки Modbus"), 1.f, 0.35f, 2,
             1, 1, false, false);
  AddContact(2, QStringLiteral("Качество"),
             QStringLiteral("0 норма, −1 нет ответа, −2 нет связи, иначе код исключения"), 1.f,
             0.65f, 2, 1, 0, false, false);
  SetContactSides(false, true, false, false);
  SetDefaultSizes(62, 52, 180, 40, true);
  SetDefaultCaption(QStringLiteral("Modbus_вход"));
  setModified(false);
  // The label has to exist before showValue(), or the first text would be lost.
  makeFace();
  showValue();
  return 0;
}

void ModbusInput::OnRunStateMessage(platform::WPARAM running) {
  ModbusComponent::OnRunStateMessage(running);
  // Runs on stop and start alike, so a repeated start cannot leave two subscriptions.
  stopClient();
  if (!isRunning()) return;
  m_hasValue = false;
  modbus::Sink sink;
  sink.value = [this](double value, int quality) { takeValue(value, quality); };
  sink.journal = [this](int level, const QString& text) { journal(level, text); };
  // Address and period are taken here; the property setters do not subscribe again, so a change
  // made during a run waits for the next start.
  m_subscriber =
      modbus::Client::instance().addReader(endpoint(), point(), m_periodMs, std::move(sink));
  showValue();
}

void ModbusInput::takeValue(double value, int quality) {
  m_quality = quality;
  // A failed read keeps the last good value: contact 1 stays silent while contact 2 reports the
  // code.
  if (quality == modbus::quality::kGood) {
    m_value = value;
    m_hasValue = true;
  }
  showValue();
  if (isOperatorView()) return;  // the design twin carries the links
  std::vector<component_base::ContactDescriptor>& c = contacts();
  if (quality == modbus::quality::kGood) {
    c[0].hasValue = 1;
    c[0].valueKind = 1;
    c[0].lastReal = static_cast<float>(value);
    c[0].companionText = helpString();
    // The link carries an integer, so the float travels as its bits, and BUS_REAL tells the
    // receiver how to read them.
    if (isRunning())
      SendContactValue(1, helpString(), bitsFromFloat(c[0].lastReal), component_base::BUS_REAL);
  }
  c[1].hasValue = 1;
  c[1].lastInteger = quality;
  c[1].companionText = helpString();
  if (isRunning()) SendContactValue(2, helpString(), quality, component_base::BUS_INT);
}

void ModbusInput::showValue() {
  QString text = pointText() + QLatin1Char('\n');
  if (m_hasValue) text += QString::number(m_value, 'g', 6) + QStringLiteral("  ");
  // During a run the quality shows even before the first value; "---" is left for a stopped
  // project that has none.
  text += m_hasValue || isRunning() ? modbus::quality::text(m_quality) : QStringLiteral("---");
  showFace(text);
}

void ModbusInput::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  exchangeAddress(px);
  px.exchange(QStringLiteral("Period"), m_periodMs, 1000);
  if (px.isLoading()) m_periodMs = std::clamp(m_periodMs, 10, 24 * 60 * 60 * 1000);
}

}  // namespace modbuscomponents
