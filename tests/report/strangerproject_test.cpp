// A project from someone else names where its reports go (the folder property, a linked text
// input on the name contact). Whatever it names, a report keeps its type's extension, stays out
// of hidden folders and "..", and is never written through a symbolic link; a refusal shows the
// report's message and is journalled (event 112), and nothing is written.

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "automation/classregistry.h"
#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "platform/messagebox.h"
#include "platform/projectfolder.h"
#include "platform/stendorhome.h"
#include "report/core/reporttarget.h"
#include "report/reportfixture.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

const QByteArray kStrangerBom("\xEF\xBB\xBF");

class StrangerProjectTest : public testsupport::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    platform::setProjectFolder(path(QStringLiteral(".project")));
    ASSERT_TRUE(testsupport::registerTestModules());
    static const bool registered =
        succeeded(classes::registerModule(QStringLiteral(STENDOR_REPORT_MODULE))) &&
        succeeded(classes::registerModule(QStringLiteral(STENDOR_SCRIPT_CONTROL_MODULE)));
    ASSERT_TRUE(registered);
    report = host.create("QOV.Report.1");
    ASSERT_GE(report, 0);
    input = host.create("QOV.TextInput.1");
    host.link(input, 1, report, 2);
    write(QStringLiteral("t.txt"), "report &X/&");
    put(3, Variant::text(path(QStringLiteral("t.txt"))));
    put(8, Variant::boolean(true));
    platform::clearRecordedMessageBoxes();
  }
  void TearDown() override {
    platform::setProjectFolder(QString());
    ReportFolderTest::TearDown();
  }
  IDispatch* rep() { return host.dispatch(report); }
  void put(DISPID id, const Variant& v) { ASSERT_TRUE(succeeded(putProperty(rep(), id, v))); }
  void deliver(int contact, const QString& t, std::int32_t value, std::int32_t type) {
    invokeMethod(rep(), dispid::RefreshData,
                 {Variant::i4(static_cast<std::int32_t>(host.window(input))), Variant::i4(contact),
                  Variant::text(t), Variant::i4(value), Variant::i4(type)});
  }
  // The name on the name contact, then a pulse.
  void generate(const QString& name) {
    deliver(2, name, 0, 4);
    deliver(3, QString(), 1, 0);
  }
  // Every file below the scratch folder, as paths relative to it.
  QStringList files() const {
    QStringList found;
    QDirIterator it(cwd, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(cwd).relativeFilePath(it.next());
    found.sort();
    return found;
  }
  QStringList journalled() const {
    QStringList lines;
    for (const testsupport::RecordedEvent& e : host.eventsOf(112)) lines << e.args[0].toText();
    return lines;
  }

  BusHost host;
  int report = -1, input = -1;
};

}  // namespace

TEST_F(StrangerProjectTest, NamesAndFoldersCannotWriteWhereTheProjectLikes) {
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home/.config/autostart"))));
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
  write(QStringLiteral("out/notes.cfg"), "mine");
  write(QStringLiteral("victim.txt"), "mine");
  ASSERT_EQ(::symlink("../victim.txt", QFile::encodeName(path("out/link.txt")).constData()), 0);
  const QStringList before = files();
  struct Case {
    const char* folder;  // relative to the scratch folder unless absolute
    const char* name;
    const char* written;  // "" when refused
  } cases[] = {
      {"home/.config/autostart", "evil.desktop", ""},  // hidden folder of the home
      {"out", "notes.cfg", "out/notes.cfg.txt"},       // a dotted name keeps the report's type
      {"out", "day.TXT", "out/day.TXT"},               // its own extension in another case
      {"out/../home", "day", ""},                      // ".." in the folder
      {".hidden/reports", "day", ""},
      {"out", "../day", ""},  // a name with a folder part
      {"out", "sub/day", ""},
      {"out", "link", ""},  // the final file is a symbolic link
      {"out", "day", "out/day.txt"},
      {".project/reports", "day", ".project/reports/day.txt"},  // the project's folder is hidden
      {".project/.git", "day", ""},                             // but not what lies below it
  };
  int refusals = 0;
  for (const Case& c : cases) {
    const QString folder = QString::fromUtf8(c.folder);
    put(9, Variant::text(folder));
    generate(QString::fromUtf8(c.name));
    const QString written = QString::fromUtf8(c.written);
    QStringList expected = before;
    if (!written.isEmpty()) {
      expected << written;
      EXPECT_EQ(read(written), kStrangerBom + "report &X/&") << c.folder << " " << c.name;
    } else {
      ++refusals;
    }
    expected.sort();
    EXPECT_EQ(files().join(u' ').toStdString(), expected.join(u' ').toStdString())
        << c.folder << " " << c.name;
    EXPECT_EQ(platform::recordedMessageBoxes().size(), static_cast<size_t>(refusals))
        << c.folder << " " << c.name;
    EXPECT_EQ(journalled().size(), refusals) << c.folder << " " << c.name;
    if (!written.isEmpty()) QFile::remove(path(written));
  }
  EXPECT_EQ(read(QStringLiteral("out/notes.cfg")), "mine");
  EXPECT_EQ(read(QStringLiteral("victim.txt")), "mine");
  for (const QString& line : journalled())
    EXPECT_TRUE(line.startsWith(QStringLiteral("Отчет "))) << line.toStdString();
  EXPECT_EQ(platform::recordedMessageBoxes().back().text,
            QStringLiteral("Невозможно сохранить отчет в выбранном формате!"));
}

TEST(ReportFolders, HiddenComponentsCountOutsideTheOwnFoldersOnly) {
  const QStringList own{QStringLiteral("/home/u/.local/share/stendor/"),
                        QStringLiteral("/home/u/.p/project")};
  struct Case {
    const char* folder;
    bool allowed;
  } cases[] = {
      {"/home/u/reports", true},
      {"/home/u/./reports/", true},
      {"/home/u/.local/share/stendor", true},
      {"/home/u/.local/share/stendor/reports/day", true},
      {"/home/u/.local/share/stendor/.x", false},
      {"/home/u/.local/share", false},
      {"/home/u/.p/project/out", true},
      {"/home/u/.p/projects", false},  // a sibling that only begins like it
      {"/home/u/.config/autostart", false},
      {"/home/u/reports/../.config", false},
      {"/tmp/..x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::folderRefusal(QString::fromUtf8(c.folder), own).isEmpty(), c.allowed)
        << c.folder;
  EXPECT_TRUE(report::ownFolders().contains(platform::stendorHome()));
}

TEST(ReportFolders, AReportHasItsTypesExtension) {
  struct Case {
    int type;
    const char* path;
    const char* templ;
    const char* named;
  } cases[] = {
      {0, "/r/day", "", "/r/day.txt"},
      {0, "/r/day.txt", "", "/r/day.txt"},
      {0, "/r/evil.desktop", "", "/r/evil.desktop.txt"},
      {0, "/r.d/day", "", "/r.d/day.txt"},
      {3, "/r/day.txt", "", "/r/day.txt.dtu"},
      {1, "/r/day.docx", "/t/x.doc", "/r/day.docx"},
      {1, "/r/day", "/t/x.docx", "/r/day.docx"},
      {2, "/r/day.xls", "/t/x.xlsx", "/r/day.xls"},
      {2, "/r/day.cfg", "/t/x.xlsx", "/r/day.cfg.xlsx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        report::withReportExtension(QString::fromUtf8(c.path), c.type, QString::fromUtf8(c.templ))
            .toStdString(),
        c.named)
        << c.path;
}
