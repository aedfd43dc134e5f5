// The subscription's publishing and sampling intervals from the profile: 1 000 ms and the
// publishing interval unless set, and a value outside its bounds keeps the default and says so.

#include <gtest/gtest.h>

#include "opc/subscriptionrates.h"
#include "platform/profile.h"

namespace opc {
namespace {

const QString kSection = QString::fromLatin1(platform::profile::kSettingsSection);

void set(const char* entry, const QString& value) {
  ASSERT_TRUE(platform::profile::writeString(kSection, QString::fromLatin1(entry), value));
}

TEST(OpcSubscriptionRates, ComeFromTheProfileWithinTheirBounds) {
  struct Case {
    const char *publishing, *sampling;
    double publishingMs, samplingMs;
    int problems;
  };
  const Case cases[] = {
      {"", "", 1000, -1, 0},        // unset: the specified rate, sampled as published
      {"250", "100", 250, 100, 0},  // both set
      {"10", "0", 10, 0, 0},        // the lower bounds; 0 asks for the server's fastest
      {"3600000", "-1", 3600000, -1, 0},
      {"5", "100", 1000, 100, 1},  // too fast: the default
      {"0", "-7", 1000, -1, 2},
      {"3600001", "3600001", 1000, -1, 2},
      {"fast", "", 1000, -1, 0},  // not a number: as if unset
  };
  for (const Case& c : cases) {
    set("OpcPublishingIntervalMs", QString::fromLatin1(c.publishing));
    set("OpcSamplingIntervalMs", QString::fromLatin1(c.sampling));
    QStringList problems;
    const SubscriptionRates rates = subscriptionRatesFromProfile(problems);
    EXPECT_EQ(rates.publishingMs, c.publishingMs) << c.publishing;
    EXPECT_EQ(rates.samplingMs, c.samplingMs) << c.sampling;
    EXPECT_EQ(problems.size(), c.problems) << c.publishing << " " << c.sampling;
  }
  set("OpcPublishingIntervalMs", "");
  set("OpcSamplingIntervalMs", "");
}

}  // namespace
}  // namespace opc
