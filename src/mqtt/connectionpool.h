#pragma once
// The connections of one process, shared: the components of a station that name the same broker
// and client settings use one connection (a broker allows one connection per client id).

#include <QString>
#include <memory>

#include "mqtt/connection.h"

namespace mqtt {

// User-interface thread. nullptr, with `error`, for settings that can never work.
std::shared_ptr<Connection> sharedConnection(const ConnectionSettings& settings, QString& error);

}  // namespace mqtt
