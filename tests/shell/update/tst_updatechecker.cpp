/*
 * Tests the checker on its own: what it sends, which answers it accepts and which addresses it
 * takes. Most tests queue answers on a local FeedServer, call fetch() and wait until either
 * fetched or failed has been emitted. Each fetch is expected to end in one report, and a fetch
 * replaced by a newer one in none. The remaining tests send nothing and look at the address the
 * checker holds after setUrl(), or after it was built with the override variable set.
 */
#include "shell/support/feedserver.h"
#include "shell/support/shelltestsupport.h"
#include "shell/update/feedaddress.h"
#include "shell/update/updatechecker.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(FeedServer::Answer)

class TestUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void requestLineAndHeaders();
    void answers_data();
    void answers();
    void closedPortFails();
    void silentServerTimesOut();
    void newFetchSilencesTheRunningOne();
    void refusesUnsafeAddresses_data();
    void refusesUnsafeAddresses();
    void environmentOverride_data();
    void environmentOverride();
    void startsWithBuiltInFeed();
};

namespace {

// Waits for the one report of a fetch; true when it came.
bool waitForReport(QSignalSpy& fetched, QSignalSpy& failed)
{
    // Either signal ends the wait, so a wrong outcome shows up at once in the caller's counts and
    // not as a timeout.
    return QTest::qWaitFor([&] { return fetched.size() + failed.size() > 0; },
                           HangDeadline::Milliseconds);
}

} // namespace

// Reads the raw request as the server received it, so the path and headers are checked as sent.
void TestUpdateChecker::requestLineAndHeaders()
{
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::json("{}") });
    Update::UpdateChecker checker;
    // The default has to be read before the next line replaces it.
    QCOMPARE(checker.transferTimeout(), 5000);
    checker.setTransferTimeout(HangDeadline::Milliseconds); // the answer comes, however busy the machine
    QVERIFY(checker.setUrl(server.url()));
    QSignalSpy fetched(&checker, &Update::UpdateChecker::fetched);
    QSignalSpy failed(&checker, &Update::UpdateChecker::failed);
    checker.fetch();
    QVERIFY(waitForReport(fetched, failed));

    QCOMPARE(server.requests().size(), 1);
    const QList<QByteArray> lines = server.requests().first().split('\n');
    QCOMPARE(lines.first().trimmed(), QByteArray("GET /versions.json HTTP/1.1"));
    QByteArray userAgent;
    QByteArray host;
    for (const QByteArray& line : lines) {
        // Cutting at the first colon keeps the port in the host value. The request line has no
        // colon, and what it yields matches neither name. Names are lowered because header names
        // ignore case.
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "user-agent")
            userAgent = line.mid(colon + 1).trimmed();
        if (name == "host")
            host = line.mid(colon + 1).trimmed();
    }
    QCOMPARE(userAgent, Update::userAgent());
    QVERIFY(userAgent.startsWith("Quorvane/0.7.0.0 (+"));
    QCOMPARE(host, QByteArray("127.0.0.1:") + QByteArray::number(server.url().port()));
}

// Successful rows give the exact body expected back, and failing rows a part of the error text. An
// empty body counts as a success here.
void TestUpdateChecker::answers_data()
{
    QTest::addColumn<FeedServer::Answer>("answer");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("errorPart");

    const QByteArray feed = R"({"tools": {"quorvane": {"latest": "0.8.0.0"}}})";
    QTest::newRow("feed") << FeedServer::json(feed) << true << feed << QString();
    QTest::newRow("empty body") << FeedServer::json("") << true << QByteArray("") << QString();
    // What the body holds is the controller's business.
    QTest::newRow("html page") << FeedServer::status(200, "OK", "<html>hi</html>") << true
                               << QByteArray("<html>hi</html>") << QString();
    QTest::newRow("404") << FeedServer::status(404, "Not Found", "<html>gone</html>") << false << QByteArray()
                         << "Not Found";
    QTest::newRow("500") << FeedServer::status(500, "Internal Server Error") << false << QByteArray()
                         << "Internal Server Error";
    // The limit is inclusive: 65536 bytes pass, while the next row's 65537 fail.
    const QByteArray justFits(Update::UpdateChecker::MaximumFeedSize, ' ');
    QTest::newRow("64 KiB") << FeedServer::json(justFits) << true << justFits << QString();
    FeedServer::Answer large = FeedServer::json(QByteArray(Update::UpdateChecker::MaximumFeedSize + 1, ' '));
    QTest::newRow("64 KiB and one byte") << large << false << QByteArray() << "64 KiB";
    large.body = QByteArray(4 * 1024 * 1024, 'x');
    QTest::newRow("4 MiB") << large << false << QByteArray() << "64 KiB";
    // Without a length announced, the size cannot be refused up front, so the limit must also hold
    // while the bytes arrive.
    large.untilClose = true;
    QTest::newRow("4 MiB without a length") << large << false << QByteArray() << "64 KiB";
}

