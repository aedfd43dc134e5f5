// "Word.Application" over LibreOffice: the class registered only where soffice is, and the
// report's scripts driving it through the script engine (these need LibreOffice and skip without
// it).

#include <gtest/gtest.h>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "office/richtext/richtext.h"
#include "office/word/documentreader.h"
#include "report/core/officescripts.h"
#include "script/engine.h"
#include "stubfiles.h"

namespace office {
namespace {

// PATH is narrowed to a folder with nothing but a stub soffice, then to one that does not exist,
// and the module is registered after each change.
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
  // Registering succeeds without soffice too; only the lookup by name shows that the class is
  // gone.
  ASSERT_EQ(automation::classes::registerModule(module), automation::S_OK);
  EXPECT_NE(automation::classes::clsidFromProgId(QStringLiteral("Word.Application"), &clsid),
            automation::S_OK);
  // The environment belongs to the whole process, and registration in later tests depends on PATH.
  qputenv("PATH", path);
}

// The report's scripts run by the engine against the real office.
class WordScripts : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT here keeps the test body from running. The module is registered
  // again because the registration test leaves the class unregistered when both run in one
  // process.
  void SetUp() override {
    const QString why = testing::whyNoLibreOffice();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_WORD_MODULE)),
              automation::S_OK);
    // The tests work on a copy, since the paste script writes into the document it is given.
    templ = dir.filePath(QStringLiteral("шаблон.docx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STENDOR_OFFICE_FIXTURES "/word-template.docx"), templ));
  }
  // Runs one function of a script in a fresh engine, passing a single empty text as its argument.
  // An ASSERT that fails here returns from this helper only, not from the test that called it.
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

// The chain is template to RTF by script, markers filled through RichText, then RTF to each Word
// format by script, and the result read back with python-docx.
TEST_F(WordScripts, TheTemplateBecomesRichTextAndTheRichTextDocAndDocxWithTheClipboard) {
  const QString rtf = dir.filePath(QStringLiteral("шаблон.rtf"));
  run(report::conversionScript(templ, rtf), QStringLiteral("MakeRTFFile"));
  RichText text;
  ASSERT_TRUE(text.load(rtf));
  // Split over runs, in the header, in a table: all found in the text.
  for (const char* marker : {"&NAME/&", "&PLANT/&", "&CURRENT/&", "&BUFFER/&"})
    EXPECT_GE(text.find(QString::fromLatin1(marker), 0), 0) << marker;
  // BUFFER is left out on purpose: the build script fills that one from the clipboard.
  for (const auto& [marker, value] :
       {std::pair{"&NAME/&", "Иванов"}, {"&PLANT/&", "№ 3"}, {"&CURRENT/&", "12,5"}}) {
    const int at = text.find(QString::fromLatin1(marker), 0);
    // strlen counts bytes, which equals the number of characters because the markers are plain
    // ASCII.
    text.select(at, at + static_cast<int>(strlen(marker)));
    text.replaceSelection(QString::fromUtf8(value));
  }
  ASSERT_TRUE(text.save(rtf));

  // The CR LF has to come out as a paragraph break and the quotes have to survive the script.
  QGuiApplication::clipboard()->setText(QStringLiteral("строка 1\r\nстрока \"2\""));
  for (const char* name : {"отчёт.docx", "отчёт.doc"}) {
    const QString report = dir.filePath(QString::fromUtf8(name));
    // The marker is named without its & and /& signs.
    run(report::buildScript(rtf, report, report, QStringLiteral("BUFFER")),
        QStringLiteral("MakeRTFFile"));
    const auto seen = testing::readWordDocument(report);
    ASSERT_TRUE(seen) << name;
    const QStringList& body = seen->body;
    EXPECT_TRUE(body.contains(QStringLiteral("Отчёт по Иванов за смену"))) << name;
    EXPECT_TRUE(
        body.contains(QStringLiteral("Значение: &VALUE/& и && остаётся, &LEFT/& не записан")))
        << name;
    // The two clipboard lines must be neighbouring paragraphs: the first is looked up, the second
    // expected right after it.
    const qsizetype pasted = body.indexOf(QStringLiteral("строка 1"));
    ASSERT_GE(pasted, 0) << name << ": " << body.join(u'|').toStdString();
    // value() gives an empty string past the end of the list, so a missing paragraph fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(body.value(pasted + 1), QStringLiteral("строка \"2\"")) << name;
    EXPECT_FALSE(body.join(u'|').contains(QStringLiteral("&BUFFER/&"))) << name;
    EXPECT_TRUE(seen->header.contains(QStringLiteral("Установка № 3"))) << name;
    EXPECT_EQ(seen->cells.value(1), QStringLiteral("12,5")) << name;
  }
  // Each format in its own container: a .doc is a compound file, a .docx a zip.
  EXPECT_TRUE(contents(dir.filePath(QStringLiteral("отчёт.doc"))).startsWith("\xD0\xCF\x11\xE0"));
  EXPECT_TRUE(contents(dir.filePath(QStringLiteral("отчёт.docx"))).startsWith("PK"));
}

// The paste script changes the document in place, so the same path is read back afterwards.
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
  // Only the marker named in the call is replaced; the other one stays.
  EXPECT_TRUE(body.contains(QStringLiteral("&BUFFER/&")));
  EXPECT_TRUE(contents(templ).startsWith("PK"));  // still a .docx

  // Compared byte for byte, so even a save that kept the text but rewrote the file differently
  // would fail.
  const QByteArray before = contents(templ);
  run(report::showScript(templ), QStringLiteral("ShowReportWord"));
  EXPECT_EQ(contents(templ), before);
}

}  // namespace
}  // namespace office
