#pragma once
// What the host keeps for one input contact of a component, whatever its module: whether the run
// records the values arriving there, and the alarm limits they are checked against. Saved with
// the component's element as child elements, which readers that do not know them pass over.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace project {

struct XmlElement;

struct ContactAlarmLimits {
  bool enabled = false;
  // A level that is not set raises nothing.
  std::optional<double> highHigh, high, low, lowLow;
  double deadband = 0;         // >= 0
  std::int64_t onDelayMs = 0;  // 0 … kMaxOnDelayMs
  int priority = 2;            // 1 (highest) … 4
  QString message;
  bool suppressedByDesign = false;
  friend bool operator==(const ContactAlarmLimits&, const ContactAlarmLimits&) = default;
};

struct ContactSetting {
  int contact = 0;  // 1 … 100
  bool record = false;
  ContactAlarmLimits alarm;
  bool isDefault() const { return !record && alarm == ContactAlarmLimits{}; }
  // Something for a run to do: record, or check limits.
  bool isActive() const { return record || alarm.enabled; }
  friend bool operator==(const ContactSetting&, const ContactSetting&) = default;
};

inline constexpr std::int64_t kMaxOnDelayMs = 24LL * 3600 * 1000;
inline constexpr const char* kContactSettingsElement = "ContactSettings";

// The settings of one record, by contact number; contacts at their defaults have no entry.
class ContactSettings {
 public:
  const ContactSetting* find(int contact) const;
  // The setting of `contact` (a default one when it has none).
  ContactSetting of(int contact) const;
  // Stores the setting; one back at its defaults is removed.
  void set(const ContactSetting& setting);
  const std::vector<ContactSetting>& entries() const { return m_entries; }
  bool empty() const { return m_entries.empty(); }
  bool anyActive() const;
  bool records(int contact) const {
    const ContactSetting* s = find(contact);
    return s && s->record;
  }
  friend bool operator==(const ContactSettings&, const ContactSettings&) = default;

 private:
  std::vector<ContactSetting> m_entries;  // by contact number
};

// One child element per contact with settings, after the component's attributes:
//   <ContactSettings Contact="1" Record="True" Alarms="True" HighHigh="0.9" High="0.5"
//     Low="-0.5" LowLow="-0.9" Deadband="0.05" OnDelayMs="200" Priority="2" Message="…"
//     SuppressedByDesign="False"/>
// A level that is not set has no attribute.
void writeContactSettings(XmlElement& component, const ContactSettings& settings);

// The settings of a Component element's children. A value that does not read (a number that is
// none, a priority outside 1 … 4, a contact outside 1 … 100 or named twice) is told to `refused`
// and left at its default (the first ten such, then one line with the count of the others);
// attributes and elements of other names are passed over.
ContactSettings readContactSettings(const pugi::xml_node& component,
                                    const std::function<void(const QString& why)>& refused);

}  // namespace project
