/*
 * Composes the text of scripts that drive Word and Excel through their automation objects; nothing
 * is run here. Each builder lists the lines of one script function and joined() turns them into a
 * single text. A Word report uses two of them in order: conversionScript saves the template as
 * rich text, then buildScript opens that copy. The names after "Function" in the show and paste
 * scripts are also passed to the runner in generation.cpp, so both places must change together.
 */
#include "report/core/officescripts.h"

#include <QStringList>

#include "automation/scriptliteral.h"

namespace report {

namespace {

using automation::scriptStringLiteral;

// The last line gets its line feed too, which a plain join with a separator would leave out.
QString joined(const QStringList& lines) {
  QString out;
  for (const QString& line : lines) out += line + u'\n';
  return out;
}

// Continues a SaveAs call after its file name and format, hence the leading comma. The arguments
// are positional, so their number and order must stay as they are.
const QString kSaveArguments =
    QStringLiteral(", False, \"\", True, \"\", False, False, False, False, False");

// Lines 2 to 12 of the build script: open, find the marker in the whole text, paste there.
QStringList openAndPaste(const QString& path, const QString& name) {
  // For the name "Buf" the text searched for is "&Buf/&". Find runs once, so one marker at most is
  // replaced, and without a match the deletion and the paste are both skipped. Word is left
  // running with the document open: the caller must add the lines that save and then quit or show
  // it.
  return {QStringLiteral("Set Word = CreateObject(\"Word.Application\")"),
          QStringLiteral("Word.Documents.Open ") + scriptStringLiteral(path),
          QStringLiteral("Word.ActiveWindow.Selection.WholeStory"),
          QStringLiteral("Word.ActiveWindow.Selection.Find.ClearFormatting"),
          QStringLiteral("Word.ActiveWindow.Selection.Find.Text = ") +
              scriptStringLiteral(u'&' + name + QStringLiteral("/&")),
          QStringLiteral("If Word.ActiveWindow.Selection.Find.Execute = True Then"),
          QStringLiteral("Word.ActiveWindow.Selection.Delete"),
          QStringLiteral("Word.ActiveWindow.Selection.EndOf"),
          QStringLiteral("Word.ActiveWindow.Selection.Paste"),
          QStringLiteral("End If"),
          QStringLiteral("Word.ActiveWindow.Selection.EndOf")};
}

// Expects the variable Word set earlier in the same script. Close comes before Quit and saves
// pending changes; dropping the object variable alone would leave an invisible Word running.
const QStringList kWordQuit = {QStringLiteral("Word.ActiveDocument.Close True"),
                               QStringLiteral("Word.Quit True"),
                               QStringLiteral("Set Word = Nothing")};

}  // namespace

// Format 6 is Word's rich text format, so the copy is rich text whatever extension rtfPath has.
QString conversionScript(const QString& templatePath, const QString& rtfPath) {
  QStringList lines{QStringLiteral("Function MakeRTFFile(param)"),
                    QStringLiteral("Set Word = CreateObject(\"Word.Application\")"),
                    QStringLiteral("Word.Documents.Open ") + scriptStringLiteral(templatePath),
                    QStringLiteral("Word.ActiveDocument.SaveAs ") + scriptStringLiteral(rtfPath) +
                        QStringLiteral(", 6") + kSaveArguments};
  lines << kWordQuit << QStringLiteral("end Function");
  return joined(lines);
}

// The format follows reportPath although the file is saved to outputPath: "a.docx" as the report
// path gives 12 and "a.doc" gives 0, whatever outputPath is called.
QString buildScript(const QString& rtfPath, const QString& outputPath, const QString& reportPath,
                    const QString& clipboardVariable) {
  // Word's document format 0, its XML document format 12.
  const QString format =
      reportPath.contains(QStringLiteral(".docx")) ? QStringLiteral("12") : QStringLiteral("0");
  QStringList lines{QStringLiteral("Function MakeRTFFile(param)")};
  // The paste comes before SaveAs, so the file at outputPath already holds the clipboard's
  // content.
  lines << openAndPaste(rtfPath, clipboardVariable)
        << QStringLiteral("Word.ActiveDocument.SaveAs ") + scriptStringLiteral(outputPath) +
               QStringLiteral(", ") + format + kSaveArguments
        << QStringLiteral("Word.ActiveWindow.View.Type = 3") << kWordQuit
        << QStringLiteral("end Function");
  return joined(lines);
}

// Word started by automation is hidden until Visible is set. The script has no quit lines, so the
// window stays open for the user.
QString showScript(const QString& reportPath) {
  return joined({QStringLiteral("Function ShowReportWord(param)"),
                 QStringLiteral("Set Word = CreateObject(\"Word.Application\")"),
                 QStringLiteral("Word.Documents.Open ") + scriptStringLiteral(reportPath),
                 QStringLiteral("Word.Visible = True"), QStringLiteral("end Function")});
}

QString wordPasteScript(const QString& reportPath, const QString& name, bool show) {
  QStringList lines{QStringLiteral("Function PasteFromBufferWord(param)")};
  lines << openAndPaste(reportPath, name)
        << QStringLiteral("Word.ActiveDocument.SaveAs ") + scriptStringLiteral(reportPath);
  // The report is already saved at this point, so both branches leave the pasted content in the
  // file; they differ only in whether Word stays open.
  if (show)
    lines << QStringLiteral("Word.Visible = True");
  else
    lines << kWordQuit;
  lines << QStringLiteral("end Function");
  return joined(lines);
}

// Emptying the found cell removes its whole content, including any text around the marker, and the
// paste then starts at that active cell.
QString excelPasteScript(const QString& reportPath, const QString& name, bool show) {
  QStringList lines{QStringLiteral("Function PasteFromBufferExcel(param)"),
                    QStringLiteral("Set Excel = CreateObject(\"Excel.Application\")"),
                    QStringLiteral("Excel.Workbooks.Open ") + scriptStringLiteral(reportPath),
                    QStringLiteral("If Excel.Cells.Find (") +
                        scriptStringLiteral(u'&' + name + QStringLiteral("/&")) +
                        QStringLiteral(").Activate = True Then"),
                    QStringLiteral("Excel.ActiveCell.FormulaR1C1 = \"\""),
                    QStringLiteral("Excel.ActiveSheet.Paste"),
                    QStringLiteral("Excel.Range(\"A1\").Select"),
                    QStringLiteral("End If"),
                    QStringLiteral("Excel.ActiveWorkbook.Save")};
  // Save has run before this choice, so closing the workbooks finds no unsaved changes to ask
  // about.
  if (show)
    lines << QStringLiteral("Excel.Visible = True");
  else
    lines << QStringLiteral("Excel.Workbooks.Close") << QStringLiteral("Excel.Quit")
          << QStringLiteral("Set Excel = Nothing");
  lines << QStringLiteral("end Function");
  return joined(lines);
}

}  // namespace report
