/*
 * Carries values from contact 1 to a Modbus device and the outcome back to contact 2.
 * RefreshData() decodes an incoming value by its bus type and calls writeValue(), which hands it
 * to the client under the id obtained at start; the client answers through takeResult(). Only a
 * running design twin obtains such an id, and without one a value is stored but not written.
 */
#include "modbusoutput.h"

#include "modbus/client.h"
#include "modbus/quality.h"

namespace modbuscomponents {

using namespace automation;
using component_base::floatFromBits;

ModbusOutput::ModbusOutput(const platform::Guid& clsid, const ControlCreateParams& params)
    : ModbusComponent(clsid, params, true) {
  addProperty(
      1, QStringLiteral("Value"), VT_R8, [this] { return Variant::r8(m_value); }, nullptr,
      QStringLiteral("Последнее записанное значение"));
  addProperty(
      2, QStringLiteral("Quality"), VT_I4, [this] { return Variant::i4(m_quality); }, nullptr,
      QStringLiteral("Итог записи: 0 записано, −1 нет ответа, −2 нет связи, иначе код "
                     "исключения"));
  addAddressProperties();
  addProperty(
      20, QStringLiteral("Multiple"), VT_BOOL, [this] { return Variant::boolean(m_multiple != 0); },
      [this](const Variant& v) {
        m_multiple = v.toBool() ? 1 : 0;
        setModified();
        return S_OK;
      },
      QStringLiteral("Записывать функцией группы (16 или 15)"));
}

int ModbusOutput::onCreate() {
  if (CreateComponent(QStringLiteral("Modbus")) != 0) return -1;
  AddContact(1, QStringLiteral("Запись"), QStringLiteral("Значение для записи в точку Modbus"), 0.f,
             0.5f, 1, 12, 1, false, false);
  AddContact(2, QStringLiteral("Итог"),
             QStringLiteral("0 записано, −1 нет ответа, −2 нет связи, иначе код исключения"), 1.f,
             0.5f, 2, 1, 0, false, false);
  SetContactSides(true, true, false, false);
  SetDefaultSizes(62, 52, 180, 40, true);
  SetDefaultCaption(QStringLiteral("Modbus_выход"));
  setModified(false);
  makeFace();
  showValue();
  return 0;
}

void ModbusOutput::OnRunStateMessage(platform::WPARAM running) {
  ModbusComponent::OnRunStateMessage(running);
  // Comes before the run check, so that stopping ends the subscription and a repeated start
  // replaces it.
  stopClient();
  // Only the design twin takes values (it carries the links), so only it writes.
  if (!isRunning() || isOperatorView()) return;
  modbus::Sink sink;
  sink.value = [this](double, int quality) { takeResult(quality); };
  sink.journal = [this](int level, const QString& text) { journal(level, text); };
  m_subscriber = modbus::Client::instance().addWriter(endpoint(), std::move(sink));
}

std::int32_t ModbusOutput::RefreshData(std::int32_t sender, std::int32_t contact,
                                       const QString& text, std::int32_t value, std::int32_t type) {
  // Outside a run a value for contact 1 is not written, but like all other calls it still reaches
  // the base class.
  if (contact == 1 && isRunning()) {
    switch (type) {
      case component_base::BUS_INT:
        writeValue(value);
        break;
      case component_base::BUS_REAL:
      case component_base::BUS_REAL7:
      case component_base::BUS_REAL8:
        // A real arrives as the bits of a float in the integer argument; a plain numeric
        // conversion would give a meaningless number.
        writeValue(floatFromBits(value));
        break;
      case component_base::BUS_TEXT:
      case component_base::BUS_TEXT2: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (ok) writeValue(d);
        break;
      }
      default:
        break;
    }
  }
  return CQovBasicOle::RefreshData(sender, contact, text, value, type);
}

void ModbusOutput::writeValue(double value) {
  m_value = value;
  m_hasValue = true;
  // point() is built anew for each write, so a changed address, type or scale applies from the
  // next value on, whereas the endpoint stays as it was at start.
  if (m_subscriber >= 0)
    modbus::Client::instance().write(m_subscriber, point(), value, m_multiple != 0);
  showValue();
}

void ModbusOutput::takeResult(int quality) {
  m_quality = quality;
  showValue();
  // The list counts from 0, so index 1 is contact 2.
  component_base::ContactDescriptor& c = contacts()[1];
  c.hasValue = 1;
  c.lastInteger = quality;
  c.companionText = helpString();
  if (isRunning()) SendContactValue(2, helpString(), quality, component_base::BUS_INT);
}

void ModbusOutput::showValue() {
  QString text = pointText() + QLatin1Char('\n');
  // Before the first value there is no outcome to show, hence the dashes instead of a quality.
  if (m_hasValue)
    text +=
        QString::number(m_value, 'g', 6) + QStringLiteral("  ") + modbus::quality::text(m_quality);
  else
    text += QStringLiteral("---");
  showFace(text);
}

void ModbusOutput::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  exchangeAddress(px);
  px.exchange(QStringLiteral("Multiple"), m_multiple, 0);
}

}  // namespace modbuscomponents
