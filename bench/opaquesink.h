#pragma once
// A receiver of values behind a virtual call that the benchmark's compiler cannot see through:
// its only implementation lives in a file compiled on its own.

#include <QString>

namespace bench {

struct Sink {
  virtual ~Sink() = default;
  virtual int take(int sender, int contact, const QString& text, int value, int type) = 0;
};

// A sink that adds up the values it takes.
Sink* makeOpaqueSink();

}  // namespace bench
