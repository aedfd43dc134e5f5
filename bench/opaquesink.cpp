/*
 * Hands out one shared adder whose running total carries over between callers.
 */
#include "opaquesink.h"

namespace bench {

namespace {

struct Adder final : Sink {
  int total = 0;
  int take(int, int, const QString&, int value, int) override { return total += value; }
};

}  // namespace

Sink* makeOpaqueSink() {
  static Adder adder;
  // Static storage, so callers must not delete it.
  return &adder;
}

}  // namespace bench
