#pragma once
// The Modbus output: writes each value arriving at contact 1 to a holding register or coil
// (function 6/5, or 16/15 with Multiple; a 32-bit value always takes 16) and sends the outcome
// of the write from contact 2 (0 written, else the quality code).

#include "modbuscomponent.h"

namespace modbuscomponents {

class ModbusOutput : public ModbusComponent {
 public:
  ModbusOutput(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  void takeResult(int quality);

 protected:
  std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                           std::int32_t value, std::int32_t type) override;
  void DoPropExchange(component_base::PropertyExchange& px) override;
  void OnRunStateMessage(platform::WPARAM running) override;

 private:
  void writeValue(double value);
  void showValue();

  std::int32_t m_multiple = 0;
  double m_value = 0;
  bool m_hasValue = false;
  int m_quality = 0;
};

}  // namespace modbuscomponents
