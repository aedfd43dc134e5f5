#pragma once
// What a report asks the user or the desktop for. The module installs its dialogs; headless runs
// and tests get the recording answers below, so nothing waits for a person.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "report/core/valuesdatabase.h"

namespace report {

// Dialog 107's choices for an existing report file.
enum class ExistingReport { Replace = 0, Keep = 1, KeepAndCreateNew = 2 };

class ReportUi {
 public:
  virtual ~ReportUi() = default;
  // The report file exists: replace it, keep it, or keep it and write a numbered one.
  virtual ExistingReport chooseForExisting(const QString& path) = 0;
  // The save dialog of a report type: the chosen path, or "" when cancelled.
  virtual QString saveFileName(int reportType) = 0;
  // Opens a file with its default application.
  virtual void openFile(const QString& path) = 0;
  // The current values dialog (modal), showing these entries.
  virtual void showCurrentValues(const std::vector<VarS>& entries) = 0;
  // The clipboard as plain text; nullopt when it is not available.
  virtual std::optional<QString> clipboardText() = 0;
};

// Answers without a person: dialog 107 as if OK were pressed on its initial choice (replace), the
// save dialog cancelled, the clipboard unavailable; files opened and dialogs shown are recorded.
class RecordingReportUi : public ReportUi {
 public:
  ExistingReport chooseForExisting(const QString& path) override;
  QString saveFileName(int reportType) override;
  void openFile(const QString& path) override { opened.push_back(path); }
  void showCurrentValues(const std::vector<VarS>& entries) override;
  std::optional<QString> clipboardText() override { return clipboard; }

  ExistingReport existingAnswer = ExistingReport::Replace;
  QString saveAnswer;
  std::optional<QString> clipboard;
  QStringList asked;   // the paths dialog 107 was shown for
  QStringList opened;  // the files opened
  std::vector<std::vector<VarS>> shownValues;
};

}  // namespace report
