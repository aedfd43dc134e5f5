// The module of the MQTT components: registration, class objects and icons.

#include "automation/moduleexports.h"
#include "mqttinput.h"
#include "mqttoutput.h"

using namespace automation;

namespace {

constexpr const char* kMqttInput = "{5A1C0201-3B6E-4F1A-8D52-6C0E9A4B2F01}";
constexpr const char* kMqttOutput = "{5A1C0202-3B6E-4F1A-8D52-6C0E9A4B2F02}";

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  static ControlFactory<mqttcomponents::MqttInput> input(
      *platform::Guid::parse(QString::fromLatin1(kMqttInput)));
  static ControlFactory<mqttcomponents::MqttOutput> output(
      *platform::Guid::parse(QString::fromLatin1(kMqttOutput)));
  static const ModuleClassEntry entries[] = {
      {{kMqttInput, "QOV.MQTTInput.1", "MQTT вход"}, &input},
      {{kMqttOutput, "QOV.MQTTOutput.1", "MQTT выход"}, &output},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.MQTTInput.1", "MQTT вход", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
