/*
 * Hands out one running connection per distinct settings, holding only weak references, so a
 * connection ends with its last user and the next request makes a fresh one.
 */
#include "mqtt/connectionpool.h"

#include <vector>

namespace mqtt {

std::shared_ptr<Connection> sharedConnection(const ConnectionSettings& settings, QString& error) {
  static std::vector<std::weak_ptr<Connection>> pool;
  std::erase_if(pool, [](const std::weak_ptr<Connection>& w) { return w.expired(); });
  for (const std::weak_ptr<Connection>& w : pool)
    if (auto c = w.lock(); c && c->settings() == settings) return c;
  auto c = std::make_shared<Connection>(settings);
  if (!c->start()) {
    error = c->error();
    return nullptr;
  }
  pool.push_back(c);
  return c;
}

}  // namespace mqtt
