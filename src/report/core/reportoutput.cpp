/*
 * Settles the path a report is written to and announces a refused one. chooseOutput completes the
 * automatic name or asks for one, keeps it in ReportState, and passes the result to
 * reportTargetAllowed, which turns a reason from targetRefusal into a journal line and a message.
 * When a numbered copy is chosen, the returned path differs from state.reportPath, which keeps the
 * original name.
 */
#include "report/core/reportoutput.h"

#include <QFileInfo>

#include "automation/classregistry.h"
#include "platform/messagebox.h"
#include "report/core/reportpaths.h"
#include "report/core/reporttarget.h"

namespace report {

namespace {

const QString kCannotSave = QStringLiteral("Невозможно сохранить отчет в выбранном формате!");

bool refuse(const QString& path, const QString& why, const ReportJournal& journal) {
  note(journal, QStringLiteral("Отчет %1 не записан: %2").arg(path, why));
  platform::messageBox(kCannotSave, {}, platform::MB_OK);
  return false;
}

}  // namespace

void note(const ReportJournal& journal, const QString& text) {
  if (journal) journal(text);
}

bool reportTargetAllowed(const QString& path, const ReportSettings& settings,
                         const ReportJournal& journal) {
  const QString why = targetRefusal(path, settings.reportType, settings.autoName, ownFolders());
  return why.isEmpty() || refuse(path, why, journal);
}

QString chooseOutput(const ReportSettings& settings, ReportState& state, const QString& templ,
                     ReportUi& ui, const ReportJournal& journal) {
  ExistingReport choice = ExistingReport::Replace;
  if (settings.autoName) {
    // A name the name contact refused writes nothing until a usable one arrives.
    if (!state.refusal.isEmpty()) {
      refuse(state.reportPath, state.refusal, journal);
      return {};
    }
    // No name received yet gives the bare extension, a file of the current directory; a Word
    // report is not written then.
    if (settings.reportType != kWordReport || !state.reportPath.isEmpty())
      state.reportPath = withReportExtension(state.reportPath, settings.reportType, templ);
    if (!state.reportPath.isEmpty()) {
      // Refused before dialog 107 asks about a file that would not be written anyway.
      if (!reportTargetAllowed(state.reportPath, settings, journal)) return {};
      // A path from the save dialog never gets this question, so its choice stays at Replace.
      if (QFileInfo::exists(state.reportPath)) choice = ui.chooseForExisting(state.reportPath);
    }
  } else {
    // A cancelled dialog also empties the path left in the state by an earlier report.
    const QString chosen = ui.saveFileName(settings.reportType);
    state.reportPath =
        chosen.isEmpty() ? QString() : withReportExtension(chosen, settings.reportType, templ);
  }
  // The template is tested this late, so without one the path in the state is still updated.
  if (templ.isEmpty() || state.reportPath.isEmpty() || choice == ExistingReport::Keep) return {};
  const QString output = choice == ExistingReport::KeepAndCreateNew ? numberedName(state.reportPath)
                                                                    : state.reportPath;
  // The numbered name and a path from the save dialog are checked only here. A dangling symbolic
  // link counts as free for numberedName, and this check refuses it.
  return reportTargetAllowed(output, settings, journal) ? output : QString();
}

bool officeClassAvailable(const char* progId) {
  platform::Guid clsid;
  if (automation::succeeded(
          automation::classes::clsidFromProgId(QString::fromLatin1(progId), &clsid)))
    return true;
  platform::messageBox(kCannotSave, {}, platform::MB_OK);
  return false;
}

}  // namespace report
