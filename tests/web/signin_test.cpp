// Signing in over the users of the profile: the session cookie, who may write, signing out, the
// throttle of failed sign-ins, and a check that does not hold up the project's thread.

#include <QTcpSocket>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "web/sessionaccess.h"
#include "webauth/webusers.h"
#include "webfixture.h"

using namespace webtest;

namespace {

// Runs the server with sessions that come from real sign-ins by two users, an operator and a
// viewer, made anew for each test. `signIn` posts a name and a password, `cookieOf` takes the
// session cookie from the answer, and `write` uses it on the number box and returns the status,
// which tells what the session is still worth: 200 for an operator, 403 for a viewer, 401 for no
// live session. The tests follow a session from its start to its end by sign-out, removal or
// change of role, and then press the throttle with failures one by one and all at once.
class SignInTest : public WebServerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as it brings up the project the server works on. Then the users
    // are made, and the server is started with `sessions` to decide who may write.
    WebServerTest::SetUp();
    QString error;
    ASSERT_TRUE(webauth::addWebUser(QStringLiteral("оператор"), QStringLiteral("пароль-оператора"),
                                    webauth::Role::Operator, error))
        << error.toStdString();
    ASSERT_TRUE(webauth::addWebUser(QStringLiteral("зритель"), QStringLiteral("пароль-зрителя"),
                                    webauth::Role::Viewer, error))
        << error.toStdString();
    startServer(web::ServerOptions{}, &sessions);
  }
  QByteArray own() const { return "Origin: " + origin().toLatin1() + "\r\n"; }
  // Without `headers` the request carries this server's own Origin; headers given replace it
  // altogether, which is how a foreign origin is sent. Name and password go into the JSON as they
  // are, so they must hold no quote or backslash.
  HttpAnswer signIn(const char* name, const char* password, const QByteArray& headers = {}) {
    const QByteArray body =
        QByteArray("{\"name\":\"") + name + "\",\"password\":\"" + password + "\"}";
    return exchange(port,
                    request("POST", "/api/login", port, headers.isNull() ? own() : headers, body));
  }
  int write(const QByteArray& cookie) {
    const QByteArray body = "{\"id\":" + QByteArray::number(face("Задатчик_1")) + ",\"value\":7}";
    return exchange(port,
                    request("POST", "/api/write", port, own() + "Cookie: " + cookie + "\r\n", body))
        .status;
  }
  static QByteArray cookieOf(const HttpAnswer& a) {
    // Everything before the first semicolon is the name and value a browser would send back; the
    // attributes after it stay behind. Without a Set-Cookie header the result is empty.
    return a.headers.value("set-cookie").split(';').value(0);  // "stendor_session=…"
  }
  web::SessionAccess sessions;
};

}  // namespace

TEST_F(SignInTest, AnOperatorSignsInWritesAndSignsOutAViewerOnlyWatches) {
  QJsonObject session =
      QJsonDocument::fromJson(exchange(port, request("GET", "/api/session", port)).body).object();
  EXPECT_FALSE(session[u"signedIn"].toBool());
  EXPECT_TRUE(session[u"signInOffered"].toBool());

  // A wrong password and an unknown name get the same 401, so the answer does not tell which names
  // exist. These failures must stay below `kFailuresAllowed`, or the sign-in that follows would
  // get 429.
  const HttpAnswer wrong = signIn("оператор", "не тот пароль");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_FALSE(wrong.headers.contains("set-cookie"));
  // The password is right here; the foreign origin alone makes it 403.
  EXPECT_EQ(signIn("оператор", "пароль-оператора", "Origin: http://evil.example\r\n").status, 403);
  EXPECT_EQ(signIn("никто", "пароль-оператора").status, 401);

  const HttpAnswer op = signIn("оператор", "пароль-оператора");
  ASSERT_EQ(op.status, 200) << op.body.toStdString();
  const QByteArray setCookie = op.headers.value("set-cookie");
  EXPECT_TRUE(setCookie.contains("HttpOnly")) << setCookie.toStdString();
  EXPECT_TRUE(setCookie.contains("SameSite=Strict")) << setCookie.toStdString();
  EXPECT_FALSE(setCookie.contains("Secure")) << setCookie.toStdString();  // no TLS here
  const QByteArray cookie = cookieOf(op);
  ASSERT_TRUE(cookie.startsWith("stendor_session="));
  session =
      QJsonDocument::fromJson(
          exchange(port, request("GET", "/api/session", port, "Cookie: " + cookie + "\r\n")).body)
          .object();
  EXPECT_TRUE(session[u"signedIn"].toBool());
  EXPECT_EQ(session[u"name"].toString(), "оператор");
  EXPECT_EQ(session[u"role"].toString(), "operator");
  EXPECT_EQ(write(cookie), 200);
  // A cookie of that name set elsewhere (another site of the domain) hides nothing.
  EXPECT_EQ(write("stendor_session=junk; " + cookie), 200);

  // Max-Age=0 tells the browser to drop its cookie, while the server ends the session on its own
  // side.
  const HttpAnswer out =
      exchange(port, request("POST", "/api/logout", port, own() + "Cookie: " + cookie + "\r\n"));
  EXPECT_EQ(out.status, 200);
  EXPECT_TRUE(out.headers.value("set-cookie").contains("Max-Age=0"));
  EXPECT_EQ(write(cookie), 401);  // the session is gone, whatever the browser kept

  const HttpAnswer viewer = signIn("зритель", "пароль-зрителя");
  ASSERT_EQ(viewer.status, 200);
  // The viewer has a valid session, hence 403 and not 401.
  EXPECT_EQ(write(cookieOf(viewer)), 403);
}

