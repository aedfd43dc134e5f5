#pragma once
// Where a station finds its broker: "mqtt://host:port" or "mqtts://host:port" (TLS). The
// environment's STENDOR_MQTT_URL, when set, points every station of a deployment (or a test) at
// one broker whatever the project says.

#include <QString>
#include <optional>

namespace mqtt {

struct BrokerAddress {
  QString host;
  int port = 1883;
  bool tls = false;
};

inline constexpr const char* kBrokerUrlVariable = "STENDOR_MQTT_URL";
inline constexpr const char* kDefaultBrokerUrl = "mqtt://127.0.0.1:1883";

// nullopt for another scheme, a missing host, a path, credentials in the address or a bad port.
std::optional<BrokerAddress> parseBrokerUrl(const QString& url);

// The environment's address when it is set, else `configured`, else the project's broker, else
// the default.
QString effectiveBrokerUrl(const QString& configured);

// The project's broker ("MqttBroker" of its CompileParams; empty: none), set at the run start.
void setProjectBrokerUrl(const QString& url);

}  // namespace mqtt
