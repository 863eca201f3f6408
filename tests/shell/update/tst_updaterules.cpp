/*
 * Checks the rules behind the update check: when a check is due, which channel a version belongs
 * to, whether a release is offered, how a feed entry is read, and which feed addresses and links
 * are accepted. Most tests come in pairs, where a function ending in _data fills a table and its
 * namesake runs once for each row. The rules are called with plain values and today's date is
 * passed in, so results don't depend on the clock and the tests share no state. Several rows do
 * depend on the version and build date in ApplicationIdentity, and need another look when those
 * change.
 */
#include "shell/applicationidentity.h"
#include "shell/update/feedaddress.h"
#include "shell/update/release.h"
#include "shell/update/updaterules.h"

#include <QJsonDocument>
#include <QtTest>

class TestUpdateRules : public QObject
{
    Q_OBJECT

private slots:
    void checkDue_data();
    void checkDue();
    void runningChannel_data();
    void runningChannel();
    void isUpdate_data();
    void isUpdate();
    void releaseFromFeedEntry();
    void feedAddress_data();
    void feedAddress();
    void safeLink_data();
    void safeLink();
    void userAgentNamesVersionAndSite();
};

void TestUpdateRules::checkDue_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("interval");
    // Counted back from each date that checkDue() uses as today; a negative number lies in the
    // future.
    QTest::addColumn<int>("daysAgo"); // ignored when lastCheck is given
    // A null string means that the date is worked out from daysAgo. Any other text, even an empty
    // one, is passed on as it stands.
    QTest::addColumn<QString>("lastCheck");
    QTest::addColumn<bool>("due");

    QTest::newRow("daily, today") << true << "daily" << 0 << QString() << false;
    QTest::newRow("daily, yesterday") << true << "daily" << 1 << QString() << true;
    QTest::newRow("weekly, 6 days") << true << "weekly" << 6 << QString() << false;
    QTest::newRow("weekly, 7 days") << true << "weekly" << 7 << QString() << true;
    // A month is a fixed 28 days here, not a calendar month: 27 days are too few and 28 are
    // enough.
    QTest::newRow("monthly, 27 days") << true << "monthly" << 27 << QString() << false;
    QTest::newRow("monthly, 28 days") << true << "monthly" << 28 << QString() << true;
    // Interval names are case-sensitive. "Daily" with a capital matches none of them and falls
    // back to weekly, so 6 days are not enough although a daily check would long be due.
    QTest::newRow("unknown interval counts as weekly, 6") << true << "Daily" << 6 << QString() << false;
    QTest::newRow("unknown interval counts as weekly, 7") << true << "Daily" << 7 << QString() << true;
    QTest::newRow("never checked") << true << "monthly" << 0 << "" << true;
    // A last check that can't be read as a date makes the check due, just as if there had never
    // been one. A damaged setting therefore can't stop the checks for good.
    QTest::newRow("not a date") << true << "daily" << 0 << "yesterday" << true;
    // Well formed, but February has no 30th, so it counts as unreadable.
    QTest::newRow("impossible date") << true << "weekly" << 0 << "2026-02-30" << true;
    QTest::newRow("not an ISO date") << true << "weekly" << 0 << "14.12.2026" << true;
    // A last check in the future, as after the clock was set back, does not make a check due,
    // however far ahead it lies.
    QTest::newRow("future date, daily") << true << "daily" << -1 << QString() << false;
    QTest::newRow("far future, weekly") << true << "weekly" << -400 << QString() << false;
    // The switch comes before everything else: neither a long gap nor a missing date makes a check
    // due while it is off.
    QTest::newRow("check off, long ago") << false << "daily" << 400 << QString() << false;
    QTest::newRow("check off, never checked") << false << "weekly" << 0 << "" << false;
}

