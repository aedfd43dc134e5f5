#include "report/core/reportui.h"

namespace report {

ExistingReport RecordingReportUi::chooseForExisting(const QString& path) {
  asked.push_back(path);
  return existingAnswer;
}

QString RecordingReportUi::saveFileName(int) {
  return saveAnswer;
}

void RecordingReportUi::showCurrentValues(const std::vector<VarS>& entries) {
  // A long headless run shows the dialog on every pulse: only the latest few are kept.
  if (shownValues.size() >= 16) shownValues.erase(shownValues.begin());
  shownValues.push_back(entries);
}

}  // namespace report
