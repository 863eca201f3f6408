#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include <unistd.h>

#include "common/testfiles.h"
#include "model/datafile.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"

// Every whole-file export goes through DataFile::write: a row per exporter
// checks that the file is written whole, that an older file is replaced and
// never truncated in place, and that a refused write creates nothing.
class TestDataFile : public QObject
{
    Q_OBJECT

public:
    using Export = std::function<bool(const QString&)>;

private slots:
    void writesWholeFiles_data();
    void writesWholeFiles();
    void refusedWriteCreatesNothing_data() { writesWholeFiles_data(); }
    void refusedWriteCreatesNothing();
};

Q_DECLARE_METATYPE(TestDataFile::Export)

void TestDataFile::writesWholeFiles_data()
{
    QTest::addColumn<Export>("write");
    QTest::newRow("data file") << Export(
        [](const QString& name) { return DataFile::write(name, QByteArray("\x01\x02\x03\x04\x05", 5)); });
    QTest::newRow("empty data file") << Export([](const QString& name) { return DataFile::write(name, {}); });
    QTest::newRow("palette") << Export([](const QString& name) {
        Palette palette;
        palette.setEntry(0, 0xABCD);
        palette.setEntry(255, 0x1201);
        return palette.exportData(name);
    });
    QTest::newRow("tile set") << Export([](const QString& name) {
        TileSet tiles(3, nullptr);
        tiles.tile(1)->image()->fill(7);
        return tiles.exportNxt(name);
    });
    QTest::newRow("map") << Export([](const QString& name) {
        Map map(QStringLiteral("level"), nullptr);
        TileMap layer(3, 2);
        TileMap::Rows rows = layer.tiles();
        rows[1][2].index = 300;
        rows[1][2].paletteOffset = 5;
        layer.setTiles(rows);
        map.setTileMap(&layer);
        return map.exportData(name);
    });
}

void TestDataFile::writesWholeFiles()
{
    QFETCH(Export, write);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // What a fresh export writes is what an export over an old file leaves.
    const QString fresh = dir.filePath("fresh.bin");
    QVERIFY(write(fresh));
    const QByteArray expected = TestFiles::read(fresh);
    QCOMPARE(QFileInfo(fresh).size(), expected.size());

    const QString name = dir.filePath("data.bin");
    const QString otherLink = dir.filePath("kept.bin");
    const QByteArray old(700, '\x5A');
    QVERIFY(TestFiles::write(name, old));
    QCOMPARE(::link(QFile::encodeName(name).constData(), QFile::encodeName(otherLink).constData()), 0);
    QVERIFY(write(name));
    QCOMPARE(TestFiles::read(name), expected);
    // The old file was replaced, not truncated in place.
    QCOMPARE(TestFiles::read(otherLink), old);
    // Nothing written aside is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({ "data.bin", "fresh.bin", "kept.bin" }));
}

void TestDataFile::refusedWriteCreatesNothing()
{
    QFETCH(Export, write);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QVERIFY(!write(dir.filePath("missing/folder/data.bin")));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));

    // A folder where the file should be stays a folder, with what it held.
    const QString folder = dir.filePath("data.bin");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(TestFiles::write(folder + "/inside.txt", "keep"));
    QVERIFY(!write(folder));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(TestFiles::read(folder + "/inside.txt"), QByteArray("keep"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "data.bin" }));
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
