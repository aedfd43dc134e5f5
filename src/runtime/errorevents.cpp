// A component's report of an error in what the user gave it (event 112: the text it shows, and a
// position in what the user wrote, 0-based), as the formula component sends for an expression it
// cannot parse. The component shows the error on its face; the journal keeps it under the
// component's caption, so the error of a component on a hidden page or in a headless run is
// found afterwards.

#include "project/common.h"
#include "project/projectloader.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"
#include "runtime/hostservices.h"

namespace runtime {

void registerErrorHandlers() {
  registerEventHandler(112, 112, [](ComponentEvent& e) {
    const project::CCommon& common = e.common();
    HostServices* host = hostServices();
    if (!host || !common.isValidIndex(e.record) || e.args.empty()) return;
    const QString text = e.args[0].toText();
    host->journal(1, project::kJournalErrorCode,
                  QStringLiteral("Компонент %1: %2")
                      .arg(common.record(e.record).caption,
                           text.isEmpty() ? QStringLiteral("ошибка") : text));
  });
}

}  // namespace runtime
