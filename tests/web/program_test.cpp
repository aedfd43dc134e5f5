// The program's --serve: where it listens is one journal line, the pages answer while the run
// goes on, and a port in use ends the program with one line on stderr and exit code 1.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include "httpclient.h"
#include "support/programrun.h"

using namespace webtest;

namespace {

// These tests run the real executable as a child process and judge it by its exit code, its output
// streams and its port. The serving test holds its own QProcess because it must query the port
// while the child is alive; the failure tests use runProgram and inspect the finished result.
const QString kStendor = QStringLiteral(STENDOR_EXECUTABLE);
const QString kFixture = QStringLiteral(STENDOR_SOURCE_DIR "/tests/web/data/webview.sdx");

class ServeProgramTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp makes gtest skip the test body, so no test runs after a failed
  // --setup.
  void SetUp() override {
    ASSERT_EQ(testsupport::runProgram(kStendor, {QStringLiteral("--setup")}).exitCode, 0);
  }
};

}  // namespace

TEST_F(ServeProgramTest, TheJournalSaysWhereItListensAndThePagesAnswerDuringTheRun) {
  QProcess run;
  // With port 0 the real port is known only from the journal line, so the test has to read it
  // there before it can connect.
  run.start(kStendor, {"--headless", "--run", kFixture, "--for", "3000", "--serve", "0"});
  ASSERT_TRUE(run.waitForStarted());
  QByteArray err;
  // The slash after the digits keeps a partly received port, say 41 of 41873, from matching.
  const QRegularExpression where(
      QStringLiteral("Операторский веб-интерфейс: http://127\\.0\\.0\\.1:(\\d+)/\\n"));
  QRegularExpressionMatch m;
  ASSERT_TRUE(pumpUntil(
      [&] {
        // The bytes pile up and are decoded afresh each time, since a read may end inside the line
        // or inside a Cyrillic letter's two bytes.
        err += run.readAllStandardError();
        m = where.match(QString::fromUtf8(err));
        return m.hasMatch();
      },
      20000))
      << err.toStdString();
  EXPECT_EQ(QString::fromUtf8(err).count(QStringLiteral("веб-интерфейс")), 1);
  const quint16 port = static_cast<quint16>(m.captured(1).toInt());
  const HttpAnswer a = exchange(port, request("GET", "/api/pages", port));
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(QJsonDocument::fromJson(a.body).object()[u"project"].toString(), "webview");
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(run.readAllStandardOutput().contains("Индикатор_4"));
  // The server ended with the run.
  EXPECT_EQ(exchange(port, request("GET", "/", port), 500).status, 0);
}

TEST_F(ServeProgramTest, APortInUseEndsTheProgramWithOneLineAndExitCodeOne) {
  // This listener lives until the test returns, so the port stays occupied for the child's whole
  // run.
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
  const testsupport::ProgramRun r =
      testsupport::runProgram(kStendor, {"--headless", "--run", kFixture, "--for", "3000",
                                         "--serve", QString::number(taken.serverPort())});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith("stendor: --serve: cannot listen on 127.0.0.1 port " +
                               QByteArray::number(taken.serverPort())))
      << r.err.toStdString();
  EXPECT_LT(r.elapsedMs, 3000);  // it ended before running
}

TEST_F(ServeProgramTest, ACertificateThatIsNoneEndsTheProgramWithOneLineAndExitCodeOne) {
  QTemporaryDir dir;
  const QString bogus = dir.filePath(QStringLiteral("cert.pem"));
  QFile f(bogus);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no certificate\n");
  f.close();
  // One bogus file serves as both certificate and key; the expected message names --serve-cert, so
  // the certificate must be the one reported.
  const testsupport::ProgramRun r = testsupport::runProgram(
      kStendor, {"--headless", "--run", kFixture, "--for", "3000", "--serve", "0", "--serve-cert",
                 bogus, "--serve-key", bogus});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith("stendor: --serve-cert: " + bogus.toUtf8() + ": no PEM certificate"))
      << r.err.toStdString();
}
