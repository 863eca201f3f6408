/*
 * Tests that move 16 by 16 sprites between a bank's sheet and a raw file of one byte a pixel, 256
 * bytes a sprite. A generated byte pattern goes into a bank through SpriteSheetWriter or into a
 * file in a temporary folder, comes back through SpriteFile or BinarySpriteImport, and is compared
 * with the same pattern. An encoding of the bank taken beforehand shows that a refused write or
 * import changed nothing. The file size limit and the sprite limit of a bank are both tried at the
 * bound and just past it.
 */
#include "common/testfiles.h"
#include "menus/formats/binaryspriteimport.h"
#include "menus/formats/spritefile.h"
#include "menus/formats/spritesheetwriter.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/numbering.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace {

constexpr int SpriteBytes = 256;

// Bytes of n sprites that differ from sprite to sprite and pixel to pixel.
QByteArray spriteBytes(int sprites, int seed, int extra = 0)
{
    // Since 7 is odd, the 256 bytes of a sprite take each value from 0 to 255 once. The next
    // sprite is the same pattern plus one: with seed 1, sprite 0 starts with 31 and sprite 1 with
    // 32. The pattern therefore repeats after 256 sprites. The extra bytes continue it past the
    // last whole sprite, and with sprites at 0 they set the exact length.
    QByteArray bytes;
    for (int i = 0; i < sprites * SpriteBytes + extra; ++i)
        bytes.append(char((i * 7 + seed * 31 + i / 256) & 0xFF));
    return bytes;
}

// One sprite's bytes read back through the bank's own accessor.
QByteArray spriteOf(const SpriteBank& bank, int index)
{
    const QImage sprite = bank.sprite(index);
    QByteArray bytes;
    // Rows outside, columns inside: the order of the bytes in a file, so the result can be
    // compared with a 256-byte slice of one.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bytes.append(char(sprite.pixelIndex(x, y)));
    return bytes;
}

// The signals of a bank's sheet, in the order they came.
struct Recorder
{
    QStringList log;
    void watch(SpriteBank& bank)
    {
        // Both lambdas capture this and the connections have no receiver object that would end
        // them, so a Recorder must stay alive and at the same address for as long as the watched
        // bank may emit.
        QObject::connect(&bank, &SpriteBank::imageChanged,
                         [this](int i) { log << QString("image %1").arg(i); });
        QObject::connect(&bank, &SpriteBank::countChanged, [this] { log << "count"; });
    }
};

// A project holding one palette and one 8-bit bank of the given size whose
// sprites are all distinct.
struct Fixture
{
    Project project;
    // QPointers turn null when their object is deleted, so a test that lost its bank or palette
    // would see null and not a dangling pointer.
    QPointer<Palette> palette;
    QPointer<SpriteBank> bank;

