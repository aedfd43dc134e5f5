#pragma once
// How often the OPC client's subscriptions report and sample: one publishing interval for every
// server's subscription, one sampling interval for every item (a queue of one value each).

#include <QString>
#include <QStringList>

namespace opc {

struct SubscriptionRates {
  double publishingMs = 1000;
  double samplingMs = -1;  // negative: the publishing interval
};

// The bounds a setting must keep, in milliseconds. The server may revise the intervals within
// them to what it supports.
inline constexpr int kMinPublishingMs = 10, kMaxPublishingMs = 3600000;
inline constexpr int kMaxSamplingMs = 3600000;

// From the profile's "Settings": "OpcPublishingIntervalMs" (1 000) and "OpcSamplingIntervalMs"
// (−1, the publishing interval; 0 asks the server for its fastest). A value outside its bounds
// keeps the default, and `problems` gets a line for the journal.
SubscriptionRates subscriptionRatesFromProfile(QStringList& problems);

}  // namespace opc
