#pragma once
// The scripts a report runs to have Word and Excel convert, build, show and paste into its
// documents. Every line ends with a line feed; file and variable names go in as proper string
// literals, so a name cannot end a literal early and become script code.

#include <QString>

namespace report {

// MakeRTFFile: the Word template saved as the rich text copy.
QString conversionScript(const QString& templatePath, const QString& rtfPath);
// MakeRTFFile: the rich text copy saved as the report, .docx when the report path says so and
// .doc otherwise, with the clipboard pasted at the clipboard marker.
QString buildScript(const QString& rtfPath, const QString& outputPath, const QString& reportPath,
                    const QString& clipboardVariable);
// ShowReportWord: the report opened in a visible Word.
QString showScript(const QString& reportPath);
// PasteFromBufferWord / PasteFromBufferExcel: the clipboard pasted at the marker of `name`, the
// report saved, then shown (show) or the application closed.
QString wordPasteScript(const QString& reportPath, const QString& name, bool show);
QString excelPasteScript(const QString& reportPath, const QString& name, bool show);

}  // namespace report