    explicit Fixture(int sprites)
    {
        // The palette comes first because the bank is created with its id.
        palette = project.createPalette(CreateAction::DefaultPalette, "Chosen");
        bank = project.createSpriteBank(Quorvane::EightBit, "Bank", palette->id());
        // A new bank already holds one blank sprite. Writing from index 0 replaces it, so
        // Fixture(3) has 3 sprites and not 4, and the smallest bank it can give has one sprite,
        // even for 0.
        SpriteSheetWriter::write(*bank, 0, spriteBytes(sprites, 1));
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row and fetches the columns
// by name, so the names and types in addColumn and QFETCH must agree.
class TestSpriteFile : public QObject
{
    Q_OBJECT

private slots:
    void spriteFileSuffix_data();
    void spriteFileSuffix();
    void encode();
    void exportBank();
    void writerMatchesOneByOne_data();
    void writerMatchesOneByOne();
    void readLimits_data();
    void readLimits();
    void importAppends_data();
    void importAppends();
    void importIntoNewBank_data();
    void importIntoNewBank();
    void unreadableFileCreatesNothing_data();
    void unreadableFileCreatesNothing();
    void roundTrip();
    void importRoom_data();
    void importRoom();
    void writerKeepsTheBound_data();
    void writerKeepsTheBound();
    void importKeepsKeptNumbers();
};

void TestSpriteFile::spriteFileSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sprites");
    // The rows fix two rules: the case of the suffix does not matter, and only what follows the
    // last dot counts. So hero.v2.Spr is a sprite file, while hero.spr.bmp and a file merely
    // called spr are not.
    QTest::newRow("spr") << "/data/hero.spr" << true;
    QTest::newRow("SPR") << "HERO.SPR" << true;
    QTest::newRow("Spr after other dots") << "hero.v2.Spr" << true;
    QTest::newRow("png") << "hero.png" << false;
    QTest::newRow("spr before the suffix") << "hero.spr.bmp" << false;
    QTest::newRow("no suffix") << "/data/spr" << false;
}

void TestSpriteFile::spriteFileSuffix()
{
    QFETCH(QString, name);
    QFETCH(bool, sprites);
    QCOMPARE(SpriteFile::isSpriteFile(name), sprites);
}

// Three sprites give exactly 768 bytes, the sheet row by row; a 4-bit bank's
// pixels are written one byte each as well.
void TestSpriteFile::encode()
{
    for (const Quorvane::Sprite depth : { Quorvane::EightBit, Quorvane::FourBit }) {
        SpriteBank bank(depth, nullptr);
        const QByteArray pixels = spriteBytes(3, 5);
        QVERIFY(SpriteSheetWriter::write(bank, 0, pixels));
        const QByteArray bytes = SpriteFile::encode(bank);
        QCOMPARE(bytes.size(), 768);
        // The sheet is one sprite wide with the sprites stacked downwards, so three sprites make
        // 48 rows and pixel (x, y) is byte y * 16 + x. Sprite 1 starts at row 16, byte 256. The
        // casts to uchar keep values above 127 from comparing as negative.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(uchar(bytes.at(y * 16 + x)), uchar(bank.sheet().pixelIndex(x, y)));
        // The pattern holds values up to 255, so for the 4-bit bank this also shows that neither
        // writing nor encoding cuts a pixel down to 4 bits.
        QCOMPARE(bytes, pixels);
    }
}

void TestSpriteFile::exportBank()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture fixture(3);
    const QString path = dir.filePath("sprites.spr");
    QCOMPARE(SpriteFile::exportBank(fixture.bank, path).outcome(), FileResult::Done);
    // Seed 1 is the one Fixture fills its bank with.
    QCOMPARE(fileBytes(path), spriteBytes(3, 1));

    // Nothing to write without a bank; a file that cannot be written is a
    // failed export that is also logged.
    const QString none = dir.filePath("none.spr");
    QCOMPARE(SpriteFile::exportBank(nullptr, none).outcome(), FileResult::NothingToDo);
    QVERIFY(!QFileInfo::exists(none));
    // A folder bearing the target's name cannot be opened for writing whatever the user's
    // permissions, so the failure does not depend on who runs the test. The second target fails
    // because its parent folder does not exist.
    QVERIFY(QDir(dir.path()).mkdir("taken.spr"));
    for (const QString& target : { dir.filePath("taken.spr"), dir.filePath("missing/sprites.spr") }) {
        // An ignored message is used up by one occurrence and has to be announced before it is
        // logged, hence once per pass. If the export logged nothing, the test would fail.
        QTest::ignoreMessage(QtInfoMsg, "Failed to save data");
        const FileResult result = SpriteFile::exportBank(fixture.bank, target);
        QCOMPARE(result.outcome(), FileResult::ExportFailed);
        QCOMPARE(result.title(), QString("Save Error"));
        QCOMPARE(result.text(), QString("There was a problem exporting data"));
    }
    // The failed export must not have replaced the folder with a file.
    QVERIFY(QFileInfo(dir.filePath("taken.spr")).isDir());
}

