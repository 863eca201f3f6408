/*
 * Checks how AppState keeps its two JSON files: state.json, with the window bytes, tile zoom,
 * recent paths and last path, and preferences.json, which holds a document passed in whole. The
 * tests set the underscore fields directly or write files by hand, then compare what load() and
 * readPreferences() give back. Warnings are compared as exact text and in order, so their wording
 * in AppState is fixed by these tests. All tests share one config folder below the home folder,
 * which is removed before each test and made again by the AppState constructor.
 */
#include "shell/settings/appstate.h"
#include "shell/support/shelltestsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class TestAppState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void constructionMakesConfigFolder();
    void unmakeableFolderFallsBackToHome();
    void load_data();
    void load();
    void loadAppendsToRecent();
    void writtenFileFormat();
    void roundTrip();
    void cutWriteKeepsOldFile_data();
    void cutWriteKeepsOldFile();
    void unopenableFileWarns();
    void preferencesRoundTrip();
    void missingPreferencesWarns();
    void firstRunThenSecondRun();

private:
    static QString configPath();
};

// Links in the home path are resolved first, because the result is compared as text with the paths
// AppState reports.
QString TestAppState::configPath()
{
    return QDir(QDir(QDir::homePath()).canonicalPath()).filePath(".config/quorvane");
}

// Qt Test calls this before each test function and each data row, so a file from an earlier row
// cannot turn a missing-file case into a load. It deletes the folder below whatever home the
// process has, so the run needs a home of its own.
void TestAppState::init()
{
    QDir(configPath()).removeRecursively();
}

void TestAppState::constructionMakesConfigFolder()
{
    AppState state;
    QVERIFY(QFileInfo(configPath()).isDir());
    QCOMPARE(state._configDir.absolutePath(), configPath());
    QCOMPARE(state.stateFilePath(), configPath() + "/state.json");
    QCOMPARE(state.preferencesFilePath(), configPath() + "/preferences.json");
    QCOMPARE(state._tileZoom, 8);
    QVERIFY(state._windowState.isEmpty());
    QVERIFY(state._windowGeometry.isEmpty());
    QVERIFY(state._recent.isEmpty());
    QVERIFY(state._lastPath.isEmpty());
}

void TestAppState::unmakeableFolderFallsBackToHome()
{
    // ".config" is a file, so the folder below it cannot be made.
    QTemporaryDir home;
    QVERIFY(writeBytes(home.filePath(".config"), "not a folder"));
    const QByteArray savedHome = qgetenv("HOME");
    // HOME is swapped only around the constructor and put back before the next check that could
    // leave the function early, so a failure cannot pass the temporary home on to later tests.
    qputenv("HOME", home.path().toLocal8Bit());
    AppState state;
    qputenv("HOME", savedHome);
    const QString canonicalHome = QDir(home.path()).canonicalPath();
    QCOMPARE(state._configDir.absolutePath(), canonicalHome);
    // HOME is already restored here, so a file landing in the temporary home shows that the folder
    // is fixed at construction and not looked up again by save().
    state._tileZoom = 3;
    QVERIFY(state.save());
    QVERIFY(QFile::exists(canonicalHome + "/state.json"));
}

