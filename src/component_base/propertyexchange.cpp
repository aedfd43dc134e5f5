/*
 * Moves single named values between a component's fields and a key/value bag, in the direction
 * fixed when the PropertyExchange is made. Saving and loading go through the same calls with the
 * same keys, so a renamed key no longer finds values stored under the old name.
 */
#include "component_base/propertyexchange.h"

namespace component_base {

namespace {
const QString kVersionKey = QStringLiteral("_Version");
}

std::optional<QVariant> PropertyBag::get(const QString& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

void PropertyExchange::exchange(const QString& key, QString& field,
                                const std::optional<QString>& fallback) {
  if (!m_loading) return m_bag.set(key, field);
  if (auto v = m_bag.get(key))
    field = v->toString();
  else if (fallback)
    field = *fallback;
}

void PropertyExchange::exchange(const QString& key, std::int32_t& field,
                                const std::optional<std::int32_t>& fallback) {
  if (!m_loading) return m_bag.set(key, field);
  // Only a missing key brings in the fallback; a stored value that is no number converts to 0.
  if (auto v = m_bag.get(key))
    field = v->toInt();
  else if (fallback)
    field = *fallback;
}

void PropertyExchange::exchange(const QString& key, double& field,
                                const std::optional<double>& fallback) {
  if (!m_loading) return m_bag.set(key, field);
  if (auto v = m_bag.get(key))
    field = v->toDouble();
  else if (fallback)
    field = *fallback;
}

std::uint32_t PropertyExchange::exchangeVersion(std::uint32_t version) {
  if (!m_loading) {
    m_bag.set(kVersionKey, version);
    return version;
  }
  auto v = m_bag.get(kVersionKey);
  // A bag without a version counts as written with the caller's.
  return v ? v->toUInt() : version;
}

}  // namespace component_base