void TestSpriteFile::writerMatchesOneByOne_data()
{
    // Here before is the number of sprites both banks start with, first the index of the first
    // sprite written and sprites how many are written.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("sprites");
    QTest::newRow("append 3 to 5") << 5 << 5 << 3;
    QTest::newRow("into the blank sprite and after") << 1 << 0 << 4;
    QTest::newRow("inside the sheet") << 6 << 2 << 3;
    // Sprite 3 is overwritten while 4 and 5 are added, so the bank ends with 3 + 3 = 6 sprites.
    QTest::newRow("across the end") << 4 << 3 << 3;
    // No whole sprite is passed, only the 100 spare bytes the test adds. The write still succeeds
    // and must emit nothing, as the loop does no work either.
    QTest::newRow("nothing") << 2 << 2 << 0;
}

// Growing the sheet once leaves the sheet and the signals that adding and
// setting the sprites one at a time leaves.
void TestSpriteFile::writerMatchesOneByOne()
{
    QFETCH(int, before);
    QFETCH(int, first);
    QFETCH(int, sprites);
    Palette palette;
    palette.setEntries(Palette::defaultEntries());
    SpriteBank ours(Quorvane::EightBit, nullptr);
    SpriteBank loop(Quorvane::EightBit, nullptr);
    ours.setPalette(&palette);
    loop.setPalette(&palette);
    // Counting from 1 allows for the blank sprite each bank is constructed with.
    for (int i = 1; i < before; ++i) {
        ours.addSprite();
        loop.addSprite();
    }
    // Watching starts only after both banks have their starting size, so the logs hold nothing but
    // the signals of the writes under comparison.
    Recorder oursLog;
    Recorder loopLog;
    oursLog.watch(ours);
    loopLog.watch(loop);
    // The 100 bytes after the last whole sprite must be ignored by the writer. The loop below
    // never reads them.
    const QByteArray pixels = spriteBytes(sprites, 9, 100);

    QVERIFY(SpriteSheetWriter::write(ours, first, pixels));
    for (int k = 0; k < sprites; ++k) {
        // One addSprite is enough in each pass, because no row starts beyond the end of the bank
        // and the index then grows by one at a time.
        if (first + k >= loop.spriteCount())
            loop.addSprite();
        QImage image(16, 16, QImage::Format_Indexed8);
        image.setColorTable(palette.colourTable());
        // Row y of sprite k starts at byte k * 256 + y * 16, so row 3 of sprite 2 is at 560. Going
        // through scanLine leaves the distance between rows in memory to QImage.
        for (int y = 0; y < 16; ++y)
            std::memcpy(image.scanLine(y), pixels.constData() + k * SpriteBytes + y * 16, 16);
        loop.setImage(first + k, image);
    }

    QCOMPARE(ours.sheet(), loop.sheet());
    QCOMPARE(ours.sheet().colorTable(), palette.colourTable());
    QCOMPARE(oursLog.log, loopLog.log);
    QCOMPARE(ours.spriteCount(), std::max(before, first + sprites));
}

void TestSpriteFile::readLimits_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // Reading judges only the size limit, so files without a whole sprite are still read here; it
    // is the import that turns them down.
    QTest::newRow("empty") << qint64(0) << true;
    QTest::newRow("255 bytes") << qint64(255) << true;
    QTest::newRow("4 MiB") << SpriteFile::MaxFileSize << true;
    QTest::newRow("4 MiB and 1 byte") << SpriteFile::MaxFileSize + 1 << false;
    QTest::newRow("64 MiB") << qint64(64) * 1024 * 1024 << false;
}

void TestSpriteFile::readLimits()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("sprites.spr");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing a file with resize fills it with zero bytes, which is what the comparison below
        // expects.
        QVERIFY(file.resize(size));
    }
    // A marker that a refused read must leave as it is, which tells a refusal apart from a read
    // that gave an empty array.
    QByteArray bytes("untouched");
    QCOMPARE(SpriteFile::read(path, bytes), read);
    QCOMPARE(bytes, read ? QByteArray(int(size), '\0') : QByteArray("untouched"));
}

