/*
 * Checks the login sessions and the throttle on failed logins. Times are passed in as
 * milliseconds, so hours of idling or blocking are tested without waiting, and the calls of a test
 * depend on those before them. A session is opened for a token and found by it, and finding it
 * also counts as use, which decides both expiry and who goes when the store is full. The throttle
 * counts failures by name and by peer, and either count can block a try.
 */
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSet>

#include "webauth/websessions.h"

using namespace webauth;

namespace {
const WebUser kAnna{QStringLiteral("anna"), Role::Operator};
const WebUser kBoris{QStringLiteral("boris"), Role::Viewer};
// An hour in milliseconds; the LL makes the product 64 bits wide.
constexpr std::int64_t kHour = 60LL * 60 * 1000;
}  // namespace

TEST(WebSessions, OpenFindAndClose) {
  WebSessions sessions;
  const QString a = sessions.open(kAnna, 1000);
  const QString b = sessions.open(kBoris, 1000);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(a).hasMatch())
      << a.toStdString();
  EXPECT_NE(a, b);
  const auto found = sessions.find(a, 2000);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, kAnna.name);
  EXPECT_EQ(found->role, Role::Operator);
  EXPECT_EQ(sessions.find(b, 2000)->role, Role::Viewer);
  // Only the exact token finds the session: an empty one, one in capitals and one cut short find
  // nothing.
  EXPECT_FALSE(sessions.find(QString(), 2000));
  EXPECT_FALSE(sessions.find(a.toUpper(), 2000));
  EXPECT_FALSE(sessions.find(a.left(63), 2000));
  sessions.close(a);
  EXPECT_FALSE(sessions.find(a, 2000));
  EXPECT_TRUE(sessions.find(b, 2000));
  // Closing an unknown token does nothing, so the other user's session is still counted.
  sessions.close(QStringLiteral("unknown"));
  EXPECT_EQ(sessions.count(), 1);
}

TEST(WebSessions, TokensAreNotRepeated) {
  // Room for 2000 sessions and times within the first two seconds, so none has to give way or
  // expires during the loop.
  WebSessions sessions(SessionLimits{kHour, 2000, 16});
  QSet<QString> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(sessions.open(kAnna, i));
  EXPECT_EQ(seen.size(), 2000);
}

TEST(WebSessions, IdleSessionsExpireAndUseKeepsThemAlive) {
  WebSessions sessions;  // eight idle hours
  const QString used = sessions.open(kAnna, 0);
  const QString idle = sessions.open(kBoris, 0);
  EXPECT_TRUE(sessions.find(used, 7 * kHour));
  // Exactly eight hours idle is still accepted, and this find renews the session, so its next
  // limit is 16 hours.
  EXPECT_TRUE(sessions.find(idle, 8 * kHour));        // just within
  EXPECT_TRUE(sessions.find(used, 14 * kHour));       // seven hours after its last use
  EXPECT_FALSE(sessions.find(idle, 16 * kHour + 1));  // eight hours and a moment
  // Sixteen hours would be within the limit had the session still been there. The failed find just
  // before removed it, so even an earlier time doesn't bring it back.
  EXPECT_FALSE(sessions.find(idle, 16 * kHour));      // gone for good
  EXPECT_TRUE(sessions.find(used, 22 * kHour));
  EXPECT_FALSE(sessions.find(used, 30 * kHour + 1));
  EXPECT_EQ(sessions.count(), 0);
}

TEST(WebSessions, TheLeastRecentlyUsedGoesWhenFull) {
  WebSessions sessions(SessionLimits{kHour, 3, 16});
  const QString first = sessions.open(kAnna, 1);
  const QString second = sessions.open(kAnna, 2);
  const QString third = sessions.open(kBoris, 3);
  // The last uses are now 2 for second, 3 for third and 4 for first, so opening a fourth session
  // drops second, although first was opened earlier.
  ASSERT_TRUE(sessions.find(first, 4));  // now second is the least recently used
  const QString fourth = sessions.open(kBoris, 5);
  EXPECT_EQ(sessions.count(), 3);
  EXPECT_FALSE(sessions.find(second, 6));
  EXPECT_TRUE(sessions.find(first, 6));
  EXPECT_TRUE(sessions.find(third, 6));
  EXPECT_TRUE(sessions.find(fourth, 6));
  for (int i = 0; i < 100; ++i) sessions.open(kAnna, 10 + i);
  EXPECT_EQ(sessions.count(), 3);
}

TEST(WebSessions, ClosingAUserEndsAllTheirSessions) {
  WebSessions sessions;
  const QString a1 = sessions.open(kAnna, 0), a2 = sessions.open(kAnna, 0);
  const QString b = sessions.open(kBoris, 0);
  sessions.closeUser(kAnna.name);
  EXPECT_FALSE(sessions.find(a1, 1));
  EXPECT_FALSE(sessions.find(a2, 1));
  EXPECT_TRUE(sessions.find(b, 1));
}