void TestAppState::load_data()
{
    QTest::addColumn<QByteArray>("content"); // a null array: no file at all
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QByteArray>("windowState");
    QTest::addColumn<QByteArray>("windowGeometry");
    QTest::addColumn<int>("tileZoom");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("lastPath");
    QTest::addColumn<QStringList>("warnings");

    const QStringList bothMissing { "JSON object not found \"windowState\"",
                                    "JSON object not found \"windowGeometry\"" };
    // The text ends in a comma, so each row that uses it appends its other keys and the closing
    // brace. The two base64 strings hold the bytes 00 01 02 ff and the text "geom".
    const QByteArray good = R"({"windowState":"AAEC/w==","windowGeometry":"Z2VvbQ==",)";

    // Without a file the fields stay as constructed, so the last path is empty. Once a file has
    // been read, a missing lastPath becomes "~" instead, as the next rows show.
    QTest::newRow("no file") << QByteArray() << false << QByteArray() << QByteArray() << 8 << QStringList()
                             << QString() << QStringList { "Open state.json failed" };
    // QByteArray("") is empty but not null, so a file of zero bytes is written for this row. The
    // true result means that the file could be opened, not that it held valid JSON.
    QTest::newRow("empty file") << QByteArray("") << true << QByteArray() << QByteArray() << 8
                                << QStringList() << QString("~") << bothMissing;
    QTest::newRow("not JSON") << QByteArray("{\"tileZoom\": 12,") << true << QByteArray() << QByteArray() << 8
                              << QStringList() << QString("~") << bothMissing;
    QTest::newRow("top-level array") << QByteArray(R"([{"tileZoom": 12, "lastPath": "/x"}])") << true
                                     << QByteArray() << QByteArray() << 8 << QStringList() << QString("~")
                                     << bothMissing;
    QTest::newRow("everything") << good + R"("tileZoom":5,"recent":["/a.quorvane","/b"],"lastPath":"/p"})"
                                << true << QByteArray::fromHex("000102ff") << QByteArray("geom") << 5
                                << QStringList { "/a.quorvane", "/b" } << QString("/p") << QStringList();
    QTest::newRow("tileZoom 12") << good + R"("tileZoom":12})" << true << QByteArray::fromHex("000102ff")
                                 << QByteArray("geom") << 12 << QStringList() << QString("~")
                                 << QStringList();
    QTest::newRow("tileZoom 12.5") << good + R"("tileZoom":12.5})" << true << QByteArray::fromHex("000102ff")
                                   << QByteArray("geom") << 8 << QStringList() << QString("~")
                                   << QStringList();
    QTest::newRow("tileZoom text") << good + R"("tileZoom":"12"})" << true << QByteArray::fromHex("000102ff")
                                   << QByteArray("geom") << 8 << QStringList() << QString("~")
                                   << QStringList();
    QTest::newRow("tileZoom huge") << good + R"("tileZoom":1e300})" << true << QByteArray::fromHex("000102ff")
                                   << QByteArray("geom") << 8 << QStringList() << QString("~")
                                   << QStringList();
    QTest::newRow("tileZoom beyond int")
        << good + R"("tileZoom":4294967304})" << true << QByteArray::fromHex("000102ff") << QByteArray("geom")
        << 8 << QStringList() << QString("~") << QStringList();
    // Entries that are not strings become empty strings instead of being dropped, so four entries
    // in the file give four in the list, at the same positions.
    QTest::newRow("recent holding a number")
        << good + R"("recent":["/a", 7, "/b", null]})" << true << QByteArray::fromHex("000102ff")
        << QByteArray("geom") << 8 << QStringList { "/a", "", "/b", "" } << QString("~") << QStringList();
    QTest::newRow("recent not an array")
        << good + R"("recent":"/a"})" << true << QByteArray::fromHex("000102ff") << QByteArray("geom") << 8
        << QStringList() << QString("~") << QStringList();
    QStringList fifteen;
    QJsonArray fifteenJson;
    for (int i = 0; i < 15; ++i) {
        fifteen << QString("/projects/p%1.quorvane").arg(i);
        fifteenJson.append(fifteen.last());
    }
    // The window keys are present but empty here, which gives empty arrays without a warning. The
    // warning is for a key that is absent or, as in the row after this one, not a string.
    QJsonObject many { { "recent", fifteenJson }, { "windowState", "" }, { "windowGeometry", "" } };
    QTest::newRow("fifteen paths") << QJsonDocument(many).toJson() << true << QByteArray() << QByteArray()
                                   << 8 << fifteen << QString("~") << QStringList();
    QTest::newRow("windowState a number")
        << QByteArray(R"({"windowState":17,"windowGeometry":"Z2VvbQ=="})") << true << QByteArray()
        << QByteArray("geom") << 8 << QStringList() << QString("~")
        << QStringList { "JSON object not found \"windowState\"" };
    // Base64 decoding skips characters outside its alphabet, so "AA*EC/w==" gives the same four
    // bytes as "AAEC/w==". An explicit empty lastPath stays empty and does not become "~".
    QTest::newRow("geometry missing, junk in state")
        << QByteArray(R"({"windowState":"AA*EC/w==","lastPath":""})") << true
        << QByteArray::fromHex("000102ff") << QByteArray() << 8 << QStringList() << QString()
        << QStringList { "JSON object not found \"windowGeometry\"" };
}

