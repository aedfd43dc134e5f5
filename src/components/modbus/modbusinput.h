#pragma once
// The Modbus input: reads one point of a device every period while the project runs and sends
// the value from contact 1 and its quality (0 good, −1 no answer, −2 no connection, an
// exception code) from contact 2.

#include "modbuscomponent.h"

namespace modbuscomponents {

class ModbusInput : public ModbusComponent {
 public:
  ModbusInput(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  // What the client hands this component (the user-interface thread).
  void takeValue(double value, int quality);

 protected:
  void DoPropExchange(component_base::PropertyExchange& px) override;
  void OnRunStateMessage(platform::WPARAM running) override;

 private:
  void showValue();

  int m_periodMs = 1000;
  double m_value = 0;
  int m_quality = -2;
  bool m_hasValue = false;
};

}  // namespace modbuscomponents