void TestSpriteFile::importAppends_data()
{
    QTest::addColumn<int>("fileBytes");
    QTest::addColumn<int>("added");
    QTest::newRow("768 bytes") << 768 << 3;
    // 300 bytes hold one sprite; the other 44 are dropped.
    QTest::newRow("300 bytes") << 300 << 1;
}

// Appended to a bank of 5, the file's whole sprites become sprites 5 on; the
// bank's palette and transparency stay and no item is made.
void TestSpriteFile::importAppends()
{
    QFETCH(int, fileBytes);
    QFETCH(int, added);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture fixture(5);
    const QString path = dir.filePath("more.spr");
    // With no whole sprites asked for, the extra count alone sets the length, so the file can end
    // in the middle of a sprite.
    const QByteArray file = spriteBytes(0, 3, fileBytes);
    QVERIFY(writeBytes(path, file));
    const QByteArray before = SpriteFile::encode(*fixture.bank);

    // The null palette id does no harm when appending to a bank, since that bank keeps the palette
    // it has.
    const BinarySpriteImport::Result result
        = BinarySpriteImport::run(fixture.project, fixture.bank, path, BinarySpriteImport::Append, QUuid());

    QCOMPARE(result.file.outcome(), FileResult::Done);
    QVERIFY(result.newBank.isNull());
    QCOMPARE(fixture.bank->spriteCount(), 5 + added);
    QCOMPARE(SpriteFile::encode(*fixture.bank), before + file.left(added * SpriteBytes));
    QCOMPARE(fixture.bank->palette(), fixture.palette);
    QCOMPARE(fixture.bank->transparency(), SpriteBank::DefaultTransparency);
    QCOMPARE(fixture.project.spriteBanks().size(), 1);
    QCOMPARE(fixture.project.palettes().size(), 1);
}

void TestSpriteFile::importIntoNewBank_data()
{
    // The flags travel as an int and are turned back into Actions in the test. The column
    // chosenPalette says whether a palette id is passed, defaultPalette whether a second palette
    // is expected.
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("withCurrent");
    QTest::addColumn<bool>("chosenPalette");
    QTest::addColumn<bool>("defaultPalette");
    QTest::addColumn<int>("fileBytes");
    using A = BinarySpriteImport;
    // A current bank is passed here but Append is not set, so that bank must stay untouched.
    QTest::newRow("new palette") << int(A::CreatePalette) << true << false << true << 768;
    QTest::newRow("existing palette") << int(A::UseExistingPalette) << true << true << false << 768;
    // Append with no current bank falls back to making a new one, and the palette flag set beside
    // it then decides the palette.
    QTest::newRow("append without a bank")
        << int(A::Append | A::UseExistingPalette) << false << true << false << 768;
    QTest::newRow("append, new palette, no bank")
        << int(A::Append | A::CreatePalette) << false << false << true << 300;
    // The null id matches no palette, so the import creates a default one although an existing one
    // was asked for.
    QTest::newRow("no palette found") << int(A::UseExistingPalette) << false << false << true << 512;
}

