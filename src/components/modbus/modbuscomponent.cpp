#include "modbuscomponent.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "modbus/client.h"

namespace modbuscomponents {

using namespace automation;

component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

QString tableName(int table) {
  static const char* names[] = {"HR", "IR", "Coil", "DI"};
  return QString::fromLatin1(names[std::clamp(table, 0, 3)]);
}

QString typeName(int type) {
  static const char* names[] = {"int16", "uint16", "int32", "uint32", "float32"};
  return QString::fromLatin1(names[std::clamp(type, 0, 4)]);
}

ModbusComponent::ModbusComponent(const platform::Guid& clsid, const ControlCreateParams& params,
                                 bool output)
    : CQovBasicOle(clsid, params, moduleState()), m_output(output) {}

ModbusComponent::~ModbusComponent() {
  stopClient();
}

void ModbusComponent::stopClient() {
  if (m_subscriber >= 0) modbus::Client::instance().remove(m_subscriber);
  m_subscriber = -1;
}

void ModbusComponent::addIntProperty(DISPID id, const QString& name, int& field, int low, int high,
                                     const QString& help) {
  addProperty(
      id, name, VT_I4, [&field] { return Variant::i4(field); },
      [this, &field, low, high](const Variant& v) {
        field = std::clamp(v.toInt(), low, high);
        setModified();
        return S_OK;
      },
      help);
}

void ModbusComponent::addRealProperty(DISPID id, const QString& name, double& field,
                                      const QString& help) {
  addProperty(
      id, name, VT_R8, [&field] { return Variant::r8(field); },
      [this, &field](const Variant& v) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return E_INVALIDARG;
        field = d;
        setModified();
        return S_OK;
      },
      help);
}

void ModbusComponent::addAddressProperties() {
  addProperty(
      10, QStringLiteral("Host"), VT_BSTR, [this] { return Variant::text(m_host); },
      [this](const Variant& v) {
        m_host = v.toText().trimmed();
        setModified();
        return S_OK;
      },
      QStringLiteral("Адрес устройства (пусто: STENDOR_MODBUS_URL)"));
  addIntProperty(11, QStringLiteral("Port"), m_port, 1, 65535, QStringLiteral("Порт TCP"));
  addIntProperty(12, QStringLiteral("Unit"), m_unit, 0, 255,
                 QStringLiteral("Номер устройства (unit id)"));
  addProperty(
      13, QStringLiteral("Table"), VT_I4, [this] { return Variant::i4(m_table); },
      [this](const Variant& v) {
        const int table = std::clamp(v.toInt(), 0, m_output ? 2 : 3);
        // Input registers cannot be written.
        if (m_output && table == 1) return E_INVALIDARG;
        m_table = table;
        setModified();
        return S_OK;
      },
      m_output ? QStringLiteral("Таблица: 0 регистры хранения, 2 катушки")
               : QStringLiteral("Таблица: 0 регистры хранения, 1 входные регистры, "
                                "2 катушки, 3 дискретные входы"));
  addIntProperty(14, QStringLiteral("Address"), m_address, 0, 65535,
                 QStringLiteral("Адрес регистра или бита, с 0"));
  addIntProperty(15, QStringLiteral("DataType"), m_type, 0, 4,
                 QStringLiteral("Тип: 0 int16, 1 uint16, 2 int32, 3 uint32, 4 float32"));
  addIntProperty(16, QStringLiteral("WordOrder"), m_order, 0, 3,
                 QStringLiteral("Порядок байтов 32-битного значения: 0 ABCD, 1 CDAB, 2 BADC, "
                                "3 DCBA"));
  addRealProperty(17, QStringLiteral("Scale"), m_scale,
                  QStringLiteral("Множитель: значение = регистр × множитель + смещение"));
  addRealProperty(18, QStringLiteral("Offset"), m_offset, QStringLiteral("Смещение"));
}

void ModbusComponent::exchangeAddress(component_base::PropertyExchange& px) {
  px.exchange(QStringLiteral("Host"), m_host, QString());
  px.exchange(QStringLiteral("Port"), m_port, 502);
  px.exchange(QStringLiteral("Unit"), m_unit, 1);
  px.exchange(QStringLiteral("Table"), m_table, 0);
  px.exchange(QStringLiteral("Address"), m_address, 0);
  px.exchange(QStringLiteral("DataType"), m_type, 1);
  px.exchange(QStringLiteral("WordOrder"), m_order, 0);
  px.exchange(QStringLiteral("Scale"), m_scale, 1.0);
  px.exchange(QStringLiteral("Offset"), m_offset, 0.0);
  if (px.isLoading()) {
    // A file is outside input: keep every field within what the properties accept.
    m_port = std::clamp(m_port, 1, 65535);
    m_unit = std::clamp(m_unit, 0, 255);
    m_table = std::clamp(m_table, 0, m_output ? 2 : 3);
    if (m_output && m_table == 1) m_table = 0;
    m_address = std::clamp(m_address, 0, 65535);
    m_type = std::clamp(m_type, 0, 4);
    m_order = std::clamp(m_order, 0, 3);
    if (!std::isfinite(m_scale)) m_scale = 1;
    if (!std::isfinite(m_offset)) m_offset = 0;
  }
}

modbus::Endpoint ModbusComponent::endpoint() const {
  return modbus::resolveEndpoint(m_host, m_port, m_unit);
}

modbus::Point ModbusComponent::point() const {
  modbus::Point p;
  p.table = static_cast<modbus::Table>(m_table);
  p.address = m_address;
  p.type = static_cast<modbus::DataType>(m_type);
  p.order = static_cast<modbus::WordOrder>(m_order);
  p.scale = m_scale;
  p.offset = m_offset;
  return p;
}

QString ModbusComponent::pointText() const {
  if (modbus::isBitTable(static_cast<modbus::Table>(m_table)))
    return QStringLiteral("%1 %2").arg(tableName(m_table)).arg(m_address);
  return QStringLiteral("%1 %2 %3").arg(tableName(m_table)).arg(m_address).arg(typeName(m_type));
}

void ModbusComponent::makeFace() {
  if (!isOperatorView()) return;
  m_face = new QLabel(this);
  m_face->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_face->setFrameShape(QFrame::Panel);
  m_face->setFrameShadow(QFrame::Sunken);
  setInnerWidget(m_face);
}

void ModbusComponent::showFace(const QString& text) {
  if (m_face) m_face->setText(text);
}

void ModbusComponent::journal(int, const QString& text) {
  FireEvent112(text, 0);
}

}  // namespace modbuscomponents
