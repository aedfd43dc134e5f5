#pragma once
// The shared part of the measurement components: the twin, contacts, typed properties that are
// shown in the properties pane and persisted by one exchange, and the array side of the bus.
// As with every component, the design twin carries the links; it hands what it receives to its
// operator twin, which has the face.

#include <QStringList>
#include <functional>
#include <span>
#include <vector>

#include "component_base/fieldproperties.h"
#include "component_base/qovbasicole.h"
#include "platform/widgets/windowops.h"

namespace measurement {

component_base::ComponentModuleState& moduleState();

// Contact types used here (the host's numbering).
enum : int {
  kOutSignal = 1,
  kInSignal = 2,
  kOutBool = 3,
  kOutArray = 5,
  kInArray = 6,
  kInAny = 12,
};

struct ContactSpec {
  int number;
  const char* name;
  const char* hint;
  bool input;
  int type;
};

class MeasurementComponent : public component_base::CQovBasicOle {
 public:
  MeasurementComponent(const platform::Guid& clsid, const automation::ControlCreateParams& params);

  // What last left each output contact (for tests and the face).
  bool hasOutput(int contact) const;
  float outputValue(int contact) const;

 protected:
  template <class T>
  T* twinAs() const {
    return dynamic_cast<T*>(
        platform::targetFromHandle(static_cast<platform::HWND>(m_secondIdentifier)));
  }
  int createWithContacts(const QString& name, std::span<const ContactSpec> contacts,
                         int designHeight, int faceWidth, int faceHeight);

  // Properties: served by dispid, kept to their range, persisted under their names and, when
  // changed through the dispatch interface, followed by settingsChanged().
  component_base::FieldProperties& fields() { return m_fields; }
  virtual void settingsChanged() {}

  // Sending while running: a float (also kept for value requests) or an array of floats. A
  // float is reported while the component reports its values (0x4D9); an array only when
  // `reported` (a result a face draws, not a signal block passed on).
  void sendFloat(int contact, float value);
  void sendBool(int contact, bool value);
  void sendFloats(int contact, std::span<const float> values, bool reported = false);

  // Receiving: floats and integers from RefreshData, arrays from RefreshData2.
  virtual void onValue(int /*contact*/, double /*value*/) {}
  virtual void onArray(int /*contact*/, std::span<const float> /*values*/) {}

  std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                           std::int32_t value, std::int32_t type) override;
  std::int32_t RefreshData2(std::int32_t sender, std::int32_t contact, const QString& text,
                            std::int32_t arrayRef, std::int32_t count, std::int32_t code) override;
  void DoPropExchange(component_base::PropertyExchange& px) override;

  component_base::ContactDescriptor* contact(int number);

 private:
  component_base::FieldProperties m_fields{*this, [this] { settingsChanged(); }};
};

}  // namespace measurement
