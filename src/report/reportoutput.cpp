/*
 * Settles the file name before a report is written and checks that the needed Office application
 * is registered. chooseOutput updates the path in the state and returns the path to write, which
 * may differ from it.
 */
#include "report/reportoutput.h"

#include <QFileInfo>

#include "automation/classregistry.h"
#include "platform/messagebox.h"
#include "report/reportpaths.h"

namespace report {

QString chooseOutput(const ReportSettings& settings, ReportState& state, const QString& templ,
                     ReportUi& ui) {
  const QString extension = defaultExtension(settings.reportType, templ);
  ExistingReport choice = ExistingReport::Replace;
  if (settings.autoName) {
    // No name received yet gives the bare extension, a file of the current directory; a Word
    // report is not written then.
    if (settings.reportType != kWordReport || !state.reportPath.isEmpty())
      state.reportPath = withDefaultExtension(state.reportPath, extension);
    // Only an automatic name leads to this question; without an existing file the choice stays
    // Replace.
    if (!state.reportPath.isEmpty() && QFileInfo::exists(state.reportPath))
      choice = ui.chooseForExisting(state.reportPath);
  } else {
    const QString chosen = ui.saveFileName(settings.reportType);
    // A cancelled dialog also clears the path of the previous report.
    state.reportPath = chosen.isEmpty() ? QString() : withDefaultExtension(chosen, extension);
  }
  if (templ.isEmpty() || state.reportPath.isEmpty() || choice == ExistingReport::Keep) return {};
  // If /r/a.txt is kept and /r/a(2).txt is free, the latter is returned while the state still
  // holds /r/a.txt.
  return choice == ExistingReport::KeepAndCreateNew ? numberedName(state.reportPath)
                                                    : state.reportPath;
}

bool officeClassAvailable(const char* progId) {
  platform::Guid clsid;
  if (automation::succeeded(
          automation::classes::clsidFromProgId(QString::fromLatin1(progId), &clsid)))
    return true;
  platform::messageBox(QStringLiteral("Невозможно сохранить отчет в выбранном формате!"), {},
                       platform::MB_OK);
  return false;
}

}  // namespace report
