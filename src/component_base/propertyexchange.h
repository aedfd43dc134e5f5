#pragma once
// The medium of property persistence: a key/value bag that a component's property exchange writes
// to (saving) or reads from (loading).

#include <QString>
#include <QVariant>
#include <map>
#include <optional>

namespace component_base {

class PropertyBag {
 public:
  void set(const QString& key, const QVariant& value) { m_values[key] = value; }
  std::optional<QVariant> get(const QString& key) const;
  bool contains(const QString& key) const { return m_values.count(key) != 0; }
  const std::map<QString, QVariant>& values() const { return m_values; }

 private:
  std::map<QString, QVariant> m_values;
};

class PropertyExchange {
 public:
  PropertyExchange(PropertyBag& bag, bool loading) : m_bag(bag), m_loading(loading) {}
  bool isLoading() const { return m_loading; }

  // Saving writes the field; loading reads it, and when the key is absent sets the default, or
  // leaves the field unchanged when there is none.
  void exchange(const QString& key, QString& field, const std::optional<QString>& fallback);
  void exchange(const QString& key, std::int32_t& field,
                const std::optional<std::int32_t>& fallback);
  void exchange(const QString& key, double& field, const std::optional<double>& fallback);
  // The version: saving stores `version`; loading gives back the stored one (or `version`).
  std::uint32_t exchangeVersion(std::uint32_t version);

 private:
  PropertyBag& m_bag;
  bool m_loading;
};

}  // namespace component_base
