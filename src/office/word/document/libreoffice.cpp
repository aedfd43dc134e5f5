/*
 * Converts a document by running an external office program on a copy of it in a temporary
 * directory. Input, profile and output all live there and go when the function returns. The exit
 * status is checked first, then the output file, and only then is the target written, so a failed
 * run never reaches the target. All failures leave through failWith, which fills *error when there
 * is one.
 */
#include "office/word/document/libreoffice.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/atomicfile.h"

namespace office {

namespace {

bool failWith(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// Ends the run's whole session: soffice is a wrapper that starts the real office process.
void killSession(QProcess& process) {
  // A negative pid signals the whole process group, whose id equals the child's pid because the
  // child called setsid. Without the test, a pid of 0 would signal this program's own group.
  const qint64 pid = process.processId();
  if (pid > 0) ::kill(static_cast<pid_t>(-pid), SIGKILL);
  process.kill();
  process.waitForFinished(5000);
}

}  // namespace

QString findLibreOffice() {
  return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool convertDocument(const Conversion& conversion, const QString& source, const QString& filter,
                     const QString& target, QString* error) {
  if (conversion.program.isEmpty()) return failWith(error, QStringLiteral("soffice not found"));
  QTemporaryDir work;
  if (!work.isValid()) return failWith(error, work.errorString());
  // The source goes in under a plain name: the output is named after it, and a name that begins
  // with "-" would read as an option.
  const QString suffix = QFileInfo(source).suffix().toLower();
  // "Report.DOC" is copied as "document.doc"; a source without a suffix becomes plain "document".
  const QString input =
      work.filePath(QStringLiteral("document") + (suffix.isEmpty() ? QString() : u'.' + suffix));
  if (!QFile::copy(source, input))
    return failWith(error, QStringLiteral("cannot read %1").arg(source));
  // A directory apart from the input keeps the two files distinct when both have the same
  // extension, as in rtf to rtf.
  const QString outDir = work.filePath(QStringLiteral("out"));
  // The option takes a URL, not a path, so characters such as spaces have to be percent-encoded.
  const QString profile =
      QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded);

  QProcess process;
  process.setProgram(conversion.program);
  process.setArguments({QStringLiteral("-env:UserInstallation=") + profile,
                        QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), filter,
                        QStringLiteral("--outdir"), outDir, input});
  // A program that tries to read input meets the end of the file at once instead of waiting until
  // the timeout.
  process.setStandardInputFile(QProcess::nullDevice());
  // Error output joins normal output, so the failure messages below can quote both.
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Runs in the child before the program starts; killSession depends on it to reach the processes
  // the child starts.
  process.setChildProcessModifier([] { ::setsid(); });
  process.start();
  if (!process.waitForStarted())
    return failWith(
        error,
        QStringLiteral("cannot start %1: %2").arg(conversion.program, process.errorString()));
  if (!process.waitForFinished(conversion.timeoutMs)) {
    killSession(process);
    return failWith(error, QStringLiteral("the conversion to %1 took longer than %2 ms")
                               .arg(filter)
                               .arg(conversion.timeoutMs));
  }
  const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return failWith(error, QStringLiteral("the conversion to %1 failed (exit code %2): %3")
                               .arg(filter)
                               .arg(process.exitCode())
                               .arg(said));
  // The output takes its extension from the part of the filter before a colon: "docx:Name" is
  // looked for as document.docx.
  QFile out(QDir(outDir).filePath(QStringLiteral("document.") + filter.section(u':', 0, 0)));
  // An exit code of 0 does not prove that a file was written, so a missing or empty one counts as
  // failure.
  if (!out.open(QIODevice::ReadOnly) || out.size() == 0)
    return failWith(error,
                    QStringLiteral("the conversion to %1 wrote nothing: %2").arg(filter, said));
  platform::FileWriteFailure failure;
  if (!platform::writeFileAtomically(target, out.readAll(), &failure))
    return failWith(error, QStringLiteral("cannot write %1: %2").arg(target, failure.reason));
  return true;
}

}  // namespace office
