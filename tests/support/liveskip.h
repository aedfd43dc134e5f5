// A test that needs something outside the program (a display, the OPC UA test server) skips
// without it and says why. In CI (CI=true) it fails instead: there everything it needs is meant
// to be installed, so a missing install step shows rather than passing unseen.
#pragma once

#include <gtest/gtest.h>

#include <QString>

namespace testsupport {
inline bool inCi() {
  return qEnvironmentVariable("CI") == QLatin1String("true");
}
}  // namespace testsupport

// Skips (fails in CI) with `why`, a text, unless `ready`; use in a test body or a fixture's SetUp.
#define REQUIRE_LIVE(ready, why)                                                  \
  do {                                                                            \
    if (!(ready)) {                                                               \
      if (::testsupport::inCi())                                                  \
        GTEST_FAIL() << "needs " << (why) << " (in CI a live test may not skip)"; \
      GTEST_SKIP() << "needs " << (why);                                          \
    }                                                                             \
  } while (0)
