#include "opc/subscriptionrates.h"

#include <climits>

#include "platform/profile.h"

namespace opc {

namespace {

// The entry, or `fallback` when it is absent or outside [low, high].
int boundedEntry(const QString& entry, int fallback, int low, int high, QStringList& problems) {
  const QString section = QString::fromLatin1(platform::profile::kSettingsSection);
  // An absent entry reads as the sentinel, which no bound admits.
  const int value = platform::profile::getInt(section, entry, INT_MIN);
  if (value == INT_MIN) return fallback;
  if (value >= low && value <= high) return value;
  problems << QStringLiteral("Параметр %1 = %2 вне пределов %3…%4: взято %5.")
                  .arg(entry)
                  .arg(value)
                  .arg(low)
                  .arg(high)
                  .arg(fallback);
  return fallback;
}

}  // namespace

SubscriptionRates subscriptionRatesFromProfile(QStringList& problems) {
  SubscriptionRates rates;
  rates.publishingMs = boundedEntry(QStringLiteral("OpcPublishingIntervalMs"), 1000,
                                    kMinPublishingMs, kMaxPublishingMs, problems);
  rates.samplingMs =
      boundedEntry(QStringLiteral("OpcSamplingIntervalMs"), -1, -1, kMaxSamplingMs, problems);
  return rates;
}

}  // namespace opc
