#pragma once
// The report's dialogs on the desktop: dialog 107 for an existing report file, the save dialogs,
// the current values (dialog 106), opening files with their default applications, the clipboard.

#include <QDialog>
#include <memory>

#include "report/core/reportui.h"

class QButtonGroup;

namespace report {

std::unique_ptr<ReportUi> makeDialogReportUi();

// Dialog 106 "Текущие значения": a two-column table of the entries under the header "Переменная",
// "Значение" (an empty database shows no rows and no header), and OK.
std::unique_ptr<QDialog> makeCurrentValuesDialog(const std::vector<VarS>& entries);

// Dialog 107 "Создание файла отчета" for the existing file `path`; its choice after it ends.
class ChooseFileDialog : public QDialog {
 public:
  explicit ChooseFileDialog(const QString& path);
  // Closing the dialog without OK keeps the existing file.
  ExistingReport choice() const;

 private:
  QButtonGroup* m_choices;
};

// The save dialog's filter of a report type.
QString saveFilter(int reportType);

}  // namespace report
