// Persistence of the properties every component shares.

#include "component_base/qovbasicole.h"

namespace component_base {

// Saving and loading differ only in the flag given to PropertyExchange; both run DoPropExchange,
// so one list of keys serves both directions.
void CQovBasicOle::saveProperties(PropertyBag& bag) {
  PropertyExchange px(bag, false);
  DoPropExchange(px);
}

void CQovBasicOle::loadProperties(PropertyBag& bag) {
  PropertyExchange px(bag, true);
  DoPropExchange(px);
}

void CQovBasicOle::DoPropExchange(PropertyExchange& px) {
  ExchangeCommonProperties(px, 0);
}

void CQovBasicOle::ExchangeCommonProperties(PropertyExchange& px, std::uint32_t version) {
  m_exchangeVersion = version;
  // The version is exchanged before the early returns, so it is stored or read even when the
  // common properties are skipped.
  m_loadedVersion = px.exchangeVersion(version);
  if (!m_exchangeCommon) return;
  // With an identifier already set, loading leaves all the fields below untouched, whatever the
  // bag holds; saving does not stop here.
  if (px.isLoading() && m_identifier != 0) return;  // what the host set wins
  // Serves the three keys that have no field here: saving writes 0 under them and loading drops
  // what it reads.
  std::int32_t discarded = 0;
  px.exchange(QStringLiteral("Назваzние"), m_caption, std::nullopt);
  px.exchange(QStringLiteral("Ширина"), m_width, std::nullopt);
  px.exchange(QStringLiteral("Высота"), m_height, std::nullopt);
  px.exchange(QStringLiteral("Лево"), m_left, 0);
  px.exchange(QStringLiteral("Верх"), m_top, 0);
  px.exchange(QStringLiteral("Идентификатор"), m_identifier, 0);
  px.exchange(QStringLiteral("Идент.2"), m_secondIdentifier, 0);
  px.exchange(QStringLiteral("Идент вн.объекта"), discarded, 0);
  discarded = 0;
  px.exchange(QStringLiteral("Левый отступ"), discarded, 0);
  discarded = 0;
  px.exchange(QStringLiteral("Правый отступ"), discarded, 0);
  px.exchange(QStringLiteral("Порядковый номер загрузки"), m_loadOrder, std::nullopt);
  px.exchange(QStringLiteral("Имя канала"), m_channelName, QStringLiteral("№ канала"));
  px.exchange(QStringLiteral("уникальный ID канала"), m_channelUniqueId, std::nullopt);
  px.exchange(QStringLiteral("Подсказка"), m_helpString, QString());
}

}  // namespace component_base
