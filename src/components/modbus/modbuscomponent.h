#pragma once
// What the Modbus input and output share: the device's address (host, port, unit), the point
// (table, address, data type, word order, scale, offset) as properties, the face, and the
// journal of their connection through event 112.

#include <QPointer>
#include <utility>
#include <vector>

#include "component_base/fieldproperties.h"
#include "component_base/qovbasicole.h"
#include "modbus/point.h"

class QLabel;

namespace modbuscomponents {

using Choices = std::vector<std::pair<const char*, int>>;

component_base::ComponentModuleState& moduleState();

class ModbusComponent : public component_base::CQovBasicOle {
 public:
  ModbusComponent(const platform::Guid& clsid, const automation::ControlCreateParams& params,
                  bool output);
  ~ModbusComponent() override;

 protected:
  // The properties both have, dispids 10 … 18.
  void addAddressProperties();
  void exchangeAddress(component_base::PropertyExchange& px);
  modbus::Endpoint endpoint() const;
  modbus::Point point() const;
  // "HR 1 uint16", as the face and the help line show the point.
  QString pointText() const;
  void makeFace();
  void showFace(const QString& text);
  void journal(int level, const QString& text);
  void stopClient();  // leaves the client; no value arrives afterwards

  int m_subscriber = -1;

 private:
  void addChoice(automation::DISPID id, const QString& name, const QString& label,
                 const Choices& choices, int& field);

  bool m_output;
  QString m_host;
  int m_port = 502;
  int m_unit = 1;
  int m_table = 0;
  int m_address = 0;
  int m_type = 1;  // uint16
  int m_order = 0;
  double m_scale = 1;
  double m_offset = 0;
  QPointer<QLabel> m_face;
  component_base::FieldProperties m_fields{*this};  // persisted by the component itself
};

// The short names the face shows: "HR", "IR", "Coil", "DI"; "int16" … "float32".
QString tableName(int table);
QString typeName(int type);

}  // namespace modbuscomponents