void TestUpdateRules::checkDue()
{
    QFETCH(bool, enabled);
    QFETCH(QString, interval);
    QFETCH(int, daysAgo);
    QFETCH(QString, lastCheck);
    QFETCH(bool, due);
    // Across a month and a year end, so day counting is by calendar.
    for (const QDate& today : { QDate(2026, 12, 14), QDate(2027, 1, 3), QDate(2028, 3, 1) }) {
        // isNull() and not isEmpty(), or the "never checked" rows would get a computed date. For 7
        // days and 2027-01-03 the result is 2026-12-27; for 1 day and 2028-03-01 it is the leap
        // day 2028-02-29.
        const QString last = lastCheck.isNull() ? today.addDays(-daysAgo).toString(Qt::ISODate) : lastCheck;
        QCOMPARE(Update::isCheckDue(enabled, interval, last, today), due);
    }
}

// The channel is what the text after the first dash begins with, so "alpha2" gives alpha and
// "beta-rc" gives beta. Without a dash, or with a beginning that is not known, it is stable.
void TestUpdateRules::runningChannel_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("channel");
    // Ties the tests to a stable build: the isUpdate rows that run as this build rely on it too.
    QTest::newRow("this build") << ApplicationIdentity::Version << "stable";
    QTest::newRow("alpha") << "1.0-alpha2"
                           << "alpha";
    QTest::newRow("beta") << "1.0-beta"
                          << "beta";
    QTest::newRow("rc") << "1.0-rc1"
                        << "rc";
    QTest::newRow("capital") << "1.0-Beta"
                             << "stable";
    QTest::newRow("unknown suffix") << "1.0-nightly"
                                    << "stable";
    QTest::newRow("text after first dash") << "1.0-beta-rc"
                                           << "beta";
    // The text after the first dash is "x-beta", which contains beta but does not begin with it.
    QTest::newRow("second dash only counts after the first") << "1.0-x-beta"
                                                             << "stable";
}

void TestUpdateRules::runningChannel()
{
    QFETCH(QString, version);
    QFETCH(QString, channel);
    QCOMPARE(Update::runningChannel(version), channel);
}