void TestAppState::load()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(QByteArray, windowState);
    QFETCH(QByteArray, windowGeometry);
    QFETCH(int, tileZoom);
    QFETCH(QStringList, recent);
    QFETCH(QString, lastPath);
    QFETCH(QStringList, warnings);

    AppState state;
    // This tests for null and not for empty, so that the empty-file row still gets its file. The
    // log is created after the write and covers load() alone.
    if (!content.isNull())
        QVERIFY(writeBytes(state.stateFilePath(), content));
    WarningLog log;
    QCOMPARE(state.load(), loaded);
    QCOMPARE(log.messages(), warnings);
    QCOMPARE(state._windowState, windowState);
    QCOMPARE(state._windowGeometry, windowGeometry);
    QCOMPARE(state._tileZoom, tileZoom);
    QCOMPARE(state._recent, recent);
    QCOMPARE(state._lastPath, lastPath);
}

void TestAppState::loadAppendsToRecent()
{
    AppState state;
    QVERIFY(writeBytes(state.stateFilePath(), R"({"recent":["/new"]})"));
    // load() adds to the list it finds instead of replacing it, so a caller that wants just the
    // paths from the file has to start from an empty list.
    state._recent = QStringList { "/kept" };
    WarningLog log;
    QVERIFY(state.load());
    QCOMPARE(state._recent, (QStringList { "/kept", "/new" }));
}

void TestAppState::writtenFileFormat()
{
    AppState state;
    state._windowState = QByteArray::fromHex("000102ff");
    state._windowGeometry = "geom";
    state._tileZoom = 6;
    state._recent = QStringList { "/a.quorvane", "/b c.quorvane" };
    state._lastPath = "/home/user/projects";
    QVERIFY(state.save());
    // The file is compared byte for byte. The keys are in alphabetical order because QJsonObject
    // sorts them, the indent is four spaces and a newline ends the file.
    const QByteArray expected = "{\n"
                                "    \"lastPath\": \"/home/user/projects\",\n"
                                "    \"recent\": [\n"
                                "        \"/a.quorvane\",\n"
                                "        \"/b c.quorvane\"\n"
                                "    ],\n"
                                "    \"tileZoom\": 6,\n"
                                "    \"windowGeometry\": \"Z2VvbQ==\",\n"
                                "    \"windowState\": \"AAEC/w==\"\n"
                                "}\n";
    QCOMPARE(fileBytes(state.stateFilePath()), expected);
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(configPath()).entryList(QDir::Files | QDir::Hidden), QStringList { "state.json" });
}

void TestAppState::roundTrip()
{
    QByteArray bytes;
    // Since 37 is odd, 256 steps in a row pass through each byte value once (11, 48, 85 and so
    // on), so 1000 steps cover them all. Neither 1000 nor the 67 taken below divides by three, so
    // both base64 strings need padding.
    for (int i = 0; i < 1000; ++i)
        bytes.append(char((i * 37 + 11) & 0xFF));
    AppState written;
    written._windowState = bytes;
    written._windowGeometry = bytes.left(67);
    written._tileZoom = 16;
    written._recent = QStringList { "/ä/ö.quorvane", "", "/x" };
    written._lastPath = "~";
    QVERIFY(written.save());

    AppState read;
    WarningLog log;
    QVERIFY(read.load());
    QVERIFY(log.messages().isEmpty());
    QCOMPARE(read._windowState, written._windowState);
    QCOMPARE(read._windowGeometry, written._windowGeometry);
    QCOMPARE(read._tileZoom, 16);
    QCOMPARE(read._recent, written._recent);
    QCOMPARE(read._lastPath, written._lastPath);
}

void TestAppState::cutWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("preferences");
    QTest::newRow("state.json") << false;
    QTest::newRow("preferences.json") << true;
}

