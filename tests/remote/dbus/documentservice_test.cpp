/*
 * Calls the document service over the session bus from a separate dbus-send process and checks
 * what reaches the program. The fixture starts the service on an object that records its calls,
 * and the helper keeps this process's event loop running while the client waits for its answer.
 * Tests then compare exit codes with the recorded calls. Introspection documents are reduced to
 * sorted signatures, so the live object can be compared with the committed description. The last
 * test works on the service file in a temporary data folder instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <pugixml.hpp>
#include <string>

#include "remote/dbus/documentactions.h"
#include "remote/dbus/documentservice.h"
#include "remote/dbus/servicefile.h"

namespace {

// Logs each call as one string in order of arrival, so a single list comparison shows which
// actions ran, how often and with what path.
struct RecordedActions : remote::DocumentActions {
  void showWindow() override { calls << QStringLiteral("show"); }
  void openProject(const QString& path) override { calls << QStringLiteral("open ") + path; }
  void closeByAutomation() override { calls << QStringLiteral("close"); }
  QStringList calls;
};

// Runs dbus-send as another process would, while this one keeps answering; its output.
struct Reply {
  int exitCode = -1;
  QString output;
};
Reply dbusSend(const QStringList& call) {
  QProcess p;
  // Error text joins the normal output, so a failed check can print what dbus-send complained
  // about.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // With --print-reply dbus-send waits for the answer and exits non-zero on an error reply;
  // without it a refused call would go unnoticed.
  p.start(QStringLiteral("dbus-send"),
          QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                      QStringLiteral("--reply-timeout=5000"),
                      QStringLiteral("--dest=org.stendor.Stendor2")} +
              call);
  QElapsedTimer t;
  t.start();
  // The service answers from this process's event loop. Simply waiting for the client would block
  // that loop and leave the call unanswered until the client's 5 s timeout. The 10 s limit ends
  // the loop if the client itself hangs.
  while (p.state() != QProcess::NotRunning && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  p.waitForFinished(100);
  return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

QString method(const char* name) {
  return QStringLiteral("org.stendor.Stendor2.IStendor2.") + QLatin1String(name);
}

// The methods of an introspection document as "name(type,type)".
QStringList methodsOf(const QString& xml) {
  pugi::xml_document doc;
  const QByteArray bytes = xml.toUtf8();
  // The message is returned as if it were a method, so a document that does not parse fails the
  // comparison with a readable cause.
  if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
    return {QStringLiteral("not well-formed")};
  QStringList methods;
  for (pugi::xml_node in : doc.child("node").children("interface")) {
    // A live object also lists standard interfaces such as Introspectable; they are passed over.
    if (std::string(in.attribute("name").value()) != "org.stendor.Stendor2.IStendor2") continue;
    for (pugi::xml_node m : in.children("method")) {
      QStringList types;
      // Every argument counts whatever its direction, so a method that began to return a value
      // would change its signature here.
      for (pugi::xml_node a : m.children("arg"))
        types << QString::fromUtf8(a.attribute("type").value());
      methods << QString::fromUtf8(m.attribute("name").value()) + QLatin1Char('(') +
                     types.join(QLatin1Char(',')) + QLatin1Char(')');
    }
  }
  // The order of methods in a document carries no meaning, so it is removed before lists are
  // compared.
  methods.sort();
  return methods;
}

class DocumentServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    // A fatal failure in SetUp keeps the test body from running, so no test calls a service that
    // did not start.
    ASSERT_TRUE(service.start(&why)) << why.toStdString();
  }
  // Must stay declared before the service, which is handed this object: members are built in this
  // order and destroyed in reverse.
  RecordedActions actions;
  remote::DocumentService service{actions};
};

}  // namespace

TEST_F(DocumentServiceTest, AnotherProcessCallsEveryMethodAndEachReachesTheProgram) {
  const Reply test = dbusSend({QStringLiteral("/Document"), method("testMessage")});
  EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
  EXPECT_TRUE(actions.calls.isEmpty()) << "testMessage only answers";

  EXPECT_EQ(dbusSend({QStringLiteral("/Document"), method("ShowWin")}).exitCode, 0);
  EXPECT_EQ(dbusSend({QStringLiteral("/Document"), method("OpenProject"),
                      QStringLiteral("string:/data/план.sdx")})
                .exitCode,
            0);
  EXPECT_EQ(dbusSend({QStringLiteral("/Document"), method("Close")}).exitCode, 0);
  EXPECT_EQ(actions.calls,
            (QStringList{QStringLiteral("show"), QStringLiteral("open /data/план.sdx"),
                         QStringLiteral("close")}));

  // A method it does not have is refused and reaches nothing.
  const Reply unknown = dbusSend({QStringLiteral("/Document"), method("DeleteEverything")});
  EXPECT_NE(unknown.exitCode, 0);
  // The count is still that of the three accepted calls above.
  EXPECT_EQ(actions.calls.size(), 3);
}

TEST_F(DocumentServiceTest, TheLiveObjectHasExactlyTheCommittedInterface) {
  const Reply live = dbusSend({QStringLiteral("/Document"),
                               QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect")});
  ASSERT_EQ(live.exitCode, 0) << live.output.toStdString();
  // The reply prints the document as a quoted string after its header line.
  const qsizetype start = live.output.indexOf(QLatin1Char('"'));
  const qsizetype end = live.output.lastIndexOf(QLatin1Char('"'));
  ASSERT_GT(end, start);
  QString xml = live.output.mid(start + 1, end - start - 1);
  // Quotes inside the printed document can come with a backslash, which would break the XML; text
  // without them passes unchanged.
  xml.replace(QStringLiteral("\\\""), QStringLiteral("\""));
  QFile committed(QStringLiteral(STENDOR_INTROSPECTION_XML));
  ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
  const QStringList expected = methodsOf(QString::fromUtf8(committed.readAll()));
  // The committed file is held against a literal list first, so changing the file and the object
  // together still fails until this list is changed too.
  EXPECT_EQ(expected, (QStringList{QStringLiteral("Close()"), QStringLiteral("OpenProject(s)"),
                                   QStringLiteral("ShowWin()"), QStringLiteral("testMessage()")}));
  EXPECT_EQ(methodsOf(xml), expected);
}

TEST_F(DocumentServiceTest, StoppingGivesUpTheNameAndTheObject) {
  service.stop();
  EXPECT_NE(dbusSend({QStringLiteral("/Document"), method("testMessage")}).exitCode, 0);
  // Starting again works only if the stop really released the name and the object path.
  ASSERT_TRUE(service.start());
  EXPECT_EQ(dbusSend({QStringLiteral("/Document"), method("testMessage")}).exitCode, 0);
}

TEST(ServiceFileTest, RegistrationWritesTheServiceFileAndUnregistrationRemovesIt) {
  QTemporaryDir home;
  // Set before the first path is asked for, so the file lands in the temporary folder and the
  // user's own registration is not touched.
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  const QString path =
      home.path() + QStringLiteral("/dbus-1/services/org.stendor.Stendor2.service");
  EXPECT_EQ(remote::serviceFilePath(), path);
  QString why;
  ASSERT_TRUE(remote::installServiceFile(QStringLiteral("/opt/stendor/bin/stendor"), &why))
      << why.toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("[D-BUS Service]\nName=org.stendor.Stendor2\n"
                                    "Exec=/opt/stendor/bin/stendor --automation\n"));
  f.close();

  // A path the bus would split or misread is not written.
  for (const char* bad : {"stendor", "/opt/my stendor/stendor", "/opt/a\"b/stendor", "/opt/a\nb"})
    EXPECT_FALSE(remote::installServiceFile(QString::fromUtf8(bad))) << bad;
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));  // the good one stays
  f.close();

  EXPECT_TRUE(remote::removeServiceFile());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(remote::removeServiceFile());  // nothing to remove is no failure
  // The variable belongs to the whole process and would point later tests at a folder that is
  // about to be deleted.
  qunsetenv("XDG_DATA_HOME");
}