// To be offered, a release needs a version other than the running and the skipped one, a channel
// that suits the running version, and a date after the build date. Most refused rows break just
// one of these conditions, so a failure points at the rule concerned.
void TestUpdateRules::isUpdate_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("released");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("update");

    const QString build = ApplicationIdentity::Version;
    QTest::newRow("newer stable") << "0.8.0.0"
                                  << "stable"
                                  << "2026-11-01"
                                  << "" << build << true;
    // The date is later than the build, so only the equal version refuses it.
    QTest::newRow("same version") << build << "stable"
                                  << "2026-11-01"
                                  << "" << build << false;
    // The date has to be strictly later: 2026-10-15 is the build date itself and is refused, while
    // the next row, one day on, is accepted.
    QTest::newRow("same date as the build") << "0.8.0.0"
                                            << "stable"
                                            << "2026-10-15"
                                            << "" << build << false;
    QTest::newRow("day after the build") << "0.8.0.0"
                                         << "stable"
                                         << "2026-10-16"
                                         << "" << build << true;
    QTest::newRow("older date") << "0.8.0.0"
                                << "stable"
                                << "2025-12-31"
                                << "" << build << false;
    QTest::newRow("beta for a stable build") << "0.8.0.0"
                                             << "beta"
                                             << "2026-11-01"
                                             << "" << build << false;
    // The running version "0.8-beta1" puts the user on the beta channel, which opens beta releases
    // to them.
    QTest::newRow("beta for a beta build") << "0.8.0.0-beta2"
                                           << "beta"
                                           << "2026-11-01"
                                           << ""
                                           << "0.8-beta1" << true;
    // Stable releases are offered on the beta channel as well, so beta users are not left behind
    // when the final version appears.
    QTest::newRow("stable for a beta build") << "0.8.0.0"
                                             << "stable"
                                             << "2026-11-01"
                                             << ""
                                             << "0.8-beta1" << true;
    // Channels are not ranked: a beta build gets beta and stable releases, but not a release
    // candidate.
    QTest::newRow("rc for a beta build") << "0.8.0.0-rc"
                                         << "rc"
                                         << "2026-11-01"
                                         << ""
                                         << "0.8-beta1" << false;
    QTest::newRow("skipped") << "0.8.0.0"
                             << "stable"
                             << "2026-11-01"
                             << "0.8.0.0" << build << false;
    // Skipping hides one version only, so the next release is offered again.
    QTest::newRow("next after the skipped") << "0.8.0.1"
                                            << "stable"
                                            << "2026-11-02"
                                            << "0.8.0.0" << build << true;
    // This row and the next two each leave out one field. A feed entry lacking it is read as an
    // empty string, and must not be offered.
    QTest::newRow("empty version") << ""
                                   << "stable"
                                   << "2026-11-01"
                                   << "" << build << false;
    QTest::newRow("empty channel") << "0.8.0.0"
                                   << ""
                                   << "2026-11-01"
                                   << "" << build << false;
    QTest::newRow("no date") << "0.8.0.0"
                             << "stable"
                             << ""
                             << "" << build << false;
    // Short month and day numbers compare as dates, not as text.
    QTest::newRow("2026-9-30 is before the build") << "0.8.0.0"
                                                   << "stable"
                                                   << "2026-9-30"
                                                   << "" << build << false;
    // Here and in the next row text order would give the same answer. The row before tells the two
    // apart: as text, the 9 of "2026-9-30" sorts after the 1 of "2026-10-15", although September
    // comes first.
    QTest::newRow("2026-11-1 is after the build") << "0.8.0.0"
                                                  << "stable"
                                                  << "2026-11-1"
                                                  << "" << build << true;
    QTest::newRow("2027-1-2 is after the build") << "0.8.0.0"
                                                 << "stable"
                                                 << "2027-1-2"
                                                 << "" << build << true;
    // Other forms are compared character by character.
    QTest::newRow("text date, later text") << "0.8.0.0"
                                           << "stable"
                                           << "2026-10-15T09:00"
                                           << "" << build << true;
    // The first character decides: "1" sorts before the "2" of the build date, so the release is
    // refused although its day is later. In the row before, the text equals the build date and
    // then goes on, which makes it the later one.
    QTest::newRow("text date, earlier text") << "0.8.0.0"
                                             << "stable"
                                             << "15 Nov 2026"
                                             << "" << build << false;
}

void TestUpdateRules::isUpdate()
{
    QFETCH(QString, version);
    QFETCH(QString, channel);
    QFETCH(QString, released);
    QFETCH(QString, skipped);
    QFETCH(QString, running);
    QFETCH(bool, update);
    // The links are the same in all rows, so no result can hinge on them.
    const Update::Release release { version, channel, released, "https://a.example/n",
                                    "https://a.example/d" };
    // The build date is the application's own even in rows that run as "0.8-beta1"; only the
    // version is varied.
    QCOMPARE(Update::isUpdate(release, skipped, running, ApplicationIdentity::BuildDate), update);
}

// The entry has the number 7 where a link belongs, which has to give an empty string and not "7",
// and an unknown key, which has to be ignored. Neither may spoil the other fields.
void TestUpdateRules::releaseFromFeedEntry()
{
    const QJsonObject entry = QJsonDocument::fromJson(R"({"latest": "0.8.0.0", "channel": "beta",
        "released": "2026-11-01", "notes_url": 7, "downloads_url": "https://x.example/dl", "extra": true})")
                                  .object();
    const Update::Release release = Update::Release::fromFeedEntry(entry);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    QCOMPARE(release, (Update::Release { "0.8.0.0", "beta", "2026-11-01", "", "https://x.example/dl" }));
    // Missing keys give the same as a default Release, whose empty version isUpdate() refuses.
    QCOMPARE(Update::Release::fromFeedEntry(QJsonObject()), Update::Release());
}