// Without Append or a current bank the sprites follow the blank sprite of a
// new 8-bit bank named after the file, which the result hands back.
void TestSpriteFile::importIntoNewBank()
{
    QFETCH(int, actions);
    QFETCH(bool, withCurrent);
    QFETCH(bool, chosenPalette);
    QFETCH(bool, defaultPalette);
    QFETCH(int, fileBytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture fixture(2);
    const QString path = dir.filePath("hero.walk.spr");
    const QByteArray file = spriteBytes(0, 4, fileBytes);
    QVERIFY(writeBytes(path, file));
    const QByteArray current = SpriteFile::encode(*fixture.bank);
    const QUuid chosen = chosenPalette ? fixture.palette->id() : QUuid();

    const BinarySpriteImport::Result result
        = BinarySpriteImport::run(fixture.project, withCurrent ? fixture.bank : QPointer<SpriteBank>(), path,
                                  BinarySpriteImport::Actions(actions), chosen);

    QCOMPARE(result.file.outcome(), FileResult::Done);
    const QPointer<SpriteBank> bank = result.newBank;
    QVERIFY(bank);
    QVERIFY(bank != fixture.bank);
    QCOMPARE(fixture.project.spriteBank(bank->id()), bank);
    // The bank takes the part of the file name before the first dot, so hero.walk.spr gives hero.
    QCOMPARE(bank->name(), QString("hero"));
    QCOMPARE(bank->depth(), Quorvane::EightBit);
    // Integer division drops an incomplete last sprite: 300 bytes add 1 and the new bank holds 2.
    const int added = fileBytes / SpriteBytes;
    QCOMPARE(bank->spriteCount(), 1 + added);
    QCOMPARE(SpriteFile::encode(*bank), QByteArray(SpriteBytes, '\0') + file.left(added * SpriteBytes));
    QCOMPARE(SpriteFile::encode(*fixture.bank), current);

    QCOMPARE(fixture.project.palettes().size(), defaultPalette ? 2 : 1);
    if (defaultPalette) {
        QVERIFY(bank->palette() != fixture.palette);
        QCOMPARE(bank->palette()->name(), QString("Default Next"));
        QCOMPARE(bank->palette()->entries(), Palette::defaultEntries());
    } else {
        QCOMPARE(bank->palette(), fixture.palette);
    }
}

void TestSpriteFile::unreadableFileCreatesNothing_data()
{
    QTest::addColumn<QString>("name");
    // The size doubles as a choice of setup: -1 creates nothing, -2 creates a folder, and 0 or
    // more creates a file of that many zero bytes.
    QTest::addColumn<qint64>("size");
    QTest::newRow("missing") << "missing.spr" << qint64(-1);
    QTest::newRow("a folder") << "folder.spr" << qint64(-2);
    QTest::newRow("over 4 MiB") << "large.spr" << SpriteFile::MaxFileSize + SpriteBytes;
    QTest::newRow("empty") << "empty.spr" << qint64(0);
    QTest::newRow("32 bytes") << "notes.spr" << qint64(32);
    QTest::newRow("255 bytes") << "short.spr" << qint64(SpriteBytes - 1);
}

// A file that cannot be read, is too large or holds no whole sprite is named
// in a warning and leaves the project and the current bank as they were.
void TestSpriteFile::unreadableFileCreatesNothing()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (size == -2) {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    Fixture fixture(2);
    const QByteArray current = SpriteFile::encode(*fixture.bank);
    // The spies are attached after the fixture has made its own palette and bank, so the expected
    // count is 0.
    QSignalSpy palettes(&fixture.project, &Project::paletteCreated);
    QSignalSpy banks(&fixture.project, &Project::spritesCreated);

    // The values 1, 2 and 4 set one action bit each and 3 sets two, so the refusal is shown not to
    // depend on the action chosen. The passes share one project, which works only because none of
    // them may change it.
    for (const int actions : { 1, 2, 4, 3 }) {
        const BinarySpriteImport::Result result = BinarySpriteImport::run(
            fixture.project, fixture.bank, path, BinarySpriteImport::Actions(actions), fixture.palette->id());
        QCOMPARE(result.file.outcome(), FileResult::ReadFailed);
        QVERIFY(result.file.failed());
        QVERIFY(result.newBank.isNull());
        QCOMPARE(result.file.title(), QString("Import Error"));
        QCOMPARE(result.file.text(),
                 QString("Could not read the sprite file %1").arg(QDir::toNativeSeparators(path)));
    }
    QCOMPARE(palettes.count(), 0);
    QCOMPARE(banks.count(), 0);
    QCOMPARE(fixture.project.palettes().size(), 1);
    QCOMPARE(fixture.project.spriteBanks().size(), 1);
    QCOMPARE(SpriteFile::encode(*fixture.bank), current);
}

// An exported bank imported again into a new bank gives the same pixel
// values after the new bank's blank sprite.
void TestSpriteFile::roundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture fixture(3);
    const QString path = dir.filePath("bank.spr");
    QCOMPARE(SpriteFile::exportBank(fixture.bank, path).outcome(), FileResult::Done);
    QCOMPARE(QFileInfo(path).size(), 768);

    // Without Append the exported bank is left alone even though it is passed as the current one,
    // so it can serve as the reference below.
    const BinarySpriteImport::Result result = BinarySpriteImport::run(
        fixture.project, fixture.bank, path, BinarySpriteImport::UseExistingPalette, fixture.palette->id());
    QVERIFY(result.newBank);
    QCOMPARE(result.newBank->spriteCount(), 4);
    // The blank sprite takes index 0 of the new bank and shifts the imported ones up by one.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(spriteOf(*result.newBank, i + 1), spriteOf(*fixture.bank, i));
    QCOMPARE(spriteOf(*result.newBank, 0), QByteArray(SpriteBytes, '\0'));
}

