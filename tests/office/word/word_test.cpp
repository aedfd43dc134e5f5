// "Word.Application" over LibreOffice: the conversion runs (each bounded and cleaned up), the
// class registered only where soffice is, and the report's scripts driving it through the
// script engine (these need LibreOffice and skip without it).

#include <gtest/gtest.h>
#include <signal.h>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "office/richtext/richtext.h"
#include "office/word/document/libreoffice.h"
#include "office/word/documentreader.h"
#include "report/core/officescripts.h"
#include "script/engine.h"

namespace office {
namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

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

TEST(WordRegistration, TheClassIsRegisteredOnlyWhereSofficeIsOnThePath) {
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("soffice")), "#!/bin/sh\n", true);
  const QByteArray path = qgetenv("PATH");
  const QString module = QStringLiteral(STENDOR_WORD_MODULE);
  platform::Guid clsid;
  qputenv("PATH", QFile::encodeName(dir.path()));
  ASSERT_EQ(automation::classes::registerModule(module), automation::S_OK);
  EXPECT_EQ(automation::classes::clsidFromProgId(QStringLiteral("Word.Application"), &clsid),
            automation::S_OK);
  // LibreOffice removed since: the next registration takes the class away.
  qputenv("PATH", "/nonexistent");
  ASSERT_EQ(automation::classes::registerModule(module), automation::S_OK);
  EXPECT_NE(automation::classes::clsidFromProgId(QStringLiteral("Word.Application"), &clsid),
            automation::S_OK);
  qputenv("PATH", path);
}

// The report's scripts run by the engine against the real office.
class WordScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString why = testing::whyNoLibreOffice();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_WORD_MODULE)),
              automation::S_OK);
    templ = dir.filePath(QStringLiteral("шаблон.docx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STENDOR_OFFICE_FIXTURES "/word-template.docx"), templ));
  }
  void run(const QString& code, const QString& function) {
    script::Engine engine;
    ASSERT_EQ(engine.addCode(code), automation::S_OK) << engine.error().description.toStdString();
    automation::Variant result;
    const automation::Variant param = automation::Variant::text(QString());
    ASSERT_EQ(engine.run(function, {&param, 1}, &result), automation::S_OK)
        << engine.error().description.toStdString() << " line " << engine.error().line;
  }
  QTemporaryDir dir;
  QString templ;
};

TEST_F(WordScripts, TheTemplateBecomesRichTextAndTheRichTextDocAndDocxWithTheClipboard) {
  const QString rtf = dir.filePath(QStringLiteral("шаблон.rtf"));
  run(report::conversionScript(templ, rtf), QStringLiteral("MakeRTFFile"));
  RichText text;
  ASSERT_TRUE(text.load(rtf));
  // Split over runs, in the header, in a table: all found in the text.
  for (const char* marker : {"&NAME/&", "&PLANT/&", "&CURRENT/&", "&BUFFER/&"})
    EXPECT_GE(text.find(QString::fromLatin1(marker), 0), 0) << marker;
  for (const auto& [marker, value] :
       {std::pair{"&NAME/&", "Иванов"}, {"&PLANT/&", "№ 3"}, {"&CURRENT/&", "12,5"}}) {
    const int at = text.find(QString::fromLatin1(marker), 0);
    text.select(at, at + static_cast<int>(strlen(marker)));
    text.replaceSelection(QString::fromUtf8(value));
  }
  ASSERT_TRUE(text.save(rtf));

  QGuiApplication::clipboard()->setText(QStringLiteral("строка 1\r\nстрока \"2\""));
  for (const char* name : {"отчёт.docx", "отчёт.doc"}) {
    const QString report = dir.filePath(QString::fromUtf8(name));
    run(report::buildScript(rtf, report, report, QStringLiteral("BUFFER")),
        QStringLiteral("MakeRTFFile"));
    const auto seen = testing::readWordDocument(report);
    ASSERT_TRUE(seen) << name;
    const QStringList& body = seen->body;
    EXPECT_TRUE(body.contains(QStringLiteral("Отчёт по Иванов за смену"))) << name;
    EXPECT_TRUE(
        body.contains(QStringLiteral("Значение: &VALUE/& и && остаётся, &LEFT/& не записан")))
        << name;
    const qsizetype pasted = body.indexOf(QStringLiteral("строка 1"));
    ASSERT_GE(pasted, 0) << name << ": " << body.join(u'|').toStdString();
    EXPECT_EQ(body.value(pasted + 1), QStringLiteral("строка \"2\"")) << name;
    EXPECT_FALSE(body.join(u'|').contains(QStringLiteral("&BUFFER/&"))) << name;
    EXPECT_TRUE(seen->header.contains(QStringLiteral("Установка № 3"))) << name;
    EXPECT_EQ(seen->cells.value(1), QStringLiteral("12,5")) << name;
  }
  // Each format in its own container: a .doc is a compound file, a .docx a zip.
  EXPECT_TRUE(contents(dir.filePath(QStringLiteral("отчёт.doc"))).startsWith("\xD0\xCF\x11\xE0"));
  EXPECT_TRUE(contents(dir.filePath(QStringLiteral("отчёт.docx"))).startsWith("PK"));
}

TEST_F(WordScripts, ThePasteScriptPastesAtTheMarkerAndTheShowScriptChangesNothing) {
  QGuiApplication::clipboard()->setText(QStringLiteral("из буфера"));
  run(report::wordPasteScript(templ, QStringLiteral("LEFT"), false),
      QStringLiteral("PasteFromBufferWord"));
  const auto seen = testing::readWordDocument(templ);
  ASSERT_TRUE(seen);
  const QStringList& body = seen->body;
  EXPECT_TRUE(
      body.contains(QStringLiteral("Значение: &VALUE/& и && остаётся, из буфера не записан")))
      << body.join(u'|').toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("&BUFFER/&")));
  EXPECT_TRUE(contents(templ).startsWith("PK"));  // still a .docx

  const QByteArray before = contents(templ);
  run(report::showScript(templ), QStringLiteral("ShowReportWord"));
  EXPECT_EQ(contents(templ), before);
}

}  // namespace
}  // namespace office
