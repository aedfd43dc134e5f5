/*
 * Saves projects through a real host into a temporary folder and compares the bytes, the journal
 * and the message boxes with what is expected. GUIDs that change by themselves are masked first,
 * so two saves can be compared as text. The failure tests first write a good file, then make a
 * second save fail through a read-only folder, a file size limit or a kill, and check that the
 * target is still whole. Those that need other rights or limits run the save in a child process,
 * so their results come back through exit codes and files.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/projectdump.h"
#include "project/projectwriter.h"
#include "projectfixture.h"
#include "runtime/linkrules.h"
#include "support/files.h"

using namespace project;
using testsupport::ProjectTest;

namespace {

using testsupport::readAll;

// Runs `check` as a user without root's right to write into read-only folders: in this process
// when it is not root, else in a child process that has become nobody, the owner of `owned`
// meanwhile (as the user owns his own files). The child prints its failures and fails the test
// here by its exit code.
void asUnprivilegedUser(const QStringList& owned, const std::function<void()>& check) {
  // Root passes over permission bits, so a folder with mode 0500 would not stop its save and the
  // check would prove nothing.
  if (geteuid() != 0) {
    check();
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr) << "no user nobody to save as";
  // The folder is closed to everyone but its owner, so without the change of owner the child could
  // not even enter it, and reading the old file would fail for the wrong reason.
  for (const QString& path : owned)
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
  // Output still buffered at the fork would be copied into the child and printed a second time
  // when the child flushes.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  // Exit code 3 tells a failed switch of user from a failed check, which gives 1.
  if (child == 0) {
    // _exit: the child leaves the parent's temporary folders and application alone.
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      _exit(3);
    // Runs on the child's copy of the frame and the model. Journal entries made here never reach
    // the parent, so whatever looks at them belongs inside check. An ASSERT in check merely leaves
    // the lambda, and HasFailure turns it into the exit code.
    check();
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // This point is reached by root alone, so 0 and 0 give the files back to the user and group that
  // go on working with them.
  for (const QString& path : owned) chown(QFile::encodeName(path).constData(), 0, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "as nobody (status " << status << "): see the failures above";
}

// Turns ownGUID="{…36 characters…}" into ownGUID="{*}". Just upper-case hex digits in braces
// match, so a GUID written in another form stays visible and makes the comparison fail.
QByteArray masked(QByteArray bytes, const char* attribute) {
  const QRegularExpression guid(QString::fromLatin1(attribute) +
                                QStringLiteral("=\"\\{[0-9A-F-]{36}\\}\""));
  return QString::fromUtf8(bytes)
      .replace(guid, QString::fromLatin1(attribute) + QStringLiteral("=\"{*}\""))
      .toUtf8();
}

// ProjectGUID is new on every save: compare without it.
QByteArray withoutProjectGuid(const QByteArray& bytes) {
  return masked(bytes, "ProjectGUID");
}
// Links get new GUIDs whenever they are loaded.
QByteArray withoutNewGuids(const QByteArray& bytes) {
  // For comparing files with a load between them. Two saves of the same loaded project keep their
  // link GUIDs, and there withoutProjectGuid is enough and stricter.
  return masked(withoutProjectGuid(bytes), "ownGUID");
}

class WriterTest : public ProjectTest {
 protected:
  // Returns the name really written, which can differ from the one asked for: old.sdi comes back
  // as old.sdx. A failed save is an EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  QString save(const QString& name) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(SaveProject(*frame, path));
    return normalisedProjectFileName(path);
  }
  // Discards the project and loads a file again, as opening it into an empty program would.
  void reload(const QString& path) {
    // The state is reset as in the fixture's SetUp, so path and compile parameters of the previous
    // project cannot pass for loaded ones. A failed open ends this helper but not the test that
    // called it.
    frame->discardProject();
    projectState() = ProjectState{};
    ASSERT_TRUE(open(path));
  }
  // Two loads of equivalent files must give equal text here. The second pattern relies on the dump
  // writing kind, progId and guid next to each other in that order; if the dump changes that,
  // fresh link GUIDs reappear and the comparison fails.
  QString model() {
    QString dump = app::dumpProject(session.session(), {});
    // The path and the links' fresh GUIDs aside, the dump is the model.
    dump.remove(QRegularExpression(QStringLiteral("\"path\":\"[^\"]*\",")));
    return dump.replace(QRegularExpression(QStringLiteral(
                            "(\"kind\":\"link\",\"progId\":\"[^\"]*\",\"guid\":)\"[^\"]*\"")),
                        QStringLiteral("\\1\"*\""));
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(WriterTest, WritesTheExactPhysicalForm) {
  ASSERT_TRUE(open(fixture("golden-input.sdx")));
  const QString out = save(QStringLiteral("golden.sdx"));
  const QByteArray actual = withoutNewGuids(readAll(out));
  // With this variable set, the expected file is rewritten from the present output and the
  // comparison below then holds by construction, so the change has to be read in the file itself.
  // The QFile closes at the end of the block, before the file is read again.
  if (qEnvironmentVariableIsSet("STENDOR_UPDATE_GOLDEN")) {
    QFile f(fixture("golden-expected.sdx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(actual);
  }
  EXPECT_EQ(actual.toStdString(), readAll(fixture("golden-expected.sdx")).toStdString());
  // No byte order mark at the start, and a line end after the last tag.
  EXPECT_FALSE(actual.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(actual.endsWith("</Project>\r\n"));
}

// The first two saves come from one loaded project and may differ in ProjectGUID alone. The third
// comes after a reload, which renews the link GUIDs, so these are masked as well.
TEST_F(WriterTest, LoadSaveLoadKeepsTheModelAndSavingTwiceTheBytes) {
  ASSERT_TRUE(open(fixture("golden-input.sdx")));
  const QString first = save(QStringLiteral("one.sdx"));
  const QString second = save(QStringLiteral("two.sdx"));
  EXPECT_EQ(withoutProjectGuid(readAll(first)), withoutProjectGuid(readAll(second)));
  EXPECT_NE(readAll(first), readAll(second));  // a new ProjectGUID each time

  reload(first);
  const QString once = model();
  const QString third = save(QStringLiteral("three.sdx"));
  reload(third);
  EXPECT_EQ(model().toStdString(), once.toStdString());
  EXPECT_EQ(withoutNewGuids(readAll(third)), withoutNewGuids(readAll(first)));
  // Multi-line texts survive the round trip.
  automation::Variant label;
  automation::getProperty(rec(0).dispatch(), 2, automation::VT_BSTR, label);
  EXPECT_EQ(label.toText(), QStringLiteral("Строка 1\nСтрока 2\t«кавычки» \"q\" & <tag>"));
}

// Fixes the whole file for one new page: both counts are written even when 0, indentation is by
// tabs, lines end in CR LF, and a page without components is a single self-closed tag. A new
// attribute or another default value shows up here first.
TEST_F(WriterTest, AnEmptyProjectIsADeclarationAProjectCompileParamsAndOnePage) {
  frame->newPage();
  const QByteArray bytes = withoutProjectGuid(readAll(save(QStringLiteral("empty.sdx"))));
  EXPECT_EQ(bytes.toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<Project ProjectXMLVersion=\"1.1\" ComponentCount=\"0\" ConnLinkCount=\"0\" "
            "CheckConfiguration=\"False\">\r\n"
            "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"200\" "
            "SaveConfigOnClose=\"False\" ProjectGUID=\"{*}\"/>\r\n"
            "\t<Page name=\"Страница  1\" StartVisibility=\"False\" BackColor=\"15793151\" "
            "ForeColor=\"12632256\" CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" "
            "Right=\"0\"/>\r\n"
            "</Project>\r\n");
}

// A name containing .sdx anywhere is left alone, which is why a.sdi.sdx keeps its .sdi. The name
// x.scfg stays too, a plain .sdi ending becomes .sdx, and other names get .sdx appended, as in
// notes.txt.sdx.
TEST_F(WriterTest, TargetNamesAreNormalised) {
  const struct {
    const char* given;
    const char* written;
  } cases[] = {
      {"plan", "plan.sdx"},          {"plan.sdx", "plan.sdx"},         {"old.sdi", "old.sdx"},
      {"x.scfg", "x.scfg"},          {"plan.sdx.bak", "plan.sdx.bak"}, {"a.sdi.sdx", "a.sdi.sdx"},
      {"notes.txt", "notes.txt.sdx"}};
  for (const auto& c : cases)
    EXPECT_EQ(normalisedProjectFileName(QString::fromLatin1(c.given)),
              QString::fromLatin1(c.written))
        << c.given;
  // The same rule seen on disk: saving as old.sdi creates old.sdx and no file under the name
  // given.
  frame->newPage();
  save(QStringLiteral("old.sdi"));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("old.sdx"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("old.sdi"))));
}

// ComponentCount stays 6 although C is left out of the file, so the number counts records and not
// the elements written.
TEST_F(WriterTest, RecordsWithoutAControlAreCountedButNotWrittenAndLinksComeLast) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  rec(4).control.reset();  // C lost its window object
  const QByteArray bytes = readAll(save(QStringLiteral("partial.sdx")));
  EXPECT_TRUE(bytes.contains("ComponentCount=\"6\" ConnLinkCount=\"2\""));
  EXPECT_FALSE(bytes.contains("Caption=\"C\""));
  EXPECT_TRUE(bytes.contains("ProgID=\"GroupBox\""));
  EXPECT_FALSE(bytes.contains("CaptionVisible"));  // dispid 224 is never listed
  EXPECT_FALSE(bytes.contains("Limit="));          // DWORD properties are not written
  // A page without components has no closing tag, so the last page is looked for in both forms and
  // the links must start after the later of the two. If no link were written, indexOf would give
  // -1 and the check would fail.
  const qsizetype lastPage = bytes.lastIndexOf("</Page>"),
                  lastPageSelf = bytes.lastIndexOf("<Page ");
  EXPECT_GT(bytes.indexOf("<ConnectionLink"), std::max(lastPage, lastPageSelf));
  // Both twins stand together, the operator twin (first in the table) first.
  const qsizetype opA = bytes.indexOf("IsOperatorView=\"True\" Caption=\"U_1\"");
  const qsizetype designA = bytes.indexOf("IsOperatorView=\"False\" Caption=\"U_1\"");
  const qsizetype opB = bytes.indexOf("IsOperatorView=\"True\" Caption=\"B\"");
  EXPECT_LT(opA, designA);
  EXPECT_LT(designA, opB);
}

// A drag from an output let go anywhere but on an input leaves the link pending: it names no
// second end, so it is nothing a file can hold; files saved with one still open.
TEST_F(WriterTest, ALinkStillBeingDrawnIsNotSavedAndOneSavedByAnOlderVersionLoadsAsNothing) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const int links = common.linkCount();
  runtime::LinkEnd from;
  // Contacts are numbered from 1 while the vector counts from 0, so contact 2 is contacts[1]. Its
  // side is asserted to be 2 because the drag has to start at an output.
  from.window = from.component = rec(2).controlWindow();
  from.record = 2, from.contact = 2;
  from.side = rec(2).contacts[1].side, from.type = rec(2).contacts[1].type;
  ASSERT_EQ(from.side, 2);
  runtime::BeginLink(session.session(), from, rec(2).hostView);
  ASSERT_TRUE(linkDragState().active);
  // The pending link already has a record and is counted by linkCount, so the writer must leave it
  // out of both the elements and ConnLinkCount.
  ASSERT_EQ(common.linkCount(), links + 1);
  const QByteArray bytes = readAll(save(QStringLiteral("pending.sdx")));
  EXPECT_EQ(bytes.count("<ConnectionLink "), links);
  EXPECT_TRUE(bytes.contains("ConnLinkCount=\"" + QByteArray::number(links) + "\""));
  EXPECT_FALSE(bytes.contains("hostGUID=\"{00000000-0000-0000-0000-000000000000}\""));
  EXPECT_TRUE(linkDragState().active);  // saving leaves the drag as it was
  // Ends the drag before the project is replaced, since its state refers to a record of the
  // present one.
  runtime::CancelLink(session.session());

  // The garbage an unfinished link was saved as, with an end named by an empty GUID.
  QByteArray garbage = bytes;
  // Two broken links, one with the first end empty and one with the second, each with component A
  // at the other end. ConnLinkCount is left as it was, so this file holds two links more than it
  // declares.
  for (const char* end : {"first", "second"}) {
    const QByteArray link =
        "\t<ConnectionLink ownGUID=\"{00000000-0000-0000-0000-0000000000EE}\" firstContNum=\"2\" "
        "firstCont_hostGUID=\"" +
        QByteArray(std::strcmp(end, "first") == 0 ? "{00000000-0000-0000-0000-000000000000}"
                                                  : "{A0000000-0000-0000-0000-00000000000A}") +
        "\" secondContNum=\"0\" secondCont_hostGUID=\"" +
        QByteArray(std::strcmp(end, "second") == 0 ? "{00000000-0000-0000-0000-000000000000}"
                                                   : "{A0000000-0000-0000-0000-00000000000A}") +
        "\" linkColor=\"0\" isVertical=\"False\"/>\r\n";
    garbage.insert(garbage.lastIndexOf("</Project>"), link);
  }
  const QString old = dir.filePath(QStringLiteral("garbage.sdx"));
  QFile f(old);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(garbage);
  f.close();
  reload(old);
  EXPECT_EQ(common.linkCount(), links);
  // An equal count alone could hide a good link lost and a broken one taken in, so each link
  // record is checked for having both ends.
  for (int i = 0; i < common.recordCount(); ++i) {
    if (rec(i).isLink) {
      EXPECT_TRUE(rec(i).isFinishedLink()) << i;
    }
  }
}

TEST_F(WriterTest, AComponentWithoutAWindowIsWrittenBackAsReadAndReported) {
  ASSERT_TRUE(open(fixture("failures.sdx")));  // record 0 has a control object but no window
  // Opening may have reported things of its own; the one box expected below must come from the
  // save.
  platform::clearRecordedMessageBoxes();
  const QByteArray bytes = readAll(save(QStringLiteral("refused.sdx")));
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes()[0].text,
            QStringLiteral("Не установлены модули компонентов: QOV.Missing.1. Сохранено без "
                           "изменений компонентов: 1"));
  EXPECT_TRUE(bytes.contains(
      "\t\t<Component GUID=\"{A1000000-0000-0000-0000-000000000001}\" ProgID=\"QOV.Missing.1\" "
      "CLSID=\"{99999999-9999-9999-9999-999999999999}\" IsOperatorView=\"False\" "
      "Caption=\"missing\"/>\r\n"));
  EXPECT_TRUE(bytes.contains("Caption=\"strict\""));  // saving went on
}

// Components kept because their module is missing did refuse nothing: every save says once which
// modules are missing and how many components it wrote back unchanged, both twins counting once.
TEST_F(WriterTest, MissingModulesAreReportedOncePerSave) {
  // The number is padded to 12 digits to fill the last GUID group, so 1 becomes 000000000001.
  // Calling it twice with the same number and different views gives the two twins of one
  // component.
  const auto element = [](int guid, const QString& progId, bool op) {
    return QStringLiteral(
               "<Component GUID=\"{A0000000-0000-0000-0000-%1}\" ProgID=\"%2\" "
               "CLSID=\"{99999999-9999-9999-9999-999999999999}\" "
               "IsOperatorView=\"%3\"/>")
        .arg(guid, 12, 10, QChar(u'0'))
        .arg(progId, op ? QStringLiteral("True") : QStringLiteral("False"));
  };
  QString many;
  // Twelve different modules, two more than the message names: it lists ten, then an ellipsis,
  // while the count still says 12.
  for (int i = 0; i < 12; ++i) many += element(i, QStringLiteral("QOV.Gone%1.1").arg(i), false);
  const struct {
    const char* what;
    QString components;
    QString text;
  } cases[] = {
      {"two modules, one component with both twins",
       element(1, QStringLiteral("QOV.Gone.1"), true) +
           element(1, QStringLiteral("QOV.Gone.1"), false) +
           element(2, QStringLiteral("QOV.Missing.1"), false) +
           element(3, QStringLiteral("QOV.Gone.1"), false),
       QStringLiteral("Не установлены модули компонентов: QOV.Gone.1, QOV.Missing.1. Сохранено без "
                      "изменений компонентов: 3")},
      {"more modules than are named", many,
       QStringLiteral("Не установлены модули компонентов: QOV.Gone0.1, QOV.Gone1.1, QOV.Gone2.1, "
                      "QOV.Gone3.1, QOV.Gone4.1, QOV.Gone5.1, QOV.Gone6.1, QOV.Gone7.1, "
                      "QOV.Gone8.1, QOV.Gone9.1, …. Сохранено без изменений компонентов: 12")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame->discardProject();
    const QString path = dir.filePath(QStringLiteral("gone.sdx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((QStringLiteral("<Project ProjectXMLVersion=\"1.1\"><Page name=\"P\">") + c.components +
             QStringLiteral("</Page></Project>"))
                .toUtf8());
    f.close();
    ASSERT_TRUE(open(path));
    // Saved twice to show that the report is neither remembered and dropped the second time nor
    // added up. In the first case both saves say 3: four elements, of which two are twins of
    // component 1, with QOV.Gone.1 named once.
    for (int save = 0; save < 2; ++save) {
      platform::clearRecordedMessageBoxes();
      SaveProject(*frame, dir.filePath(QStringLiteral("saved.sdx")));
      const auto& boxes = platform::recordedMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u) << "save " << save;
      EXPECT_EQ(boxes[0].text, c.text) << "save " << save;
    }
  }
}

// The selection changes what a save contains: with exactly one record selected, extra properties
// such as uniqueIdent are written, and they are gone again once it is cleared. Byte comparisons
// between saves therefore need the same selection.
TEST_F(WriterTest, ExactlyOneSelectedComponentAddsTheStandardProperties) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  common.selection() = {2};
  const QByteArray bytes = readAll(save(QStringLiteral("selected.sdx")));
  EXPECT_TRUE(bytes.contains(" uniqueIdent=\""));
  EXPECT_TRUE(bytes.contains(" QueOnRun=\""));
  EXPECT_FALSE(bytes.contains(" Width=\"0\""));
  common.selection().clear();
  EXPECT_FALSE(readAll(save(QStringLiteral("plain.sdx"))).contains(" uniqueIdent=\""));
}

TEST_F(WriterTest, AFailedSaveLeavesTheOldFileAndSaysSo) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const QString target = save(QStringLiteral("keep.sdx"));
  const QByteArray before = readAll(target);
  // The folder loses its write permission while the target's own mode is left alone. The save is
  // still expected to fail, which it would not have to if the writer simply overwrote the target
  // in place.
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);  // no new files here
  asUnprivilegedUser({dir.path(), target}, [&] {
    const bool ok = SaveProject(*frame, target);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(target), before);
    ASSERT_FALSE(frame->journalEntries().empty());
    EXPECT_EQ(frame->journalEntries().back().text,
              QStringLiteral("Невозможно сохранить файл проекта! %1: %2")
                  .arg(target, QString::fromLocal8Bit(std::strerror(EACCES))));
    // The failing path has to clear the busy flag as well, not just the successful one.
    EXPECT_FALSE(projectState().busy);
  });
  // Makes the folder writable again so that QTemporaryDir can remove its files. An ASSERT that
  // fails in the lambda does not skip this line.
  chmod(QFile::encodeName(dir.path()).constData(), 0700);
}

TEST_F(WriterTest, AWriteThatFailsHalfWayLeavesTheOldFile) {
  // The program in a process whose files may not grow beyond 2 KiB: the write fails part-way.
  ASSERT_TRUE(open(fixture("golden-input.sdx")));
  // The target holds the golden project while the child converts twins.sdx into it, so even a
  // partly replaced file would differ from before.
  const QString target = save(QStringLiteral("limited.sdx"));
  const QByteArray before = readAll(target);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("STENDOR_HOME"), platform::stendorHome());
  p.setProcessEnvironment(env);
  // Going over the limit normally kills the process with SIGXFSZ. The ignored signal stays ignored
  // across exec, so the write returns an error that the program must handle. After -c and its
  // script, sh takes the next arguments as $0, $1 and $2: program, input and target.
  p.start(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"),
       QStringLiteral("ulimit -f 2; trap '' XFSZ; exec \"$0\" --headless --convert \"$1\" \"$2\""),
       QStringLiteral(STENDOR_EXECUTABLE), fixture("twins.sdx"), target});
  ASSERT_TRUE(p.waitForFinished(60000));
  // Exit code 1 together with the message shows that the program noticed the failure and ended by
  // itself.
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardError().contains("Невозможно сохранить файл проекта!"));
  EXPECT_EQ(readAll(target), before);
}

// Saving does not create folders on the way to the target; the failure is returned and journalled
// with the system's text for ENOENT.
TEST_F(WriterTest, AMissingFolderIsReportedAndWritesNothing) {
  frame->newPage();
  const QString target = dir.filePath(QStringLiteral("no/such/folder/p.sdx"));
  EXPECT_FALSE(SaveProject(*frame, target));
  EXPECT_FALSE(QFile::exists(target));
  ASSERT_FALSE(frame->journalEntries().empty());
  // The journal names the file and the system's reason.
  EXPECT_EQ(frame->journalEntries().back().text,
            QStringLiteral("Невозможно сохранить файл проекта! %1: %2")
                .arg(target, QString::fromLocal8Bit(std::strerror(ENOENT))));
  EXPECT_EQ(frame->journalEntries().back().code, testsupport::kErrorCode);
}

TEST_F(WriterTest, AProcessKilledWhileSavingNeverLeavesATornFile) {
  // A large project, converted by the program in a process of its own that is killed mid-way.
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const QString target = save(QStringLiteral("victim.sdx"));
  const QByteArray before = readAll(target);
  QByteArray big = readAll(fixture("twins.sdx"));
  QString many;
  // The counter goes into the first GUID group in hex, so component 10 gets 1000000a and all 3000
  // GUIDs differ. They take the place of the Other element in twins.sdx, and their number makes
  // loading and saving take long enough to be interrupted.
  for (int i = 0; i < 3000; ++i)
    many += QStringLiteral(
                "<Component GUID=\"{%1-0000-0000-0000-000000000000}\" ProgID=\"QOV.TestBlock.1\" "
                "CLSID=\"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}\" IsOperatorView=\"False\" "
                "Caption=\"n%2\"/>")
                .arg(0x10000000 + i, 8, 16)
                .arg(i);
  big.replace("<Other/>", many.toUtf8());
  const QString input = dir.filePath(QStringLiteral("big.sdx"));
  QFile in(input);
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write(big);
  in.close();
  // How far the child gets in a given time depends on the machine, so several delays are tried and
  // any of them may fall before, during or after the save. The target is not restored between
  // rounds: once a complete new file is there, later rounds start from that one.
  for (int delayMs : {50, 150, 300, 600}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STENDOR_HOME"), platform::stendorHome());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(STENDOR_EXECUTABLE),
            {QStringLiteral("--headless"), QStringLiteral("--convert"), input, target});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(delayMs));
    p.kill();
    p.waitForFinished();
    const QByteArray now = readAll(target);
    // Either the old file or a complete new one, never anything in between.
    EXPECT_TRUE(now == before || now.endsWith("</Project>\r\n")) << delayMs;
    EXPECT_TRUE(now.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << delayMs;
  }
  // Nothing a killed save leaves behind can be mistaken for a project file.
  const QStringList projects = QDir(dir.path()).entryList({QStringLiteral("*.sdx")}, QDir::Files);
  EXPECT_EQ(projects, (QStringList{QStringLiteral("big.sdx"), QStringLiteral("victim.sdx")}));
}

TEST_F(WriterTest, TheMqttSettingsAreWrittenOnlyWhenSetAndReadBack) {
  frame->newPage();
  project::CompileParams& cp = projectState().compileParams;
  // With the default settings neither attribute is written, so files of projects that do not use
  // them stay as they were.
  EXPECT_FALSE(readAll(save(QStringLiteral("plain.sdx"))).contains("Mqtt"));
  cp.mqttPublish = true;
  cp.mqttBroker = QStringLiteral("mqtts://broker.plant:8883");
  const QString path = save(QStringLiteral("station.sdx"));
  EXPECT_TRUE(readAll(path).contains(
      "SaveConfigOnClose=\"False\" MqttPublish=\"True\" MqttBroker=\"mqtts://broker.plant:8883\""))
      << readAll(path).toStdString();
  // Reset before opening, so that the values found afterwards can come from the file alone and are
  // not left over from the lines above.
  cp.mqttPublish = false;
  cp.mqttBroker.clear();
  ASSERT_TRUE(open(path));
  EXPECT_TRUE(projectState().compileParams.mqttPublish);
  EXPECT_EQ(projectState().compileParams.mqttBroker, QStringLiteral("mqtts://broker.plant:8883"));
}