void TestSpriteFile::importRoom_data()
{
    QTest::addColumn<int>("bankSprites"); // the current bank's; 0 imports into a new bank
    QTest::addColumn<int>("fileSprites");
    QTest::addColumn<int>("room"); // how many fit; the file fits when it holds no more
    const int max = SpriteBank::MaxSprites;
    // A file of 16384 sprites is exactly 4 MiB and passes the size limit, yet the blank sprite of
    // a new bank takes one place and leaves room for 16383. The refusal therefore comes from the
    // room check and not from reading.
    QTest::newRow("4 MiB into a new bank") << 0 << max << max - 1;
    QTest::newRow("one sprite less into a new bank") << 0 << max - 1 << max - 1;
    QTest::newRow("two appended to 16,383") << max - 1 << 2 << 1;
    QTest::newRow("one appended to 16,383") << max - 1 << 1 << 1;
    QTest::newRow("one appended to a full bank") << max << 1 << 0;
}

// A bank must stay savable: sprites that would take it past the most a saved
// bank holds are refused with a message saying how many fit, and nothing is
// made or changed. At the bound the import goes through.
void TestSpriteFile::importRoom()
{
    QFETCH(int, bankSprites);
    QFETCH(int, fileSprites);
    QFETCH(int, room);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("many.spr");
    const QByteArray file = spriteBytes(fileSprites, 5);
    QVERIFY(writeBytes(path, file));
    // The rows for a new bank still get a current bank of one sprite, so that it can be checked
    // for changes.
    Fixture fixture(std::max(bankSprites, 1));
    const QByteArray before = SpriteFile::encode(*fixture.bank);
    const bool append = bankSprites > 0;
    const BinarySpriteImport::Actions actions
        = append ? BinarySpriteImport::Append : BinarySpriteImport::CreatePalette;

    const BinarySpriteImport::Result result
        = BinarySpriteImport::run(fixture.project, fixture.bank, path, actions, QUuid());

    if (fileSprites > room) {
        QCOMPARE(result.file.outcome(), FileResult::NoRoom);
        QCOMPARE(result.file.title(), QString("Import Error"));
        QCOMPARE(result.file.text(),
                 QString("Could not import %1: a sprite bank holds at most 16384 sprites, "
                         "so %2 more fit.")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(room));
        QVERIFY(result.newBank.isNull());
        QCOMPARE(fixture.project.spriteBanks().size(), 1);
        QCOMPARE(fixture.project.palettes().size(), 1);
        QCOMPARE(SpriteFile::encode(*fixture.bank), before);
        return;
    }
    QCOMPARE(result.file.outcome(), FileResult::Done);
    const QPointer<SpriteBank> bank = append ? fixture.bank : result.newBank;
    QVERIFY(bank);
    // A new bank counts its blank sprite, so 1 + 16383 reaches the bound of 16384 exactly.
    QCOMPARE(bank->spriteCount(), (append ? bankSprites : 1) + fileSprites);
    // Compares the tail of the bank, as long as the file. In a full new bank that starts at byte
    // 256, just after the blank sprite.
    QCOMPARE(SpriteFile::encode(*bank).mid(bank->spriteCount() * SpriteBytes - file.size()), file);
}

