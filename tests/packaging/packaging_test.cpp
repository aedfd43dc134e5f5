/*
 * Installs and packs the finished build the way a user would get it, then inspects and runs the
 * result, so what is tested is the shipped tree and not the build folder. Each check starts an
 * outside program through one helper and judges its exit code, its output or the files it leaves.
 * Results go into temporary folders that vanish with the test. The installation and package tests
 * share the scans for library search paths and for the table the program carries; both need a
 * completed build.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "standalone/resourcetable/resourcetable.h"
#include "support/dumpjournal.h"
#include "support/programrun.h"

using testsupport::ProgramRun;

namespace {

// Both the input of the install and pack steps and the text that must not turn up in their
// results.
const QString kBuild = QStringLiteral(STENDOR_BUILD_DIR);

ProgramRun tool(const QString& program, const QStringList& arguments) {
  return testsupport::runProgram(program, arguments, 280000);
}

// The RUNPATH entries of every ELF file under the folder, one line per file.
QStringList runPaths(const QString& folder) {
  QStringList lines;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    QFile f(file);
    // The magic is split in two because a hex escape takes every hex digit that follows: in one
    // literal, \x7f would swallow the E of ELF.
    if (!f.open(QIODevice::ReadOnly) || f.read(4) !=
                                            "\x7f"
                                            "ELF")
      continue;
    const ProgramRun r = tool(QStringLiteral("readelf"), {"-d", file});
    // Both names are tested since "RUNPATH" does not contain "RPATH". A file with neither entry
    // adds no line.
    for (const QString& line : QString::fromUtf8(r.out).split(u'\n'))
      if (line.contains(QStringLiteral("RUNPATH")) || line.contains(QStringLiteral("RPATH")))
        lines << file + QStringLiteral(": ") + line.trimmed();
  }
  return lines;
}

bool carriesTable(const QString& program) {
  standalone::ResourceSlot slot;
  return standalone::findProjectResource(program, slot) == standalone::LookupStatus::Found;
}

}  // namespace

TEST(Installation, AnInstalledTreeRunsTheDemoAfterBeingMovedAsAWhole) {
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first")), moved = dir.filePath("moved");
  const ProgramRun install =
      tool(QStringLiteral(CMAKE_COMMAND), {"--install", kBuild, "--prefix", first});
  ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
  // After the rename the install prefix no longer exists either, so an absolute path to it fails
  // just as one into the build tree would.
  ASSERT_TRUE(QDir().rename(first, moved));
  // $ORIGIN stands for the folder of the loaded file, so such entries survive the move. Each line
  // begins with the file's own path, so the temporary folder must lie outside the build folder.
  for (const QString& line : runPaths(moved)) {
    EXPECT_FALSE(line.contains(kBuild)) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("$ORIGIN"))) << line.toStdString();
  }
  EXPECT_TRUE(carriesTable(moved + QStringLiteral("/bin/stendor")));
  const ProgramRun run = tool(moved + QStringLiteral("/bin/stendor"),
                              {"--headless", "--run", moved + "/share/stendor/examples/demo.sdx",
                               "--for", "1000", "--dump"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Output that is no JSON object parses to an empty one: there are then no records, live stays 0
  // and the count below fails.
  const QJsonObject dump = QJsonDocument::fromJson(run.out).object();
  EXPECT_TRUE(testsupport::journalProblems(dump).isEmpty()) << run.out.toStdString();
  int live = 0;
  for (const QJsonValue& r : dump["records"].toArray()) live += r.toObject()["live"].toBool();
  EXPECT_GE(live, 6) << run.out.toStdString();
  // What setup copies into the working folder comes from the installed tree.
  EXPECT_TRUE(QFile::exists(moved + QStringLiteral("/share/stendor/scada/_LibInfo.xml")));
  EXPECT_EQ(tool(moved + QStringLiteral("/bin/stendor"), {"--version"}).out,
            QByteArray("stendor " STENDOR_VERSION "\n"));
}

TEST(Package, TheDebianPackageHoldsAnInstallationWithoutBuildPaths) {
  QTemporaryDir dir;
  const ProgramRun pack =
      tool(QStringLiteral(CPACK_COMMAND),
           {"-G", "DEB", "--config", kBuild + "/CPackConfig.cmake", "-B", dir.path()});
  ASSERT_EQ(pack.exitCode, 0) << pack.out.toStdString() << pack.err.toStdString();
  const QString deb = dir.filePath(QStringLiteral("stendor_" STENDOR_VERSION "_amd64.deb"));
  ASSERT_TRUE(QFile::exists(deb)) << pack.out.toStdString();

  // Asked for several fields, dpkg-deb prints each as "Name: value"; asked for one, it would print
  // the bare value and these patterns would not match.
  const ProgramRun fields =
      tool(QStringLiteral("dpkg-deb"), {"-f", deb, "Package", "Version", "Depends", "Suggests"});
  const QString control = QString::fromUtf8(fields.out);
  EXPECT_TRUE(control.contains(QStringLiteral("Package: stendor\n"))) << control.toStdString();
  EXPECT_TRUE(control.contains(QStringLiteral("Version: " STENDOR_VERSION "\n")));
  // The dot stops at a line end, so the library must stand in Depends itself and not in a later
  // field.
  EXPECT_TRUE(control.contains(QRegularExpression(QStringLiteral("Depends: .*libqt6widgets6"))))
      << control.toStdString();
  EXPECT_TRUE(control.contains(QStringLiteral("Suggests: libreoffice"))) << control.toStdString();

  const QString list = QString::fromUtf8(tool(QStringLiteral("dpkg-deb"), {"-c", deb}).out);
  // The newline ties each path to the end of its entry: "./usr/bin/stendor" is not satisfied by
  // "./usr/bin/stendor-render".
  for (const char* file :
       {"./usr/bin/stendor", "./usr/bin/stendor-render", "./usr/lib/stendor/libstendor_platform.so",
        "./usr/lib/stendor/modules/stendor_basic.so", "./usr/share/applications/stendor.desktop",
        "./usr/share/mime/packages/stendor.xml", "./usr/share/icons/hicolor/48x48/apps/stendor.png",
        "./usr/share/icons/hicolor/scalable/apps/stendor.svg",
        "./usr/share/stendor/scada/_LibInfo.xml", "./usr/share/stendor/examples/demo.sdx"})
    EXPECT_TRUE(list.contains(QString::fromUtf8(file) + u'\n')) << file;
  EXPECT_FALSE(list.contains(kBuild));
  EXPECT_FALSE(list.contains(QStringLiteral("node-opcua")));

  const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
  // Unpacking with -x needs no root rights and runs no package scripts.
  ASSERT_EQ(tool(QStringLiteral("dpkg-deb"), {"-x", deb, unpacked}).exitCode, 0);
  const QStringList paths = runPaths(unpacked);
  // Without a single line the loop below would pass having checked nothing, for instance when
  // readelf cannot be started.
  EXPECT_FALSE(paths.isEmpty());
  for (const QString& line : paths) EXPECT_FALSE(line.contains(kBuild)) << line.toStdString();
  // Stripping drops what follows the ELF sections; the installed program has its table again.
  EXPECT_TRUE(carriesTable(unpacked + QStringLiteral("/usr/bin/stendor")));
}

TEST(DesktopIntegration, TheDesktopEntryIsValid) {
  const ProgramRun r = tool(QStringLiteral("desktop-file-validate"),
                            {QStringLiteral(STENDOR_SOURCE_DIR "/packaging/stendor.desktop")});
  EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();  // no hints either
}
