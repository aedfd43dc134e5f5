/*
 * Holds the address settings of a Modbus point, serves them as properties, loads and saves them,
 * and turns them into the endpoint and point the client takes. Choices are kept as plain integers,
 * and the same lists translate them to the texts shown in the properties and written to files. The
 * derived component subscribes with the client and puts the id into m_subscriber; stopClient()
 * ends that subscription, in the destructor at the latest.
 */
#include "modbuscomponent.h"

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <optional>

#include "modbus/client.h"

namespace modbuscomponents {

using namespace automation;

component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

// The index is the number kept in m_table; clamping holds a stray one inside the array, so 7 reads
// as "DI".
QString tableName(int table) {
  static const char* names[] = {"HR", "IR", "Coil", "DI"};
  return QString::fromLatin1(names[std::clamp(table, 0, 3)]);
}

QString typeName(int type) {
  static const char* names[] = {"int16", "uint16", "int32", "uint32", "float32"};
  return QString::fromLatin1(names[std::clamp(type, 0, 4)]);
}

namespace {

// The option lists of the properties pane: the text shown and saved, and the value it stands for.
const Choices kInputTables = {
    {"регистры хранения", 0}, {"входные регистры", 1}, {"катушки", 2}, {"дискретные входы", 3}};
// The value remains the table's number, so coils keep 2 although they come second here;
// tableName() and point() depend on that.
const Choices kOutputTables = {{"регистры хранения", 0}, {"катушки", 2}};
const Choices kTypes = {{"int16", 0}, {"uint16", 1}, {"int32", 2}, {"uint32", 3}, {"float32", 4}};
const Choices kOrders = {{"ABCD", 0}, {"CDAB", 1}, {"BADC", 2}, {"DCBA", 3}};

// The unit ids Modbus TCP allows: 0 … 247, and 255 for a device that ignores the id.
int validUnit(int unit) {
  // 255 is tested first, since clamping would turn it into 247; 300 does become 247, and −1
  // becomes 0.
  return unit == 255 ? 255 : std::clamp(unit, 0, 247);
}

QString choiceText(const Choices& choices, int value) {
  for (const auto& [text, v] : choices)
    if (v == value) return QString::fromUtf8(text);
  // A value that is not in the list shows as the first entry, so the list must not be empty.
  return QString::fromUtf8(choices.front().first);
}

std::optional<int> choiceValue(const Choices& choices, const QString& text) {
  for (const auto& [t, v] : choices)
    if (text.trimmed() == QString::fromUtf8(t)) return v;
  return std::nullopt;
}

// A file is outside input: an unknown text keeps the default.
void exchangeChoice(component_base::PropertyExchange& px, const QString& key,
                    const Choices& choices, int& field, int fallback) {
  // On saving, text carries the current choice out; on loading, it brings the file's text in,
  // which is then translated back to a number.
  QString text = choiceText(choices, field);
  px.exchange(key, text, choiceText(choices, fallback));
  if (px.isLoading()) field = choiceValue(choices, text).value_or(fallback);
}

}  // namespace

// Both lambdas keep references to choices and field, so the list must outlive the component, as
// the constants above do, and field must be one of its members. The help text also carries the
// options: "Таблица:регистры хранения;катушки;" for an output.
void ModbusComponent::addChoice(DISPID id, const QString& name, const QString& label,
                                const Choices& choices, int& field) {
  QString help = label + u':';
  for (const auto& c : choices) help += QString::fromUtf8(c.first) + u';';
  addProperty(
      id, name, VT_BSTR, [&field, &choices] { return Variant::text(choiceText(choices, field)); },
      [this, &field, &choices](const Variant& v) {
        // Unlike on loading, a text outside the list is refused and the field keeps its value.
        const auto value = choiceValue(choices, v.toText());
        if (!value) return E_INVALIDARG;
        field = *value;
        setModified();
        return S_OK;
      },
      help);
}

ModbusComponent::ModbusComponent(const platform::Guid& clsid, const ControlCreateParams& params,
                                 bool output)
    : CQovBasicOle(clsid, params, moduleState()), m_output(output) {}

ModbusComponent::~ModbusComponent() {
  // The client's callbacks hold a pointer to this object, so the subscription has to end before
  // the object does.
  stopClient();
}

void ModbusComponent::stopClient() {
  // A negative id means no subscription, so a second call does nothing.
  if (m_subscriber >= 0) modbus::Client::instance().remove(m_subscriber);
  m_subscriber = -1;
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
  m_fields.serveInteger(11, QStringLiteral("Port"), QStringLiteral("Порт TCP"), m_port, 1, 65535);
  addProperty(
      12, QStringLiteral("Unit"), VT_I4, [this] { return Variant::i4(m_unit); },
      [this](const Variant& v) {
        m_unit = validUnit(v.toInt());
        setModified();
        return S_OK;
      },
      QStringLiteral("Номер устройства (unit id): 0 … 247 или 255"));
  if (m_output)
    addChoice(13, QStringLiteral("Table"), QStringLiteral("Таблица"), kOutputTables, m_table);
  else
    addChoice(13, QStringLiteral("Table"), QStringLiteral("Таблица"), kInputTables, m_table);
  m_fields.serveInteger(14, QStringLiteral("Address"),
                        QStringLiteral("Адрес регистра или бита, с 0"), m_address, 0, 65535);
  addChoice(15, QStringLiteral("DataType"), QStringLiteral("Тип значения"), kTypes, m_type);
  addChoice(16, QStringLiteral("WordOrder"), QStringLiteral("Порядок байтов 32-битного значения"),
            kOrders, m_order);
  m_fields.serveReal(17, QStringLiteral("Scale"),
                     QStringLiteral("Множитель: значение = регистр × множитель + смещение"),
                     m_scale);
  m_fields.serveReal(18, QStringLiteral("Offset"), QStringLiteral("Смещение"), m_offset);
}

void ModbusComponent::exchangeAddress(component_base::PropertyExchange& px) {
  px.exchange(QStringLiteral("Host"), m_host, QString());
  px.exchange(QStringLiteral("Port"), m_port, 502);
  px.exchange(QStringLiteral("Unit"), m_unit, 1);
  exchangeChoice(px, QStringLiteral("Table"), m_output ? kOutputTables : kInputTables, m_table, 0);
  px.exchange(QStringLiteral("Address"), m_address, 0);
  exchangeChoice(px, QStringLiteral("DataType"), kTypes, m_type, 1);
  exchangeChoice(px, QStringLiteral("WordOrder"), kOrders, m_order, 0);
  px.exchange(QStringLiteral("Scale"), m_scale, 1.0);
  px.exchange(QStringLiteral("Offset"), m_offset, 0.0);
  if (px.isLoading()) {
    // A file is outside input: keep every field within what the properties accept.
    m_port = std::clamp(m_port, 1, 65535);
    m_unit = validUnit(m_unit);
    m_address = std::clamp(m_address, 0, 65535);
    if (!std::isfinite(m_scale)) m_scale = 1;
    if (!std::isfinite(m_offset)) m_offset = 0;
  }
}

modbus::Endpoint ModbusComponent::endpoint() const {
  return modbus::resolveEndpoint(m_host, m_port, m_unit);
}

// The casts take the stored numbers as they are, so the values in the choice lists must match the
// enumerators of modbus::Table, DataType and WordOrder.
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

// The data type plays no part for a bit, so its text stops at the address: "Coil 5" against "HR 1
// uint16".
QString ModbusComponent::pointText() const {
  if (modbus::isBitTable(static_cast<modbus::Table>(m_table)))
    return QStringLiteral("%1 %2").arg(tableName(m_table)).arg(m_address);
  return QStringLiteral("%1 %2 %3").arg(tableName(m_table)).arg(m_address).arg(typeName(m_type));
}

void ModbusComponent::makeFace() {
  // The design twin gets no label; m_face stays null there and showFace() does nothing.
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

// The level is dropped: entries of all levels go out through event 112 alike.
void ModbusComponent::journal(int, const QString& text) {
  FireEvent112(text, 0);
}

}  // namespace modbuscomponents