void TestAppState::cutWriteKeepsOldFile()
{
    QFETCH(bool, preferences);
    AppState state;
    state._recent = QStringList { "/old.quorvane" };
    const QJsonDocument oldPreferences(
        QJsonObject { { "general", QJsonObject { { "backupOnSave", false } } } });
    QVERIFY(preferences ? state.savePreferences(oldPreferences) : state.save());
    const QString file = preferences ? state.preferencesFilePath() : state.stateFilePath();
    const QByteArray before = fileBytes(file);
    QVERIFY(!before.isEmpty());

    // Far more than the limit lets through.
    QJsonArray big;
    // Each path has at least 47 characters, so 2000 of them come to more than 94000 bytes against
    // the limit of 4096.
    for (int i = 0; i < 2000; ++i) {
        state._recent << QString("/projects/a rather long project name %1.quorvane").arg(i);
        big.append(state._recent.last());
    }
    const QJsonDocument newPreferences(
        QJsonObject { { "general", QJsonObject { { "skippedVersion", big } } } });
    // Starting from true means that the check below passes only if the save itself reported
    // failure.
    bool saved = true;
    WarningLog log;
    withFileSizeLimit(4096,
                      [&] { saved = preferences ? state.savePreferences(newPreferences) : state.save(); });
    QVERIFY(!saved);
    QCOMPARE(log.messages(),
             QStringList { preferences ? "Failed to write settings json file" : "Write state.json failed" });
    // The old bytes must survive the failed write, and the listing, which includes hidden files,
    // must show no partial file beside them.
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(QDir(configPath()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QFileInfo(file).fileName() });
}

void TestAppState::unopenableFileWarns()
{
    AppState state;
    // Saving does not make a missing folder the way the constructor does. It warns, returns false
    // and leaves the path absent, which the last check confirms.
    state._configDir.setPath(configPath() + "/missing");
    WarningLog log;
    QVERIFY(!state.save());
    QVERIFY(!state.savePreferences(QJsonDocument(QJsonObject { { "general", QJsonObject() } })));
    QCOMPARE(log.messages(), (QStringList { "Open state.json failed", "Failed to open settings json file" }));
    QVERIFY(!QFileInfo::exists(configPath() + "/missing"));
}

void TestAppState::preferencesRoundTrip()
{
    AppState state;
    const QJsonObject settings { { "general", QJsonObject { { "updateInterval", "daily" } } },
                                 { "mapEditor", QJsonObject { { "gridSize", 16 } } } };
    QVERIFY(state.savePreferences(QJsonDocument(settings)));
    QCOMPARE(fileBytes(state.preferencesFilePath()), QJsonDocument(settings).toJson(QJsonDocument::Indented));
    WarningLog log;
    QCOMPARE(state.readPreferences().object(), settings);
    QVERIFY(log.messages().isEmpty());

    QVERIFY(writeBytes(state.preferencesFilePath(), "{ not json"));
    // Text that does not parse gives a null document without a warning, unlike a file that cannot
    // be opened.
    QVERIFY(state.readPreferences().isNull());
    QVERIFY(log.messages().isEmpty());
}

void TestAppState::missingPreferencesWarns()
{
    AppState state;
    WarningLog log;
    const QJsonDocument document = state.readPreferences();
    QVERIFY(document.isEmpty());
    QCOMPARE(log.messages(), QStringList { "Failed to open settings json file" });
}

void TestAppState::firstRunThenSecondRun()
{
    {
        // The inner scope ends the first state and its log before the second pair is made, so only
        // the files carry values from one to the other, as between two runs of the program.
        WarningLog log;
        AppState first;
        QVERIFY(!first.load());
        first.readPreferences();
        QCOMPARE(log.messages(),
                 (QStringList { "Open state.json failed", "Failed to open settings json file" }));
        first._tileZoom = 2;
        first._recent = QStringList { "/p.quorvane" };
        first._lastPath = "/p";
        first._windowState = "state";
        first._windowGeometry = "geometry";
        QVERIFY(first.save());
        QVERIFY(first.savePreferences(QJsonDocument(QJsonObject { { "general", QJsonObject() } })));
    }
    WarningLog log;
    AppState second;
    QVERIFY(second.load());
    QCOMPARE(second.readPreferences().object().keys(), QStringList { "general" });
    QVERIFY(log.messages().isEmpty());
    QCOMPARE(second._tileZoom, 2);
    QCOMPARE(second._recent, QStringList { "/p.quorvane" });
    QCOMPARE(second._lastPath, QString("/p"));
    QCOMPARE(second._windowState, QByteArray("state"));
    QCOMPARE(second._windowGeometry, QByteArray("geometry"));
}

QUORVANE_SHELL_TEST_MAIN(TestAppState)
#include "tst_appstate.moc"
