#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <unistd.h>

#include "common/testfiles.h"
#include "model/datafile.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"

// Every whole-file export goes through DataFile::write: the helper on its
// own, and a row per exporter that checks that the file is written whole,
// that an older file is replaced and never truncated in place, and that a
// refused write creates nothing.
class TestDataFile : public QObject
{
    Q_OBJECT

public:
    using Export = std::function<bool(const QString&)>;

private slots:
    void writes_data();
    void writes();
    void shortWriteKeepsTheOldFile_data();
    void shortWriteKeepsTheOldFile();
    void exportersWriteWholeFiles_data();
    void exportersWriteWholeFiles();
    void refusedExportCreatesNothing_data() { exportersWriteWholeFiles_data(); }
    void refusedExportCreatesNothing();
};

Q_DECLARE_METATYPE(TestDataFile::Export)

void TestDataFile::writes_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("size");
    QTest::newRow("new file") << false << 512;
    QTest::newRow("replaces a longer file") << true << 100;
    QTest::newRow("empty") << true << 0;
    QTest::newRow("past the write buffer") << true << 100000;
}

void TestDataFile::writes()
{
    QFETCH(bool, oldFile);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("data.bin");
    if (oldFile)
        QVERIFY(writeBytes(fileName, QByteArray(4000, 'o')));
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);

    QVERIFY(DataFile::write(fileName, bytes));
    QCOMPARE(fileBytes(fileName), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "data.bin" });
}

void TestDataFile::shortWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::newRow("cut inside the buffer") << 100 << 512;
    QTest::newRow("cut past the buffer") << 20000 << 100000;
    QTest::newRow("nothing fits") << 0 << 10;
}

// A write that the system cuts short is a failure, and the file that was
// there stays as it was, with no temporary file left beside it.
void TestDataFile::shortWriteKeepsTheOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("data.bin");
    const QByteArray old("the old file");
    QVERIFY(writeBytes(fileName, old));

    bool written = true;
    QVERIFY(withFileSizeLimit(limit, [&] { written = DataFile::write(fileName, QByteArray(size, 'n')); }));

    QVERIFY(!written);
    QCOMPARE(fileBytes(fileName), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "data.bin" });
}

void TestDataFile::exportersWriteWholeFiles_data()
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
        rows[1][2] = layer.withTile(rows[1][2], 300);
        rows[1][2].paletteOffset = 5;
        layer.setTiles(rows);
        map.setTileMap(&layer);
        return map.exportData(name);
    });
}

void TestDataFile::exportersWriteWholeFiles()
{
    QFETCH(Export, write);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // What a fresh export writes is what an export over an old file leaves.
    const QString fresh = dir.filePath("fresh.bin");
    QVERIFY(write(fresh));
    const QByteArray expected = fileBytes(fresh);
    QCOMPARE(QFileInfo(fresh).size(), expected.size());

    const QString name = dir.filePath("data.bin");
    const QString otherLink = dir.filePath("kept.bin");
    const QByteArray old(700, '\x5A');
    QVERIFY(writeBytes(name, old));
    QCOMPARE(::link(QFile::encodeName(name).constData(), QFile::encodeName(otherLink).constData()), 0);
    QVERIFY(write(name));
    QCOMPARE(fileBytes(name), expected);
    // The old file was replaced, not truncated in place.
    QCOMPARE(fileBytes(otherLink), old);
    // Nothing written aside is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({ "data.bin", "fresh.bin", "kept.bin" }));
}

void TestDataFile::refusedExportCreatesNothing()
{
    QFETCH(Export, write);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QVERIFY(!write(dir.filePath("missing/folder/data.bin")));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));

    // A folder where the file should be stays a folder, with what it held.
    const QString folder = dir.filePath("data.bin");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeBytes(folder + "/inside.txt", "keep"));
    QVERIFY(!write(folder));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(fileBytes(folder + "/inside.txt"), QByteArray("keep"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ "data.bin" }));
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
