// Fuzz target for the script engine: any text added as code, and every procedure it defines run,
// must end in a result or an error, never a crash, a hang or unbounded memory.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdint>

#include "automation/classregistry.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"
#include "recorder/recorder.h"
#include "script/engine.h"

namespace {

struct Harness {
  Harness() {
    qputenv("STENDOR_HOME", home.path().toUtf8());
    platform::registry::resetCache();
    automation::classes::resetCache();
    platform::setHeadless(true);
    // The recording applications, so that CreateObject and member chains are fuzzed too.
    automation::classes::registerModule(QStringLiteral(STENDOR_SCRIPT_RECORDER));
  }
  QTemporaryDir home;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static Harness harness;
  recorder::clear();  // the log of calls would otherwise grow with every input
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  script::Engine engine;
  engine.setStepBudget(200'000);
  if (automation::failed(engine.addCode(text))) return 0;
  static const QRegularExpression procedure(QStringLiteral("(?:function|sub)\\s+(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
  const automation::Variant arg = automation::Variant::text(QStringLiteral("arg"));
  int runs = 0;
  for (auto it = procedure.globalMatch(text); it.hasNext() && runs < 8; ++runs)
    engine.run(it.next().captured(1), {&arg, 1}, nullptr);
  return 0;
}
