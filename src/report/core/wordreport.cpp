#include "report/core/wordreport.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "office/richtext/richtext.h"
#include "platform/regularfile.h"
#include "report/core/filelock.h"
#include "report/core/officescripts.h"
#include "report/core/reportoutput.h"
#include "report/core/templatetext.h"
#include "report/core/wordtext.h"

namespace report {

namespace {

// Which file a path names now: Word's save replaces a report by a new file, so a changed
// identity tells that the build wrote it.
std::optional<std::pair<dev_t, ino_t>> identityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

QString richTextCopyName(const QString& templ) {
  qsizetype at = templ.indexOf(QStringLiteral(".docx"));
  if (at < 0) at = templ.indexOf(QStringLiteral(".doc"));
  return at < 0 ? QString() : templ.left(at) + QStringLiteral(".rtf");
}

QString generateWordReport(const ReportSettings& settings, ReportState& state,
                           const ValuesDatabase& values, const QString& templ, ReportUi& ui,
                           ScriptRunner* scripts, const ReportJournal& journal) {
  if (!officeClassAvailable("Word.Application")) return {};
  const QString output = chooseOutput(settings, state, templ, ui, journal);
  if (output.isEmpty() || !scripts) return {};
  if (lockedByAnotherProgram(templ) || lockedByAnotherProgram(state.reportPath)) return {};
  const QString copyName = richTextCopyName(templ);
  if (copyName.isEmpty()) return {};
  // Word would wait on a FIFO until its time ran out, and read a device without end.
  if (!platform::isRegularFile(templ)) {
    note(journal,
         QStringLiteral("Отчет %1 не записан: шаблон %2 - не обычный файл").arg(output, templ));
    return {};
  }
  // The rich text copy lives in a folder of its own rather than beside the template, where it
  // would replace (and then delete) a file of that name the user keeps there.
  QTemporaryDir work;
  if (!work.isValid()) return {};
  const QString rtf = work.filePath(QFileInfo(copyName).fileName());

  scripts->run(conversionScript(templ, rtf), QStringLiteral("MakeRTFFile"));
  office::RichText text;
  // Word could not convert the template (its script error was shown): no report at all rather
  // than an empty one.
  if (!text.load(rtf)) return {};
  fillRichText(text, values);
  if (settings.replaceLeftovers)
    replaceRichTextLeftovers(text, settings.clipboardVariable.isEmpty()
                                       ? QString()
                                       : markerOf(settings.clipboardVariable));
  if (!text.save(rtf)) return {};

  // Word's save replaces an existing report whole, so the old one stays until the new one is
  // complete.
  const auto before = identityOf(output);
  scripts->run(buildScript(rtf, output, state.reportPath, settings.clipboardVariable),
               QStringLiteral("MakeRTFFile"));
  const auto after = identityOf(output);
  if (!after || after == before) return {};
  if (settings.show) ui.openFile(output);
  return output;
}

}  // namespace report