void TestSpriteFile::writerKeepsTheBound_data()
{
    QTest::addColumn<int>("bankSprites");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("sprites");
    QTest::addColumn<bool>("written");
    const int max = SpriteBank::MaxSprites;
    // What counts is where the write ends: 16383 + 1 = 16384 is allowed and 16383 + 2 = 16385 is
    // not. A full bank can still have its last sprites overwritten, because that does not grow it.
    QTest::newRow("up to the bound") << max - 1 << max - 1 << 1 << true;
    QTest::newRow("one past the bound") << max - 1 << max - 1 << 2 << false;
    QTest::newRow("over the last sprites of a full bank") << max << max - 2 << 2 << true;
    QTest::newRow("appended to a full bank") << max << max << 1 << false;
}

// The writer never leaves a bank that could not be saved again.
void TestSpriteFile::writerKeepsTheBound()
{
    QFETCH(int, bankSprites);
    QFETCH(int, first);
    QFETCH(int, sprites);
    QFETCH(bool, written);
    Fixture fixture(bankSprites);
    const QByteArray before = SpriteFile::encode(*fixture.bank);

    QCOMPARE(SpriteSheetWriter::write(*fixture.bank, first, spriteBytes(sprites, 9)), written);
    if (!written) {
        // A refusal is all or nothing: in the row one past the bound, the one sprite that would
        // have fitted is not written either.
        QCOMPARE(SpriteFile::encode(*fixture.bank), before);
        return;
    }
    QCOMPARE(fixture.bank->spriteCount(), std::max(bankSprites, first + sprites));
    // Comparing from first to the end of the encoding works because each accepted row writes up to
    // the bank's last sprite.
    QCOMPARE(SpriteFile::encode(*fixture.bank).mid(first * SpriteBytes), spriteBytes(sprites, 9));
}

// Runs under a QCoreApplication, so no display is needed; QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestSpriteFile)
// A cell read naming a number past the bank (a file's) keeps that number
// through an import that grows the bank to hold it: a later move of the
// sprite numbered so leaves the cell as read, while a cell naming a sprite
// follows it.
void TestSpriteFile::importKeepsKeptNumbers()
{
    Fixture f(2);
    const QPointer<SpriteAnim> animation = f.bank->createAnimation();
    QVERIFY(animation);
    // One row of two columns. The cells below are addressed by row and then column.
    animation->setSize(QSize(2, 1));
    AnimationFrame* frame = animation->addFrame();
    QVERIFY(frame);
    AnimationFrame::Cell kept;
    // This key stands for the number 3 itself, while the bank has only sprites 0 and 1. The other
    // cell's key belongs to the sprite now at 1.
    kept.key = Numbering::numberKey(3);
    AnimationFrame::Cell named;
    named.key = f.bank->keyFor(1);
    frame->setCell(0, 0, kept);
    frame->setCell(0, 1, named);
    QCOMPARE(frame->numberAt(0, 0), 3);

    // Adds sprites 2 and 3, so the number kept in the first cell now has a sprite behind it.
    QVERIFY(SpriteSheetWriter::write(*f.bank, 2, spriteBytes(2, 2)));
    QCOMPARE(f.bank->spriteCount(), 4);
    // A cell bound to sprite 3 by the import would also answer 3 here. Only the move below tells
    // the two apart.
    QCOMPARE(frame->numberAt(0, 0), 3);
    QCOMPARE(frame->numberAt(0, 1), 1);

    // Sprite 3 moved to the front.
    const QList<quint32> moved
        = { f.bank->keyFor(3), f.bank->keyFor(0), f.bank->keyFor(1), f.bank->keyFor(2) };
    // The list gives the new order by key: old sprite 3 comes to 0 and old 0, 1 and 2 each go up
    // by one. The cell that names a sprite follows it from 1 to 2, while the kept number stays 3;
    // had the import bound it to the sprite, it would now read 0.
    f.bank->restoreSprites(f.bank->sheet(), moved);
    QCOMPARE(frame->numberAt(0, 0), 3);
    QCOMPARE(frame->numberAt(0, 1), 2);
}

#include "tst_spritefile.moc"
