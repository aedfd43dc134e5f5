// The editor's runs record where the profile's "HistoryUrl" says, as a headless run records with
// --history; a store that cannot be opened is journalled and the run goes on without it.

#include "app/historyfeed.h"
#include "app/host.h"
#include "platform/recordinghistory.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace app {

void Host::startProfileRecording() {
  // A headless run's own recording (--history) is under way already.
  if (!recordsFromProfile() || !platform::recordingHistory().url.isEmpty()) return;
  const QString url = historyUrlFromProfile();
  if (url.isEmpty()) return;
  if (!m_profileHistory)
    m_profileHistory = std::make_unique<HistoryFeed>(
        [this](int level, std::uint32_t code, const QString& text) { journal(level, code, text); });
  history::HistoryLocation where;
  QString error;
  if (!history::parseHistoryUrl(url, where, error) ||
      !m_profileHistory->start(where, session().state().projectPath, recorderOptionsFromProfile(),
                               error))
    journal(2, project::kJournalErrorCode,
            QStringLiteral("history: this run is not recorded: ") + error);
}

void Host::stopProfileRecording() {
  if (m_profileHistory) m_profileHistory->stop();
}

}  // namespace app