TEST(LoginThrottle, FiveFailuresWithinAMinuteBlockTheNameAndThePeer) {
  WebSessions s;
  const QString peer = QStringLiteral("10.0.0.7");
  // Failures at 0, 1000, 2000 and 3000 leave the name and the peer free; the fifth at 4000 blocks
  // both.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(s.mayTry(QStringLiteral("anna"), peer, i * 1000));
    s.failed(QStringLiteral("anna"), peer, i * 1000);
  }
  EXPECT_TRUE(s.mayTry(QStringLiteral("anna"), peer, 4000));
  s.failed(QStringLiteral("anna"), peer, 4000);
  EXPECT_FALSE(s.mayTry(QStringLiteral("anna"), peer, 4001));
  EXPECT_FALSE(s.mayTry(QStringLiteral("anna"), QStringLiteral("10.0.0.8"), 4001));  // the name
  EXPECT_FALSE(s.mayTry(QStringLiteral("boris"), peer, 4001));                       // the peer
  EXPECT_TRUE(s.mayTry(QStringLiteral("boris"), QStringLiteral("10.0.0.8"), 4001));
  // The first delay is 30 s; the next lockout doubles it.
  EXPECT_FALSE(s.mayTry(QStringLiteral("anna"), peer, 4000 + 29999));
  // The block runs from the fifth failure: 4000 + 30000 = 34000 is the first moment a try is
  // allowed, and 33999 is still too early.
  EXPECT_TRUE(s.mayTry(QStringLiteral("anna"), peer, 4000 + 30000));
  // The second lockout counts from the last of these failures, at 40004, and lasts 60 s, to
  // 100004.
  for (int i = 0; i < 5; ++i) s.failed(QStringLiteral("anna"), peer, 40000 + i);
  EXPECT_FALSE(s.mayTry(QStringLiteral("anna"), peer, 40004 + 59999));
  EXPECT_TRUE(s.mayTry(QStringLiteral("anna"), peer, 40004 + 60000));
}

TEST(LoginThrottle, ChecksStillRunningCountAsFailuresToCome) {
  WebSessions s;
  const QString anna = QStringLiteral("anna"), peer = QStringLiteral("10.0.0.7");
  // Five begun at once: the sixth waits for them, for the name and from the peer.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(s.beginTry(anna, peer, 1000)) << i;
  EXPECT_FALSE(s.beginTry(anna, QStringLiteral("10.0.0.8"), 1000));
  EXPECT_FALSE(s.beginTry(QStringLiteral("boris"), peer, 1000));
  // One ends well: the name may try again; the peer's four still running leave it one more.
  s.succeeded(anna, peer, 1100);
  // This takes the peer's fifth place beside the four still running, so the next try from there is
  // refused.
  EXPECT_TRUE(s.beginTry(QStringLiteral("boris"), peer, 1100));
  EXPECT_FALSE(s.beginTry(QStringLiteral("boris"), peer, 1100));
  for (int i = 0; i < 4; ++i) s.failed(anna, peer, 1200);
  s.failed(QStringLiteral("boris"), peer, 1200);
  // This name hasn't failed before, so the refusal can come from the peer alone; from another peer
  // it may begin.
  EXPECT_FALSE(s.mayTry(QStringLiteral("carl"), peer, 1300));  // five failures: blocked
  EXPECT_TRUE(s.beginTry(QStringLiteral("carl"), QStringLiteral("10.0.0.9"), 1300));
}

TEST(LoginThrottle, SlowFailuresAndSuccessesDoNotBlock) {
  WebSessions s;
  const QString peer = QStringLiteral("peer");
  // Failures more than a minute apart never make five within one.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(s.mayTry(QStringLiteral("anna"), peer, i * 61000LL));
    s.failed(QStringLiteral("anna"), peer, i * 61000LL);
  }
  // A success forgets the name's failures.
  WebSessions t;
  // The failures come from different peers, so they add up for the name alone. If the success
  // didn't clear them, the one at 11 would be the fifth and block the name.
  for (int i = 0; i < 4; ++i)
    t.failed(QStringLiteral("anna"), QStringLiteral("p") + QString::number(i), i);
  t.succeeded(QStringLiteral("anna"), QStringLiteral("p9"), 10);
  t.failed(QStringLiteral("anna"), QStringLiteral("p5"), 11);
  EXPECT_TRUE(t.mayTry(QStringLiteral("anna"), QStringLiteral("p6"), 12));
}

TEST(LoginThrottle, DelaysAreBoundedAndCountersAreBounded) {
  LoginThrottle throttle(8);
  std::int64_t now = 0;
  // Steps on until the block ends, then fails five times at one moment to start the next lockout.
  // Doubling from 30 s over twenty rounds with no cap would come to about 182 days, so the check
  // after the loop shows that the delay stops growing.
  for (int round = 0; round < 20; ++round) {
    while (!throttle.mayTry(QStringLiteral("anna"), QStringLiteral("p"), now)) now += 1000;
    for (int i = 0; i < 5; ++i) throttle.failed(QStringLiteral("anna"), QStringLiteral("p"), now);
  }
  EXPECT_TRUE(throttle.mayTry(QStringLiteral("anna"), QStringLiteral("p"),
                              now + LoginThrottle::kLongestDelayMs));
  // A long quiet spell starts the delays over at the first one.
  now += 2 * LoginThrottle::kLongestDelayMs;
  // The same five failures now bring the first delay again: still blocked one millisecond before
  // its end, free at the end.
  for (int i = 0; i < 5; ++i) throttle.failed(QStringLiteral("anna"), QStringLiteral("p"), now);
  EXPECT_FALSE(throttle.mayTry(QStringLiteral("anna"), QStringLiteral("p"),
                               now + LoginThrottle::kFirstDelayMs - 1));
  EXPECT_TRUE(throttle.mayTry(QStringLiteral("anna"), QStringLiteral("p"),
                              now + LoginThrottle::kFirstDelayMs));
  // A flood of names and peers keeps no more than the bound of each.
  for (int i = 0; i < 10000; ++i)
    throttle.failed(QStringLiteral("n%1").arg(i), QStringLiteral("p%1").arg(i), now + i);
  // The bound of 8 holds for names and for peers separately, so together at most 16 are kept.
  EXPECT_LE(throttle.trackedCount(), 16);
}