void TestUpdateRules::feedAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://mirthwell.example/versions.json" << true;
    QTest::newRow("http elsewhere") << "http://mirthwell.example/versions.json" << false;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/versions.json" << true;
    // The whole 127.x.x.x range is loopback, not just 127.0.0.1.
    QTest::newRow("http loopback range") << "http://127.4.5.6/versions.json" << true;
    QTest::newRow("http localhost") << "http://localhost/versions.json" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]:99/versions.json" << true;
    // An address in the local network still leaves the machine, so plain http is refused.
    QTest::newRow("http private address") << "http://192.168.1.2/versions.json" << false;
    // A host name that merely begins like the loopback address; comparing the start of the string
    // would wrongly accept it.
    QTest::newRow("http host named like loopback") << "http://127.0.0.1.example/versions.json" << false;
    QTest::newRow("ftp") << "ftp://mirthwell.example/versions.json" << false;
    QTest::newRow("file") << "file:///tmp/versions.json" << false;
    QTest::newRow("relative") << "versions.json" << false;
    // The scheme alone is not enough: an https address needs a host too.
    QTest::newRow("https without host") << "https:///versions.json" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUpdateRules::feedAddress()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(Update::isAllowedFeedUrl(QUrl(url)), allowed);
}

// Unlike a feed address, a link is judged together with the feed it came from. An https link may
// lead to any host, whatever the feed; an http link needs loopback at both ends.
void TestUpdateRules::safeLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("feed");
    QTest::addColumn<bool>("safe");
    const QString site = "https://mirthwell.example/versions.json";
    const QString local = "http://127.0.0.1:4000/versions.json";
    QTest::newRow("https") << "https://mirthwell.example/notes" << site << true;
    QTest::newRow("https elsewhere") << "https://other.example/x?y=1" << site << true;
    QTest::newRow("https with a local feed") << "https://other.example/x" << local << true;
    QTest::newRow("http") << "http://mirthwell.example/notes" << site << false;
    QTest::newRow("http loopback, site feed") << "http://127.0.0.1:4000/notes" << site << false;
    QTest::newRow("http loopback, local feed") << "http://127.0.0.1:4000/notes" << local << true;
    // A local feed opens up http for loopback links only, not for other hosts.
    QTest::newRow("http elsewhere, local feed") << "http://mirthwell.example/notes" << local << false;
    QTest::newRow("file") << "file:///etc/passwd" << local << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << site << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << site << false;
    QTest::newRow("relative") << "/notes" << site << false;
    // Has the https scheme but no slashes, so "notes" is parsed as a path and the host stays
    // empty.
    QTest::newRow("no host") << "https:notes" << site << false;
    QTest::newRow("empty") << "" << site << false;
}

void TestUpdateRules::safeLink()
{
    QFETCH(QString, link);
    QFETCH(QString, feed);
    QFETCH(bool, safe);
    QCOMPARE(Update::isSafeLink(QUrl(link, QUrl::TolerantMode), QUrl(feed)), safe);
}

void TestUpdateRules::userAgentNamesVersionAndSite()
{
    // The version is written out while the maker's address comes from ApplicationIdentity, so a
    // new version number means a change here.
    QCOMPARE(Update::userAgent(), "Quorvane/0.7.0.0 (+" + ApplicationIdentity::makerUrl().toUtf8() + ")");
    // The built-in address has to pass the same rule as any other feed address, or the application
    // would refuse its own feed.
    QVERIFY(Update::isAllowedFeedUrl(Update::builtInFeedUrl()));
    // Looks at the end of the path only, so the host can change without touching this test.
    QVERIFY(Update::builtInFeedUrl().path().endsWith("/versions.json"));
}

// Runs with a QCoreApplication, which is enough as long as no test here needs a widget or a
// window.
QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
