#pragma once
// The OPC input component: names one OPC value and its backup sources (hosts, servers and items
// as ';'-lists), shows what the OPC client hands it (value, quality, time) and sends the value
// from contact 1. A value arriving at contact 2 asks the host to write it to the sources.

#include <QPointer>

#include "automation/opcvaluetarget.h"
#include "component_base/fieldproperties.h"
#include "component_base/qovbasicole.h"

class QLabel;

namespace opcinput {

component_base::ComponentModuleState& moduleState();

class OpcInput : public component_base::CQovBasicOle, public automation::IOpcValueTarget {
 public:
  OpcInput(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  // Method 15: a value from the OPC client.
  void takeValue(const automation::Variant& value, std::uint16_t quality);
  // The OPC client's direct calls (members 9, 10 and 15).
  bool namesItemsAndServers() const override { return !m_items.isEmpty() && !m_servers.isEmpty(); }
  void takeOpcValue(const automation::Variant& value, std::uint16_t quality) override {
    takeValue(value, quality);
  }

 protected:
  std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                           std::int32_t value, std::int32_t type) override;
  void DoPropExchange(component_base::PropertyExchange& px) override;

 private:
  // Brings the face's text up to the last value, or leaves that until the face is shown.
  void showValue();
  // Asks the host (event 130) to write the value to every source.
  void requestWrite(const automation::Variant& value);

  QString m_items, m_servers, m_hosts;
  std::int32_t m_output = 0;
  automation::Variant m_value;
  std::uint16_t m_quality = 64;
  qint64 m_timeMs = -1;  // when the last value came, UTC milliseconds; -1 before the first
  QPointer<QLabel> m_face;
  bool m_faceBehind = false;  // the face was hidden when its text last changed
  component_base::FieldProperties m_fields{*this};  // persisted by DoPropExchange
};

}  // namespace opcinput