// Exactly one of the two signals may be emitted, and only once, so both counts are checked before
// the content is.
void TestUpdateChecker::answers()
{
    QFETCH(FeedServer::Answer, answer);
    QFETCH(bool, succeeds);
    QFETCH(QByteArray, feed);
    QFETCH(QString, errorPart);

    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ answer });
    Update::UpdateChecker checker;
    checker.setTransferTimeout(HangDeadline::Milliseconds); // the answer comes, however busy the machine
    QVERIFY(checker.setUrl(server.url()));
    QSignalSpy fetched(&checker, &Update::UpdateChecker::fetched);
    QSignalSpy failed(&checker, &Update::UpdateChecker::failed);
    checker.fetch();
    QVERIFY(waitForReport(fetched, failed));
    QTest::qWait(50); // nothing more arrives
    QCOMPARE(fetched.size(), succeeds ? 1 : 0);
    QCOMPARE(failed.size(), succeeds ? 0 : 1);
    if (succeeds)
        QCOMPARE(fetched.first().first().toByteArray(), feed);
    else
        QVERIFY2(failed.first().first().toString().contains(errorPart),
                 qPrintable(failed.first().first().toString()));
}

// A refused connection is reported by the system itself, so the default timeout can stay. The
// error text shows that the refusal was the cause.
void TestUpdateChecker::closedPortFails()
{
    Update::UpdateChecker checker;
    QVERIFY(checker.setUrl(FeedServer::closedPortUrl()));
    QSignalSpy fetched(&checker, &Update::UpdateChecker::fetched);
    QSignalSpy failed(&checker, &Update::UpdateChecker::failed);
    checker.fetch();
    QVERIFY(waitForReport(fetched, failed));
    QCOMPARE(fetched.size(), 0);
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().contains("refused", Qt::CaseInsensitive));
}

void TestUpdateChecker::silentServerTimesOut()
{
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::silent() });
    Update::UpdateChecker checker;
    QVERIFY(checker.setUrl(server.url()));
    checker.setTransferTimeout(300);
    QSignalSpy fetched(&checker, &Update::UpdateChecker::fetched);
    QSignalSpy failed(&checker, &Update::UpdateChecker::failed);
    QElapsedTimer clock;
    clock.start();
    checker.fetch();
    QVERIFY(waitForReport(fetched, failed));
    // The bound is a little under the 300 ms timeout to allow for timer slack. An earlier failure
    // would mean that something other than the timeout ended the fetch.
    QVERIFY(clock.elapsed() >= 250);
    QCOMPARE(fetched.size(), 0);
    QCOMPARE(failed.size(), 1);
}

// A second fetch replaces a running one, and only the second body may be reported.
void TestUpdateChecker::newFetchSilencesTheRunningOne()
{
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::silent(), FeedServer::json(R"({"second": true})") });
    Update::UpdateChecker checker;
    checker.setTransferTimeout(HangDeadline::Milliseconds); // the answer comes, however busy the machine
    QVERIFY(checker.setUrl(server.url()));
    QSignalSpy fetched(&checker, &Update::UpdateChecker::fetched);
    QSignalSpy failed(&checker, &Update::UpdateChecker::failed);
    checker.fetch();
    // Makes sure that the first fetch took the silent answer, which leaves the JSON for the
    // second.
    QVERIFY(server.waitForRequests(1));
    checker.fetch();
    QVERIFY(waitForReport(fetched, failed));
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(failed.size(), 0); // the aborted first request says nothing
    QCOMPARE(fetched.size(), 1);
    QCOMPARE(fetched.first().first().toByteArray(), QByteArray(R"({"second": true})"));
}

// Plain http is refused for a remote host, although the same scheme is accepted for the local
// server that the other tests use.
void TestUpdateChecker::refusesUnsafeAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("plain http") << "http://mirthwell.example/versions.json";
    QTest::newRow("file") << "file:///tmp/versions.json";
    QTest::newRow("empty") << "";
}

void TestUpdateChecker::refusesUnsafeAddresses()
{
    QFETCH(QString, url);
    Update::UpdateChecker checker;
    // A refused address must leave the previous one in place, not clear it.
    const QUrl before = checker.url();
    QVERIFY(!checker.setUrl(QUrl(url)));
    QCOMPARE(checker.url(), before);
}

// The override follows the same rule as setUrl(): https anywhere, plain http only to the local
// machine.
void TestUpdateChecker::environmentOverride_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    QTest::newRow("local server") << "http://127.0.0.1:5000/versions.json" << true;
    QTest::newRow("https") << "https://feeds.example/versions.json" << true;
    QTest::newRow("plain http elsewhere") << "http://feeds.example/versions.json" << false;
    QTest::newRow("file") << "file:///tmp/versions.json" << false;
}

void TestUpdateChecker::environmentOverride()
{
    QFETCH(QString, value);
    QFETCH(bool, taken);
    // The variable is read while the checker is being built, so it is set just before and removed
    // right after. Left in place, it would reach the tests that follow.
    qputenv(Update::FeedOverrideVariable, value.toUtf8());
    // Created before the checker, so that it catches a warning given during construction.
    WarningLog log;
    Update::UpdateChecker checker;
    qunsetenv(Update::FeedOverrideVariable);
    QCOMPARE(checker.url(), taken ? QUrl(value) : Update::builtInFeedUrl());
    // A refused override falls back to the built-in feed with one warning, and an accepted one is
    // silent.
    QCOMPARE(log.messages().size(), taken ? 0 : 1);
}

// Holds as long as the override variable is not set in the environment.
void TestUpdateChecker::startsWithBuiltInFeed()
{
    Update::UpdateChecker checker;
    QCOMPARE(checker.url(), Update::builtInFeedUrl());
    QCOMPARE(checker.url().scheme(), QString("https"));
}

QUORVANE_SHELL_TEST_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
