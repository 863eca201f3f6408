/*
 * Checks the export of tile attributes as assembler text and as raw bytes, comparing the results
 * with literal text, with the sample table and with the output of a real Z80 assembler. Qt Test
 * calls a function ending in _data first to fill a table, then runs its partner once per row. The
 * cases that need no particular values take their tiles from makeTiles, so the expected bytes
 * follow from the tile index. File cases write into a temporary directory of their own and check
 * both the returned FileResult and what is left on disk.
 */
#include "common/testfiles.h"
#include "menus/formats/tileattributefile.h"
#include "model/tile.h"
#include "model/tileset.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The text expected ahead of the data lines, even for a tile set without tiles. It is compared
// byte for byte, so tabs, padding and the order of the names count.
const char* const EquateBlock = "\tTA_NONE        = $00\n"
                                "\tTA_TOPSOLID    = $01\n"
                                "\tTA_LEFTSOLID   = $02\n"
                                "\tTA_RIGHTSOLID  = $04\n"
                                "\tTA_BOTTOMSOLID = $08\n"
                                "\tTA_SOLID       = $0F\n"
                                "\tTA_DEADLY      = $10\n"
                                "\tTA_COLLECTIBLE = $20\n"
                                "\tTA_LADDER      = $40\n"
                                "\tTA_DOOR        = $80\n";

// Both makeTiles and binaryBytes index this table with i % 8, so its length has to change together
// with them. The values all fit one byte, which keeps exportAttributes from refusing them.
const int Samples[] = { 0x00, 0x0f, 0x80, 0xff, 0x01, 0x10, 0x7e, 0xa5 };

// Tiles whose attributes cycle through the sample values.
std::unique_ptr<TileSet> makeTiles(int count)
{
    auto tiles = std::make_unique<TileSet>(count, nullptr);
    for (int i = 0; i < count; ++i)
        tiles->tile(i)->setAttributes(Samples[i % 8]);
    return tiles;
}

// Runs a tool of the Z80 binutils; false with its output on failure.
bool runTool(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    // Error output joins standard output, so the tool's messages reach the text that a failed
    // QVERIFY2 prints.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait gives false after 60 seconds and also when the program could not be started, so
    // neither case passes for success.
    const bool finished = process.waitForFinished(60000);
    *output = QString::fromLocal8Bit(process.readAll());
    // The exit code means something only after a normal exit, hence the check for a crash before
    // it.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestTileAttributeFile : public QObject
{
    Q_OBJECT

private slots:
    void assemblerText_data();
    void assemblerText();
    void binaryBytes();
    void exportBySuffix_data();
    void exportBySuffix();
    void failures();
    void refusedValues_data();
    void refusedValues();
    void assembles_data();
    void assembles();
};

void TestTileAttributeFile::assemblerText_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("no tiles") << QList<int>() << QByteArray();
    QTest::newRow("one tile") << QList<int> { 0x0f } << QByteArray("\tdb\t$0f\n");
    QTest::newRow("two tiles, two digits at least")
        << QList<int> { 0x80, 0x05 } << QByteArray("\tdb\t$80,$05\n");
    QList<int> sixteen;
    QByteArray sixteenLine("\tdb\t");
    // Multiples of 17 run $00, $11, $22 up to $ff. They cover each hexadecimal digit, and the
    // first one needs the padding to two digits.
    for (int i = 0; i < 16; ++i) {
        sixteen << i * 17;
        sixteenLine += QByteArray(i ? ",$" : "$") + QByteArray::number(i * 17, 16).rightJustified(2, '0');
    }
    sixteenLine += '\n';
    QTest::newRow("16 tiles, one line") << sixteen << sixteenLine;
    // The 17th value opens a second line, and the first line ends without a trailing comma.
    QTest::newRow("17 tiles, two lines") << (QList<int>(sixteen) << 0xab) << sixteenLine + "\tdb\t$ab\n";
    // Both 0x1ff and -1 have 0xff as their low byte. The text form cuts such values down, whereas
    // exportAttributes refuses them before writing, as refusedValues checks.
    QTest::newRow("only the low 8 bits") << QList<int> { 0x1ff, -1 } << QByteArray("\tdb\t$ff,$ff\n");
}

void TestTileAttributeFile::assemblerText()
{
    QFETCH(QList<int>, values);
    QFETCH(QByteArray, data);
    TileSet tiles(int(values.size()), nullptr);
    for (int i = 0; i < values.size(); ++i)
        tiles.tile(i)->setAttributes(values.at(i));
    const QByteArray text = TileAttributeFile::assembler(tiles);
    QCOMPARE(text, QByteArray(EquateBlock) + data);
    QVERIFY(text.endsWith('\n'));
    QVERIFY(!text.contains(",\n"));
    // Rounds up to the number of lines of 16: no tiles give 15 / 16 = 0, 16 give 31 / 16 = 1 and
    // 17 give 32 / 16 = 2.
    QCOMPARE(text.count("\tdb\t"), (values.size() + 15) / 16);
}

void TestTileAttributeFile::binaryBytes()
{
    const auto tiles = makeTiles(17);
    const QByteArray bytes = TileAttributeFile::binary(*tiles);
    QCOMPARE(bytes.size(), 17);
    // Plain char may be signed, so both sides become uchar before values such as 0xff are
    // compared.
    for (int i = 0; i < 17; ++i)
        QCOMPARE(uchar(bytes.at(i)), uchar(Samples[i % 8]));
    QVERIFY(TileAttributeFile::binary(TileSet(0, nullptr)).isEmpty());
}