TEST_F(SignInTest, APendingCheckHoldsNothingUpAndRepeatedFailuresMustWait) {
  // A check in progress (it takes a good part of a second): the pages still answer meanwhile.
  QTcpSocket login;
  login.connectToHost(QStringLiteral("127.0.0.1"), port);
  ASSERT_TRUE(pumpUntil([&] { return login.state() == QAbstractSocket::ConnectedState; }));
  // Sent without waiting for the answer, so the request for the pages overtakes the check. It uses
  // the viewer's name, which leaves the operator's failures below to start from none.
  login.write(request("POST", "/api/login", port, own(),
                      "{\"name\":\"зритель\",\"password\":\"пароль-зрителя\"}"));
  QByteArray loginAnswer;
  const HttpAnswer pages = exchange(port, request("GET", "/api/pages", port));
  // Read directly after the pages have come: had the check been answered first, its bytes would be
  // here.
  loginAnswer += login.readAll();
  EXPECT_EQ(pages.status, 200);
  EXPECT_TRUE(loginAnswer.isEmpty()) << "the check answered before the pages";
  HttpAnswer a;
  // The answer may come in parts, so they are gathered until `parseAnswer` finds it complete.
  EXPECT_TRUE(pumpUntil([&] {
    loginAnswer += login.readAll();
    return parseAnswer(loginAnswer, a);
  }));
  EXPECT_EQ(a.status, 200);

  // Each failure up to the allowed number is still checked and answered 401; the 429 begins with
  // the attempt after them.
  for (int i = 0; i < webauth::LoginThrottle::kFailuresAllowed; ++i)
    EXPECT_EQ(signIn("оператор", "угадываю").status, 401) << i;
  // Now even the right password waits, for this name and from this peer.
  EXPECT_EQ(signIn("оператор", "пароль-оператора").status, 429);
}

TEST_F(SignInTest, ARemovedUserOrAChangedRoleEndsTheSessions) {
  const QByteArray removed = cookieOf(signIn("оператор", "пароль-оператора"));
  ASSERT_EQ(write(removed), 200);
  ASSERT_TRUE(webauth::removeWebUser(QStringLiteral("оператор")));
  // The session ends with its user and does not wait for a sign-out.
  EXPECT_EQ(write(removed), 401);
  QString error;
  ASSERT_TRUE(webauth::addWebUser(QStringLiteral("оператор"), QStringLiteral("пароль-оператора"),
                                  webauth::Role::Operator, error));
  EXPECT_EQ(write(removed), 401);  // a user made again does not bring back the old session

  const QByteArray demoted = cookieOf(signIn("оператор", "пароль-оператора"));
  ASSERT_EQ(write(demoted), 200);
  // Adding a name that exists replaces its role. The old session ends instead of being lowered to
  // the new role, so the write gets 401 and not 403.
  ASSERT_TRUE(webauth::addWebUser(QStringLiteral("оператор"), QStringLiteral("пароль-оператора"),
                                  webauth::Role::Viewer, error));
  EXPECT_EQ(write(demoted), 401);
  const HttpAnswer again = signIn("оператор", "пароль-оператора");
  EXPECT_EQ(again.body.contains("\"viewer\""), true) << again.body.toStdString();
  EXPECT_EQ(write(cookieOf(again)), 403);  // the new role applies
}

TEST_F(SignInTest, SimultaneousGuessesGetNoMoreChecksThanOneAfterAnother) {
  std::vector<std::unique_ptr<QTcpSocket>> guesses;
  for (int i = 0; i < 10; ++i) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    guesses.push_back(std::move(socket));
  }
  // All ten are connected before the first request is written, so that the guesses arrive while
  // earlier ones are still being checked.
  ASSERT_TRUE(pumpUntil([&] {
    return std::all_of(guesses.begin(), guesses.end(),
                       [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  }));
  for (auto& s : guesses)
    s->write(request("POST", "/api/login", port, own(),
                     "{\"name\":\"оператор\",\"password\":\"угадываю\"}"));
  std::vector<QByteArray> data(guesses.size());
  std::map<int, int> statuses;
  ASSERT_TRUE(pumpUntil(
      [&] {
        // Counted anew on each look from all the bytes gathered so far; without the clearing, an
        // answer already complete would be counted again each time.
        statuses.clear();
        for (std::size_t i = 0; i < guesses.size(); ++i) {
          data[i] += guesses[i]->readAll();
          HttpAnswer a;
          if (parseAnswer(data[i], a)) ++statuses[a.status];
        }
        int answered = 0;
        for (const auto& [status, count] : statuses) answered += count;
        return answered == static_cast<int>(guesses.size());
      },
      20000));
  // A 401 means that the password was really checked. A throttle that counted a failure only after
  // its check would let all ten through.
  EXPECT_LE(statuses[401], webauth::LoginThrottle::kFailuresAllowed);
  // Each guess got one of these three answers; a status that did not occur counts as 0.
  EXPECT_EQ(statuses[401] + statuses[429] + statuses[503], 10);
  // The guesses together have used up what is allowed, so the right password must wait as well.
  EXPECT_EQ(signIn("оператор", "пароль-оператора").status, 429);
}
