// The LibreOffice conversions against stand-ins for soffice: each run bounded and cleaned up, the
// target replaced only by a complete output.

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "office/word/document/libreoffice.h"
#include "../stubfiles.h"

namespace office {
namespace {

// A process that ran and is gone (a zombie not yet reaped by its new parent counts as gone).
bool gone(const QByteArray& pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// Stand-ins for soffice, each a shell script that takes soffice's arguments.
struct RunCase {
  const char* name;
  const char* body;  // $PIDS names a file for the pids of what it starts
  bool converts;
  const char* why;  // part of the failure's reason
};

const RunCase kRuns[] = {
    // The real office: the last argument is the input, --outdir the folder for <input base>.rtf.
    {"converts",
     "for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
     "case \"$1\" in -env:UserInstallation=file:///*) ;; *) exit 9 ;; esac\n"
     "mkdir -p \"$out\"; b=$(basename \"$a\"); cp \"$a\" \"$out/${b%.*}.rtf\"\n",
     true, ""},
    {"fails", "echo broken; exit 3\n", false, "exit code 3"},
    {"writes nothing", "exit 0\n", false, "wrote nothing"},
    // What it started dies with it: soffice is a wrapper around the office process.
    {"hangs", "sleep 60 & echo $! > \"$PIDS\"; wait\n", false, "longer than"},
};

class LibreOfficeRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(LibreOfficeRun, ATargetIsReplacedOnlyByACompleteConversion) {
  QTemporaryDir dir;
  const QString pids = dir.filePath(QStringLiteral("pids"));
  const QString program = dir.filePath(QStringLiteral("soffice"));
  writeFile(program, "#!/bin/sh\nPIDS='" + pids.toUtf8() + "'\n" + GetParam().body, true);
  // A name that a shell would split and an option parser would take for an option.
  const QString source = dir.filePath(QStringLiteral("-отчёт 1.docx"));
  writeFile(source, "{\\rtf1 converted}");
  const QString target = dir.filePath(QStringLiteral("target.rtf"));
  writeFile(target, "previous");

  QElapsedTimer clock;
  clock.start();
  QString why;
  const bool ok =
      convertDocument(Conversion{program, 1000}, source, QStringLiteral("rtf"), target, &why);
  EXPECT_EQ(ok, GetParam().converts) << why.toStdString();
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(contents(target), GetParam().converts ? "{\\rtf1 converted}" : "previous");
  EXPECT_TRUE(why.contains(QString::fromLatin1(GetParam().why))) << why.toStdString();
  if (QFile::exists(pids)) {
    const QByteArray pid = contents(pids);
    EXPECT_TRUE(gone(pid)) << "left running: " << pid.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, LibreOfficeRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace office