void TestTileAttributeFile::exportBySuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("assembler");
    QTest::newRow("asm") << "attributes.asm" << true;
    QTest::newRow("ASM") << "ATTRIBUTES.ASM" << true;
    QTest::newRow("bin") << "attributes.bin" << false;
    // A suffix other than asm, or none at all, selects the binary form instead of an error.
    QTest::newRow("txt") << "attributes.txt" << false;
    QTest::newRow("no suffix") << "attributes" << false;
}

void TestTileAttributeFile::exportBySuffix()
{
    QFETCH(QString, name);
    QFETCH(bool, assembler);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    const auto tiles = makeTiles(3);
    const FileResult result = TileAttributeFile::exportAttributes(tiles.get(), path);
    QCOMPARE(result.outcome(), FileResult::Done);
    QCOMPARE(fileBytes(path),
             assembler ? TileAttributeFile::assembler(*tiles) : TileAttributeFile::binary(*tiles));
}

void TestTileAttributeFile::failures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto tiles = makeTiles(2);

    // No tile set: logged, nothing written, nothing to show.
    const QString path = dir.filePath("none.asm");
    // The expected message has to be announced before the call that logs it; the test also fails
    // if it never arrives.
    QTest::ignoreMessage(QtWarningMsg, "Null tileset");
    const FileResult none = TileAttributeFile::exportAttributes(nullptr, path);
    QCOMPARE(none.outcome(), FileResult::NothingToDo);
    QVERIFY(!QFileInfo::exists(path));

    // A file that cannot be written: logged and reported as a failed export.
    QVERIFY(QDir(dir.path()).mkdir("taken.asm"));
    for (const QString& target : { dir.filePath("taken.asm"), dir.filePath("missing/attributes.bin") }) {
        QTest::ignoreMessage(QtWarningMsg, "Export failed!");
        const FileResult result = TileAttributeFile::exportAttributes(tiles.get(), target);
        QCOMPARE(result.outcome(), FileResult::ExportFailed);
        QCOMPARE(result.title(), QString("Save Error"));
        QCOMPARE(result.text(), QString("There was a problem exporting data"));
    }
    QVERIFY(QFileInfo(dir.filePath("taken.asm")).isDir());
}

void TestTileAttributeFile::refusedValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::newRow("assembler, 256") << "attributes.asm" << 256;
    QTest::newRow("binary, 0x1ff") << "attributes.bin" << 0x1ff;
    QTest::newRow("binary, -1") << "attributes" << -1;
}

// Both forms keep a byte a tile: a value past it is named, the older file
// stays and no new one is made.
void TestTileAttributeFile::refusedValues()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto tiles = makeTiles(20);
    // Two tiles are out of range, and the message must name the first. It counts from 1, so index
    // 17 reads as tile 18.
    tiles->tile(17)->setAttributes(value);
    tiles->tile(18)->setAttributes(0x300);
    const QString older = dir.filePath(name);
    const QByteArray kept("the older attributes");
    QVERIFY(writeBytes(older, kept));

    const FileResult result = TileAttributeFile::exportAttributes(tiles.get(), older);
    QCOMPARE(result.outcome(), FileResult::ExportRefused);
    QCOMPARE(result.title(), QString("Save Error"));
    QCOMPARE(result.text(), QString("Tile 18 has the attributes %1, which do not fit the tile attribute file "
                                    "(values 0 to 255). Nothing was exported.")
                                .arg(value));
    QCOMPARE(fileBytes(older), kept);
    const QString fresh = dir.filePath("fresh.asm");
    QCOMPARE(TileAttributeFile::exportAttributes(tiles.get(), fresh).outcome(), FileResult::ExportRefused);
    QVERIFY(!QFileInfo::exists(fresh));
}

void TestTileAttributeFile::assembles_data()
{
    QTest::addColumn<int>("count");
    // Covers no data line, a single value, one full line, one value over it, and 40 tiles on lines
    // of 16, 16 and 8.
    for (int count : { 0, 1, 16, 17, 40 })
        QTest::addRow("%d tiles", count) << count;
}

// The Z80 assembler of GNU binutils takes the assembler form as written, and
// the bytes of its "db" lines are those of the binary form.
void TestTileAttributeFile::assembles()
{
    QFETCH(int, count);
    const QString as = QStandardPaths::findExecutable("z80-unknown-coff-as");
    const QString objcopy = QStandardPaths::findExecutable("z80-unknown-coff-objcopy");
    // A machine without these tools skips the case instead of failing it.
    if (as.isEmpty() || objcopy.isEmpty())
        QSKIP("The Z80 assembler of GNU binutils (binutils-z80) is not installed");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto tiles = makeTiles(count);
    const QString source = dir.filePath("attributes.asm");
    const QString binary = dir.filePath("attributes.bin");
    QCOMPARE(TileAttributeFile::exportAttributes(tiles.get(), source).outcome(), FileResult::Done);
    QCOMPARE(TileAttributeFile::exportAttributes(tiles.get(), binary).outcome(), FileResult::Done);

    const QString object = dir.filePath("attributes.o");
    const QString assembled = dir.filePath("assembled.bin");
    QString output;
    // Warnings count as errors here, so text the assembler merely tolerates does not pass.
    QVERIFY2(runTool(as, { "--fatal-warnings", "-o", object, source }, &output), qPrintable(output));
    // Copies only the .text section as raw bytes, leaving out the object file's headers and
    // symbols. The equates define symbols and add no bytes.
    QVERIFY2(runTool(objcopy, { "-O", "binary", "-j", ".text", object, assembled }, &output),
             qPrintable(output));
    QCOMPARE(fileBytes(assembled), fileBytes(binary));
    // Equal files could still both be empty or short; the size ties them to one byte a tile.
    QCOMPARE(fileBytes(assembled).size(), count);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestTileAttributeFile)
#include "tst_tileattributefile.moc"
