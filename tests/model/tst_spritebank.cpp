/*
 * Exercises SpriteBank through its methods and signals: editing and rendering sprites, following a
 * palette, keeping animations, taking and restoring states, and importing pictures. A bank is one
 * tall indexed sheet of 16 by 16 sprites, and a sprite has both a place in it, which edits change,
 * and a key, which stays with it; animation cells hold keys and are asked for numbers. The helpers
 * fill a sprite with a single value, so that it can be recognised wherever it goes, and turn
 * signals and animations into text that is compared whole. Each test builds its own bank, and a
 * palette given to one stays owned by the test.
 */
#include "common/checksum.h"
#include "common/testfiles.h"
#include "model/animationframe.h"
#include "model/nximage.h"
#include "model/palette.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"

#include <QBuffer>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every signal of a bank, in the order it came, as readable text.
struct Recorder
{
    // Tests compare the whole list at once, so a missing, repeated or misordered signal fails just
    // as a wrong argument does.
    QStringList log;

    // Call it once the bank is set up, or the signals of the setup end up in the log too. The
    // lambdas hold this recorder by address and the connections last as long as the bank, so the
    // recorder must stay where it is while the bank emits. paletteChanged() and nameChanged() are
    // not logged; followsThePalette() counts the former with a QSignalSpy.
    void watch(SpriteBank* b)
    {
        QObject::connect(b, &SpriteBank::imageChanged,
                         [this](int i) { log << QString("imageChanged(%1)").arg(i); });
        QObject::connect(b, &SpriteBank::countChanged, [this] { log << "countChanged()"; });
        QObject::connect(b, &SpriteBank::spriteSwapped,
                         [this](int f, int s) { log << QString("spriteSwapped(%1,%2)").arg(f).arg(s); });
        QObject::connect(b, &SpriteBank::spriteMoved,
                         [this](int f, int t) { log << QString("spriteMoved(%1,%2)").arg(f).arg(t); });
        QObject::connect(b, &SpriteBank::spriteDeleted,
                         [this](int i) { log << QString("spriteDeleted(%1)").arg(i); });
        QObject::connect(b, &SpriteBank::structureAboutToChange,
                         [this] { log << "structureAboutToChange()"; });
        QObject::connect(b, &SpriteBank::structureChanged,
                         [this](const QString& t) { log << "structureChanged(" + t + ")"; });
        QObject::connect(b, &SpriteBank::animationsChanged, [this] { log << "animationsChanged()"; });
        QObject::connect(b, &SpriteBank::restored, [this] { log << "restored()"; });
    }
};

// The caller owns the palette; a bank is handed the bare pointer and does not keep it alive. Entry
// i holds the default entry i, so a test can name a colour by its index and expect that index back
// after an import.
std::unique_ptr<Palette> nextPalette()
{
    auto palette = std::make_unique<Palette>();
    for (int i = 0; i < 256; ++i)
        palette->setEntry(i, Palette::defaultEntry(i));
    return palette;
}

// An indexed picture of one value. The table has all 256 entries, so each value from 0 to 255 is a
// valid index. Its greys are of no account to the tests, which look at indexes or expect the sheet
// to carry the palette's colours instead.
QImage filled(int value, int width = 16, int height = 16)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    image.setColorTable(table);
    // For an 8-bit indexed image fill() takes the pixel value itself, here the index, and not a
    // colour.
    image.fill(uint(value));
    return image;
}

// The bank holds count sprites, sprite i filled with 10 + i.
void fillBank(SpriteBank& bank, int count)
{
    // A new bank already has one blank sprite, so a count of 3 adds two. Sprites past count are
    // neither removed nor filled. Passing false keeps countChanged() quiet, but setImage() below
    // still emits imageChanged() for each sprite.
    while (bank.spriteCount() < count)
        bank.addSprite(false);
    for (int i = 0; i < count; ++i)
        bank.setImage(i, filled(10 + i));
}

// The value of each sprite when every sprite is filled with one value; -1
// for a sprite that is not uniform.
QList<int> spriteValues(const SpriteBank& bank)
{
    QList<int> values;
    for (int i = 0; i < bank.spriteCount(); ++i) {
        const QImage s = bank.sprite(i);
        const int v = s.pixelIndex(0, 0);
        // All 256 pixels are held against the corner one, so a sprite pieced together from two
        // others gives -1 instead of passing on its first pixel.
        bool uniform = true;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                uniform = uniform && s.pixelIndex(x, y) == v;
        values << (uniform ? v : -1);
    }
    return values;
}

// Reads the first row of the first frame, and gives sprite numbers as the frame shows them now,
// not the keys the cells hold.
QList<int> cellIndexes(const Animation* a)
{
    QList<int> result;
    for (int column = 0; column < a->frame(0)->size().width(); ++column)
        result << a->frame(0)->numberAt(0, column);
    return result;
}

// Writes a small PNG whose header then claims another size, as a crafted
// file does; false when it cannot be written.
bool writePngAnnouncing(const QString& file, int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The pixel data stays that of a 16 by 16 picture whatever size is announced, so a refusal
    // based on the size can come from the header alone.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!image.save(&buffer, "png"))
        return false;
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    qToBigEndian<quint32>(quint32(width), bytes.data() + 16);
    // PNG stores its numbers big-endian, so the bytes are the same on a machine of either byte
    // order.
    qToBigEndian<quint32>(quint32(height), bytes.data() + 20);
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, and it is stored right behind them at 12 + 17 = 29. Left as it was, it would no
    // longer match the changed size, and a PNG reader could refuse the file as damaged before its
    // size mattered.
    qToBigEndian<quint32>(crc32(bytes.mid(12, 17)), bytes.data() + 29);
    return writeBytes(file, bytes);
}

// What an animation shows as a view reads it: its size and delay, then
// every cell of every frame with the number it shows (numberAt) and its
// transforms ("f" flip, "m" mirror, "r" rotate, "+offset").
QString shown(const Animation* a)
{
    // Two cells side by side showing sprites 0 and 2, the second flipped with offset 3, at a delay
    // of 5, read "2x1 delay 5 | 0+0 2f+3". restoreAnnouncesWhatItChanged_data() spells such texts
    // out, so a change of the form has to be made there as well.
    QString text = QStringLiteral("%1x%2 delay %3").arg(a->width()).arg(a->height()).arg(a->delay());
    for (int f = 0; f < a->frameCount(); ++f) {
        const AnimationFrame* frame = a->frame(f);
        const AnimationFrame::Cells& cells = frame->cells();
        // The bar sets frames apart; rows have no mark of their own, and the size at the front is
        // what tells a 2x1 frame from a 1x2 one.
        text += QStringLiteral(" |");
        for (int r = 0; r < cells.size(); ++r) {
            for (int c = 0; c < cells.at(r).size(); ++c) {
                const AnimationFrame::Cell& cell = cells.at(r).at(c);
                text += QStringLiteral(" %1%2%3%4+%5")
                            .arg(frame->numberAt(r, c))
                            .arg(cell.flip ? "f" : "")
                            .arg(cell.mirror ? "m" : "")
                            .arg(cell.rotate ? "r" : "")
                            .arg(cell.offset);
            }
        }
    }
    return text;
}

// The same as the bank's numbering gives it, read without a look at what
// the frames keep.
QString shownByBank(const SpriteBank& bank, const Animation* a)
{
    // Looks each cell's key up with shownNumberOf() where shown() asks the frame with numberAt().
    // A frame whose numbers lag behind the bank therefore makes the two texts differ. Both must
    // build the text in exactly the same form, since the tests compare them as strings.
    QString text = QStringLiteral("%1x%2 delay %3").arg(a->width()).arg(a->height()).arg(a->delay());
    for (int f = 0; f < a->frameCount(); ++f) {
        const AnimationFrame::Cells& cells = a->frame(f)->cells();
        text += QStringLiteral(" |");
        for (const QList<AnimationFrame::Cell>& row : cells) {
            for (const AnimationFrame::Cell& cell : row) {
                text += QStringLiteral(" %1%2%3%4+%5")
                            .arg(bank.shownNumberOf(cell.key))
                            .arg(cell.flip ? "f" : "")
                            .arg(cell.mirror ? "m" : "")
                            .arg(cell.rotate ? "r" : "")
                            .arg(cell.offset);
            }
        }
    }
    return text;
}

// Compares indexes and leaves the colour tables out, so a grey picture from filled() equals a
// sprite that carries the palette's colours. QImage's own comparison would look at the colours.
// Pictures of different sizes are unequal before any pixel is read.
bool sameIndexes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelIndex(x, y) != b.pixelIndex(x, y))
                return false;
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, and first calls the slot of the same name ending in
// _data, where there is one, to fill its rows. The class keeps no members, so a test can be run
// alone or in any order. Slots declared without a body are defined below the class.
class TestSpriteBank : public QObject
{
    Q_OBJECT

private slots:
    void numberOfFollowsTheKeys();
    void standInsAfterManyDeletesAndTheirUndo();
    void deletedSpritesCellsFollowEachNumbering_data();
    void deletedSpritesCellsFollowEachNumbering();
    void sheetSetAfterTheAnimationsKeysTheirCells();
    // A new bank is not empty: it has one blank sprite and a sheet of 16 by 16. Other tests build
    // on that, such as the import that numbers its first new sprite 1. There is no palette until
    // one is set.
    void newBank()
    {
        SpriteBank bank(Quorvane::FourBit, nullptr);
        QCOMPARE(bank.depth(), Quorvane::FourBit);
        QCOMPARE(bank.transparency(), 227);
        QVERIFY(!bank.id().isNull());
        QVERIFY(bank.name().isEmpty());
        QCOMPARE(bank.offsets(), QByteArray(1, '\0'));
        QCOMPARE(bank.spriteCount(), 1);
        QCOMPARE(bank.sheet().size(), QSize(16, 16));
        QCOMPARE(bank.sheet().format(), QImage::Format_Indexed8);
        QCOMPARE(spriteValues(bank), QList<int> { 0 });
        QVERIFY(bank.animations().isEmpty());
        QVERIFY(bank.palette().isNull());
        // A second bank gets another id, so ids belong to the bank and not to the class.
        QVERIFY(SpriteBank(Quorvane::EightBit, nullptr).id() != bank.id());
    }

    void addSprite_data()
    {
        QTest::addColumn<int>("form"); // 0 default, 1 true, 2 false
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default") << 0 << QStringList { "countChanged()" };
        QTest::newRow("true") << 1 << QStringList { "countChanged()" };
        QTest::newRow("false") << 2 << QStringList {};
    }
    // The sprite is appended in all three forms; the argument decides just whether countChanged()
    // follows. Code that adds many sprites can pass false and announce the count once at the end,
    // as the reference in importImageMatchesOneByOne() does.
    void addSprite()
    {
        QFETCH(int, form);
        QFETCH(QStringList, expected);
        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        fillBank(bank, 3);
        Recorder recorder;
        recorder.watch(&bank);
        if (form == 0)
            bank.addSprite();
        else
            bank.addSprite(form == 1);
        QCOMPARE(recorder.log, expected);
        QCOMPARE(bank.spriteCount(), 4);
        QCOMPARE(spriteValues(bank), (QList<int> { 10, 11, 12, 0 }));
        QCOMPARE(bank.sheet().width(), 16);
        QCOMPARE(bank.sheet().colorTable(), palette->colourTable());
        QCOMPARE(bank.offsets(), QByteArray(1, '\0'));
    }

    void addSpriteSlotWithoutArgumentEmits()
    {
        // Invoked by name with no argument, which can be resolved because moc registers a second
        // signature, addSprite(), for the default argument. That form has to announce the new
        // count like a direct call without an argument.
        SpriteBank bank(Quorvane::EightBit, nullptr);
        QSignalSpy count(&bank, &SpriteBank::countChanged);
        QVERIFY(QMetaObject::invokeMethod(&bank, "addSprite"));
        QCOMPARE(count.count(), 1);
        QCOMPARE(bank.spriteCount(), 2);
    }

    // Deleting moves later sprites up, every animation cell keeps showing its
    // sprite (one of the deleted sprite the first one, one past the bank its
    // number) and the deletion is reported; the last sprite is only cleared.
    void deleteSprite_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("sprites");
        QTest::addColumn<QList<int>>("cells"); // the cells showed 0, 1, 2, 7
        QTest::addColumn<QStringList>("expected");
        // The cells start out showing 0, 1, 2 and 7. With sprite 1 gone, the first stays at 0, the
        // second falls back to the first sprite, the third follows its sprite from 2 to 1, and 7
        // stays because it names no sprite of the bank.
        QTest::newRow("middle of three") << 3 << 1 << QList<int> { 10, 12 } << QList<int> { 0, 0, 1, 7 }
                                         << QStringList { "spriteDeleted(1)", "countChanged()" };
        QTest::newRow("first of three") << 3 << 0 << QList<int> { 11, 12 } << QList<int> { 0, 0, 1, 7 }
                                        << QStringList { "spriteDeleted(0)", "countChanged()" };
        QTest::newRow("last of three") << 3 << 2 << QList<int> { 10, 11 } << QList<int> { 0, 1, 0, 7 }
                                       << QStringList { "spriteDeleted(2)", "countChanged()" };
        // The one sprite of a bank is blanked in place: its value goes from 10 to 0, the numbering
        // stands, and so neither cells nor listeners hear of anything.
        QTest::newRow("only sprite") << 1 << 0 << QList<int> { 0 } << QList<int> { 0, 1, 2, 7 }
                                     << QStringList {};
        // An index past the end must be turned down before the rule for the last sprite applies,
        // or this would blank sprite 0. Its value stays 10.
        QTest::newRow("past the only sprite")
            << 1 << 1 << QList<int> { 10 } << QList<int> { 0, 1, 2, 7 } << QStringList {};
        QTest::newRow("negative") << 3 << -1 << QList<int> { 10, 11, 12 } << QList<int> { 0, 1, 2, 7 }
                                  << QStringList {};
        // An index equal to the count is the first one out of range; like -1 it changes nothing
        // and emits nothing.
        QTest::newRow("count") << 3 << 3 << QList<int> { 10, 11, 12 } << QList<int> { 0, 1, 2, 7 }
                               << QStringList {};
    }
    void deleteSprite()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QList<int>, sprites);
        QFETCH(QList<int>, cells);
        QFETCH(QStringList, expected);

        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        fillBank(bank, count);
        // Two animations of two frames each, so that a deletion which reached just the first
        // animation or the first frame would fail.
        QList<QPointer<SpriteAnim>> animations { bank.createAnimation(), bank.createAnimation() };
        for (const auto& a : animations) {
            a->setSize(QSize(4, 1));
            a->addFrame();
            for (int f = 0; f < 2; ++f) {
                const int shown[] = { 0, 1, 2, 7 };
                for (int i = 0; i < 4; ++i) {
                    AnimationFrame::Cell c;
                    // A cell takes a key, not a number, so the number is turned into one here.
                    // This works for 7 too, although the bank has at most three sprites in these
                    // rows.
                    c.key = a->keyAt(shown[i]);
                    // An offset and a flip other than the defaults show that the deletion changes
                    // the number a cell gives and leaves the rest of the cell alone.
                    c.offset = 3;
                    c.flip = true;
                    a->frame(f)->setCell(0, i, c);
                }
            }
        }

        Recorder recorder;
        recorder.watch(&bank);
        QSignalSpy frames(animations.first().data(), &Animation::frameChanged);
        QSignalSpy content(animations.first().data(), &Animation::contentChanged);
        bank.deleteSprite(index);

        QCOMPARE(recorder.log, expected);
        QCOMPARE(spriteValues(bank), sprites);
        QCOMPARE(bank.sheet().colorTable(), palette->colourTable());
        for (const auto& a : animations) {
            for (int f = 0; f < 2; ++f) {
                QList<int> shown;
                for (int column = 0; column < 4; ++column) {
                    const AnimationFrame::Cell c = a->frame(f)->cell(0, column);
                    shown << a->frame(f)->numberAt(0, column);
                    QCOMPARE(c.offset, 3);
                    QVERIFY(c.flip);
                }
                QCOMPARE(shown, cells);
            }
        }
        // The cells keep their keys, and their numbers are worked out from the bank, so the
        // animation itself announces no change. Whoever displays it has to listen to the bank's
        // spriteDeleted() instead.
        QCOMPARE(frames.count(), 0);
        QCOMPARE(content.count(), 0);
        QCOMPARE(bank.offsets(), QByteArray(1, '\0'));
    }

    // The sprite editor's move and swap are announced on the bank by the
    // editor itself; the bank carries them to every listener unchanged.
    void moveAndSwapSignalsAreOpenToEditors()
    {
        SpriteBank bank(Quorvane::EightBit, nullptr);
        Recorder recorder;
        recorder.watch(&bank);
        // Qt signals are public members, which is what lets code outside the bank emit them. The
        // order here is the one an edit uses: the warning first, then each swap or move, and
        // structureChanged() with the step's text last.
        emit bank.structureAboutToChange();
        emit bank.spriteSwapped(3, 2);
        emit bank.spriteSwapped(2, 1);
        emit bank.spriteMoved(3, 1);
        emit bank.structureChanged("Move Sprite");
        QCOMPARE(recorder.log,
                 (QStringList { "structureAboutToChange()", "spriteSwapped(3,2)", "spriteSwapped(2,1)",
                                "spriteMoved(3,1)", "structureChanged(Move Sprite)" }));
    }

    // A moved sprite keeps its place in the animations, as it does on the
    // maps: every cell shows the same sprite after the move as before it.
    void animationsFollowAMove_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Moving 0 to 4 turns the old sprites 1 to 4 into 0 to 3, and moving 4 to 0 shifts the
        // others the opposite way. The near rows just exchange two neighbours, where a shift by
        // one in the wrong direction would leave a cell on the wrong sprite.
        QTest::newRow("forward, far") << 0 << 4;
        QTest::newRow("back, far") << 4 << 0;
        QTest::newRow("forward, near") << 1 << 2;
        QTest::newRow("back, near") << 3 << 2;
    }

    void animationsFollowAMove()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        SpriteBank bank(Quorvane::EightBit, nullptr);
        fillBank(bank, 5);
        const QPointer<SpriteAnim> animation = bank.createAnimation();
        animation->setSize(QSize(5, 1));
        for (int column = 0; column < 5; ++column) {
            AnimationFrame::Cell cell;
            cell.key = animation->keyAt(column);
            QVERIFY(animation->frame(0)->setCell(0, column, cell));
        }
        // Gives the value of the sprite each cell shows, not its number: 10 to 14 before the move.
        // The numbers are expected to change; the pictures are not.
        const auto shown = [&] {
            QList<int> values;
            for (int column = 0; column < 5; ++column)
                values << bank.sprite(animation->frame(0)->numberAt(0, column)).pixelIndex(0, 0);
            return values;
        };
        const QList<int> before = shown();
        // The sprite editor's move: the sheet rearranged, then announced.
        QList<QImage> sprites;
        for (int i = 0; i < bank.spriteCount(); ++i)
            sprites << bank.sprite(i);
        // For the move from 0 to 4 the sheet becomes 11, 12, 13, 14, 10. The cell that showed
        // sprite 0 must then give the number 4 to show 10 again.
        sprites.move(from, to);
        for (int i = 0; i < sprites.size(); ++i)
            bank.setImage(i, sprites.at(i));
        // setImage() rewrites the pixels under the old numbering; this signal is what makes the
        // bank move the keys. It has to follow the rearranged sheet, since until then the cells
        // point at places that hold other sprites.
        emit bank.spriteMoved(from, to);
        QCOMPARE(shown(), before);
    }

    // Fixes the order, signatures and parameter names of what the bank offers through its
    // meta-object, so that adding, renaming or reordering a signal or slot shows up here.
    // Connections and calls made by name depend on these spellings.
    void metaObjectInterface()
    {
        const QMetaObject& meta = SpriteBank::staticMetaObject;
        const QByteArrayList expected { "imageChanged(int)",
                                        "countChanged()",
                                        "spriteSwapped(int,int)",
                                        "spriteMoved(int,int)",
                                        "spriteDeleted(int)",
                                        "structureAboutToChange()",
                                        "structureChanged(QString)",
                                        "animationsChanged()",
                                        "restored()",
                                        "paletteChanged()",
                                        "nameChanged(QString)",
                                        "setImage(int,QImage)",
                                        "addSprite(bool)",
                                        "addSprite()",
                                        "deleteSprite(int)",
                                        "updateColour(int,QColor,bool)" };
        // Matched to the signatures above by position, so an entry added to one list needs one at
        // the same place in the other. addSprite() stands for the default argument and therefore
        // has no parameter names.
        const QList<QByteArrayList> names { { "index" },
                                            {},
                                            { "first", "second" },
                                            { "from", "to" },
                                            { "index" },
                                            {},
                                            { "text" },
                                            {},
                                            {},
                                            {},
                                            { "name" },
                                            { "index", "image" },
                                            { "emitSignal" },
                                            {},
                                            { "index" },
                                            { "index", "colour", "priority" } };
        // methodOffset() skips what the base class brings, so the lists hold the bank's own
        // methods alone.
        QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaMethod m = meta.method(meta.methodOffset() + i);
            QCOMPARE(m.methodSignature(), expected.at(i));
            QCOMPARE(m.parameterNames(), names.at(i));
        }
        // fromName() finds a type only when it has been registered under exactly this spelling.
        QVERIFY(QMetaType::fromName("QPointer<SpriteBank>").isValid());
        QVERIFY(QMetaType::fromName("QList<QPointer<SpriteBank>>").isValid());
    }

    void renderSpritePixels_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("transparency");
        QTest::addColumn<int>("paletteOffset");
        QTest::addColumn<int>("pixel");
        QTest::addColumn<int>("tableSize");
        QTest::addColumn<int>("entry"); // -1 = transparent
        const int E = Quorvane::EightBit;
        const int F = Quorvane::FourBit;
        // In an 8-bit bank the pixel is the palette entry as it stands, the palette offset has no
        // effect, and a pixel is hidden when its whole value equals the transparency index, here
        // 227.
        QTest::newRow("8-bit transparent") << E << 227 << 0 << 227 << 256 << -1;
        QTest::newRow("8-bit plain") << E << 227 << 0 << 5 << 256 << 5;
        QTest::newRow("8-bit offset ignored") << E << 227 << 3 << 228 << 256 << 228;
        // 0x13 shares its low nibble, 3, with 227 (0xE3). In an 8-bit bank that is no match, so
        // the pixel is drawn; the first 4-bit row has the same pixel hidden.
        QTest::newRow("8-bit low nibble 3 drawn") << E << 227 << 0 << 0x13 << 256 << 0x13;
        // A transparency of -1 must not be cut down to a byte here: it would become 255 and hide
        // this pixel.
        QTest::newRow("8-bit no transparency") << E << -1 << 0 << 255 << 256 << 255;
        // The table has entries 0 to 7, so pixel 9 has no colour and comes out transparent, while
        // 7 in the next row is the last that is drawn.
        QTest::newRow("8-bit past short table") << E << 227 << 0 << 9 << 8 << -1;
        QTest::newRow("8-bit inside short table") << E << 227 << 0 << 7 << 8 << 7;
        QTest::newRow("4-bit transparent nibble") << F << 227 << 2 << 0x13 << 256 << -1;
        QTest::newRow("4-bit transparent 3") << F << 227 << 0 << 3 << 256 << -1;
        // A 4-bit pixel counts by its low nibble, and the low four bits of the offset choose a
        // group of 16 entries: 2 * 16 + 5 = 37.
        QTest::newRow("4-bit offset 2") << F << 227 << 2 << 5 << 256 << 37;
        QTest::newRow("4-bit high nibble dropped") << F << 227 << 2 << 0xF5 << 256 << 37;
        // 18 has the low four bits 2, so this gives 37 again. By the same rule the offsets -1 and
        // 0x7FFFFFFF both become 15, and 15 * 16 + 5 = 245.
        QTest::newRow("4-bit offset wraps") << F << 227 << 18 << 5 << 256 << 37;
        QTest::newRow("4-bit negative offset") << F << 227 << -1 << 5 << 256 << 245;
        QTest::newRow("4-bit huge offset") << F << 227 << 0x7FFFFFFF << 5 << 256 << 245;
        // Unlike the 8-bit case, -1 does hide something here, because just the low nibble of the
        // transparency is compared: that of -1 is 15, the same as the pixel's.
        QTest::newRow("4-bit no transparency index") << F << -1 << 0 << 0x0F << 256 << -1;
        // The entry is 1 * 16 + 4 = 20, past a table of 16, so the limit is checked on the entry
        // after the offset has been added and not on the pixel. With offset 0 the same pixel is
        // entry 4 and is drawn.
        QTest::newRow("4-bit entry past table") << F << 227 << 1 << 4 << 16 << -1;
        QTest::newRow("4-bit entry in table") << F << 227 << 0 << 4 << 16 << 4;
    }
    void renderSpritePixels()
    {
        QFETCH(int, depth);
        QFETCH(int, transparency);
        QFETCH(int, paletteOffset);
        QFETCH(int, pixel);
        QFETCH(int, tableSize);
        QFETCH(int, entry);

        auto palette = nextPalette();
        SpriteBank bank(Quorvane::Sprite(depth), nullptr);
        bank.setPalette(palette.get());
        bank.setTransparency(transparency);
        bank.addSprite();
        bank.setImage(1, filled(pixel));
        // The table is cut short on the sheet itself, after setPalette(), because setting a
        // palette puts the full set of colours back.
        if (tableSize < 256)
            bank.sheet().setColorTable(palette->colourTable().mid(0, tableSize));

        const QImage image = bank.renderSprite(1, paletteOffset, false, false, false);
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // A hidden pixel has to be zero in all four channels, not just in alpha, for the
        // comparison below to hold.
        const QRgb expected = entry < 0 ? qRgba(0, 0, 0, 0) : palette->colour(entry).rgba();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(image.pixel(x, y), expected);
    }

    void renderSpriteOpaqueAtPaletteTransparency()
    {
        // The palette's own transparency entry is drawn opaque; only the
        // bank's transparency index hides pixels.
        auto palette = nextPalette();
        // The bank's own transparency keeps its starting value of 227, so index 5 is special to
        // the palette alone.
        palette->setTransparencyIndex(5);
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        bank.setImage(0, filled(5));
        QCOMPARE(qAlpha(bank.renderSprite(0, 0, false, false, false).pixel(3, 3)), 255);
    }

    void renderSpriteTransforms_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QPoint>("topLeft"); // where the source's top-left marker lands
        QTest::addColumn<QPoint>("topRight"); // where the source's top-right marker lands
        // Two markers are needed: rotate and mirror both take the top-left one to (15, 0), and
        // only the top-right one tells them apart.
        QTest::newRow("none") << false << false << false << QPoint(0, 0) << QPoint(15, 0);
        QTest::newRow("rotate") << true << false << false << QPoint(15, 0) << QPoint(15, 15);
        QTest::newRow("mirror") << false << false << true << QPoint(15, 0) << QPoint(0, 0);
        QTest::newRow("flip") << false << true << false << QPoint(0, 15) << QPoint(15, 15);
        // This row settles the order. The clockwise rotation takes the top-left marker to (15, 0),
        // then the mirror takes it to (0, 0). Mirroring first would have ended at (15, 15).
        // Whether flip or mirror comes first after the rotation makes no difference.
        QTest::newRow("rotate then mirror") << true << false << true << QPoint(0, 0) << QPoint(0, 15);
        QTest::newRow("rotate, mirror and flip") << true << true << true << QPoint(0, 15) << QPoint(0, 0);
    }
    void renderSpriteTransforms()
    {
        QFETCH(bool, rotate);
        QFETCH(bool, flip);
        QFETCH(bool, mirror);
        QFETCH(QPoint, topLeft);
        QFETCH(QPoint, topRight);
        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        // 227 is the transparency of a new bank, so the background vanishes and the two markers
        // are the only opaque pixels. Counting them further down also catches a marker that was
        // drawn twice or left behind.
        QImage picture = filled(227);
        picture.setPixel(0, 0, 1);
        picture.setPixel(15, 0, 2);
        bank.setImage(0, picture);

        const QImage image = bank.renderSprite(0, 0, rotate, flip, mirror);
        QCOMPARE(image.size(), QSize(16, 16));
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        QCOMPARE(opaque, 2);
        QCOMPARE(image.pixel(topLeft), palette->colour(1).rgba());
        QCOMPARE(image.pixel(topRight), palette->colour(2).rgba());
    }

    void renderSpriteOutOfRangeIsNull()
    {
        SpriteBank bank(Quorvane::FourBit, nullptr);
        bank.addSprite();
        // With two sprites, 2 is the first number past the end. The smallest and largest int would
        // overflow if the index were multiplied by the sprite height before being checked.
        for (int index : { -1, 2, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
            QVERIFY(bank.renderSprite(index, 0, true, true, true).isNull());
        QVERIFY(!bank.renderSprite(1, 0, false, false, false).isNull());
    }

    // Where renderSprite() gives a null image for a bad index, sprite() gives a blank 16 by 16 one
    // with the palette's colours. Callers can read its pixels without checking the index first.
    void spriteOutsideTheSheetIsBlank()
    {
        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        fillBank(bank, 2);
        for (int index : { -1, 2, 50000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() }) {
            const QImage s = bank.sprite(index);
            QCOMPARE(s.size(), QSize(16, 16));
            QCOMPARE(s.format(), QImage::Format_Indexed8);
            QCOMPARE(s.colorTable(), palette->colourTable());
            QVERIFY(sameIndexes(s, filled(0)));
        }
        QVERIFY(sameIndexes(bank.sprite(1), filled(11)));
    }

    void setImage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QList<int>>("sprites");
        QTest::newRow("in range") << 1 << filled(40) << QList<int> { 10, 40, 12 };
        // Just the top-left 16 by 16 pixels of the 40 by 33 picture go in. Sprite 2 is the last
        // one, so rows written past it would have to lengthen the sheet, which the check of its
        // size rules out.
        QTest::newRow("larger image") << 2 << filled(41, 40, 33) << QList<int> { 10, 11, 41 };
        QTest::newRow("past the end") << 3 << filled(42) << QList<int> { 10, 11, 12 };
        QTest::newRow("negative") << -1 << filled(43) << QList<int> { 10, 11, 12 };
        QTest::newRow("far negative")
            << std::numeric_limits<int>::min() << filled(43) << QList<int> { 10, 11, 12 };
        // A picture that is not indexed has no indexes to copy, so like a null one it leaves the
        // sprite as it was.
        QTest::newRow("not indexed") << 1 << QImage(16, 16, QImage::Format_RGB32)
                                     << QList<int> { 10, 11, 12 };
        QTest::newRow("null image") << 1 << QImage() << QList<int> { 10, 11, 12 };
    }
    void setImage()
    {
        QFETCH(int, index);
        QFETCH(QImage, image);
        QFETCH(QList<int>, sprites);
        SpriteBank bank(Quorvane::EightBit, nullptr);
        fillBank(bank, 3);
        Recorder recorder;
        recorder.watch(&bank);
        bank.setImage(index, image);
        // The signal comes with the index as given, even when nothing was written because the
        // index or the picture was no good. Listeners must therefore expect an index outside the
        // bank.
        QCOMPARE(recorder.log, QStringList { QString("imageChanged(%1)").arg(index) });
        QCOMPARE(spriteValues(bank), sprites);
        QCOMPARE(bank.sheet().size(), QSize(16, 48));
    }

    void setImageSmallerThanASprite()
    {
        SpriteBank bank(Quorvane::EightBit, nullptr);
        fillBank(bank, 2);
        bank.setImage(1, filled(50, 5, 3));
        const QImage s = bank.sprite(1);
        // A picture smaller than a sprite overwrites its own 5 by 3 corner; the rest keeps the 11
        // it had and is not blanked.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(s.pixelIndex(x, y), x < 5 && y < 3 ? 50 : 11);
        QCOMPARE(spriteValues(bank).first(), 10);
    }

    void followsThePalette()
    {
        auto first = nextPalette();
        auto second = nextPalette();
        // Makes entry 9 of the second palette one that shows as pure red, which the check after
        // the palette is taken away relies on.
        second->setEntry(9, 0xE000);
        SpriteBank bank(Quorvane::EightBit, nullptr);
        QSignalSpy announced(&bank, &SpriteBank::paletteChanged);
        QVERIFY(bank.sheet().colorTable().isEmpty());
        bank.setPalette(first.get());
        QCOMPARE(bank.palette().data(), first.get());
        QCOMPARE(bank.sheet().colorTable(), first->colourTable());
        QCOMPARE(announced.count(), 1);

        // An edit of the palette reaches both the sheet and a sprite copied from it afterwards,
        // and is passed on as one paletteChanged(): the count goes from 1 to 2.
        first->setColour(4, QColor(255, 0, 0));
        QCOMPARE(bank.sheet().color(4), qRgb(255, 0, 0));
        QCOMPARE(bank.sprite(0).color(4), qRgb(255, 0, 0));
        QCOMPARE(announced.count(), 2);

        // A bulk write (a palette file read into it) reaches the sheet too.
        Palette::Entries entries = first->entries();
        entries[5] = 0x1C00;
        first->setEntries(entries);
        QCOMPARE(bank.sheet().colorTable(), first->colourTable());
        QCOMPARE(bank.sheet().color(5), qRgb(0, 255, 0));
        // Writing all entries together is announced once, not once for each entry.
        QCOMPARE(announced.count(), 3);

        bank.setPalette(second.get());
        QCOMPARE(bank.sheet().colorTable(), second->colourTable());
        QCOMPARE(announced.count(), 4);
        // The bank must have let go of the first palette when it took the second. If it still
        // listened, these two writes would raise the count above 4 or bring the wrong colours into
        // the sheet.
        first->setColour(9, QColor(0, 255, 0));
        first->setEntries(Palette::defaultEntries());
        QCOMPARE(bank.sheet().colorTable(), second->colourTable());
        QCOMPARE(announced.count(), 4);

        // No palette: the sheet keeps the colours it had and follows nothing.
        bank.setPalette(nullptr);
        QVERIFY(bank.palette().isNull());
        // The second palette turns entry 9 blue, but the sheet stays at the red it had when the
        // palette was taken away.
        second->setColour(9, QColor(0, 0, 255));
        QCOMPARE(bank.sheet().color(9), qRgb(255, 0, 0));

        // A palette deleted under the bank is simply gone.
        bank.setPalette(first.get());
        // The bank does not own its palette, so its pointer has to become null by itself. Setting
        // another palette afterwards must work without touching the deleted one.
        first.reset();
        QVERIFY(bank.palette().isNull());
        bank.setPalette(second.get());
        QCOMPARE(bank.sheet().colorTable(), second->colourTable());
    }

    void createAnimation()
    {
        SpriteBank bank(Quorvane::FourBit, nullptr);
        Recorder recorder;
        recorder.watch(&bank);
        QPointer<SpriteAnim> a = bank.createAnimation();
        QCOMPARE(recorder.log, QStringList { "animationsChanged()" });
        QVERIFY(a);
        // As the animation's QObject parent the bank deletes it along with itself. The tests hold
        // animations by QPointer for that reason: it turns null when the animation goes.
        QCOMPARE(a->parent(), &bank);
        QCOMPARE(a->frameCount(), 1);
        // One plain cell showing sprite 0.
        AnimationFrame::Cell first;
        first.key = bank.keyFor(0);
        QCOMPARE(a->frame(0)->cell(0, 0), first);
        QCOMPARE(a->frame(0)->numberAt(0, 0), 0);
        QCOMPARE(bank.animations().value(a->id()), a);
        QPointer<SpriteAnim> b = bank.createAnimation();
        QCOMPARE(bank.animations().size(), 2);
        QVERIFY(a->id() != b->id());
    }

    void stateAndRestore()
    {
        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        fillBank(bank, 3);
        QPointer<SpriteAnim> kept = bank.createAnimation();
        kept->setSize(QSize(2, 1));
        AnimationFrame::Cell shown;
        shown.key = kept->keyAt(2);
        kept->frame(0)->setCell(0, 1, shown);
        kept->setDelay(5);
        bank.setName("Heroes");
        bank.setTransparency(12);

        // Taken with three sprites, cells showing 0 and 2 and a delay of 5. The edits that follow
        // touch each of the parts a state holds.
        const SpriteBank::State before = bank.state();
        QCOMPARE(before.animations.size(), 1);
        QCOMPARE(before.animations.value(kept->id()), kept->state());

        // Structure edit: a sprite goes (cells renumber), one is changed,
        // an animation is created and the palette changes meanwhile.
        bank.deleteSprite(0);
        bank.setImage(0, filled(99));
        kept->addFrame();
        QPointer<SpriteAnim> later = bank.createAnimation();
        later->setDelay(8);
        const Animation::State laterState = later->state();
        palette->setColour(10, QColor(0, 255, 0));

        Recorder recorder;
        recorder.watch(&bank);
        bank.restore(before);
        // A restore is reported as a whole: no imageChanged() for each sprite and no
        // animationsChanged(). A listener that keeps anything from the bank has to refresh it on
        // restored().
        QCOMPARE(recorder.log, (QStringList { "countChanged()", "restored()" }));
        QCOMPARE(spriteValues(bank), (QList<int> { 10, 11, 12 }));
        QCOMPARE(kept->state(), before.animations.value(kept->id()));
        QCOMPARE(cellIndexes(kept), (QList<int> { 0, 2 }));
        QVERIFY(later);
        // The animation was made after the state was taken, so the state knows nothing of it; the
        // restore neither deletes nor resets it.
        QCOMPARE(later->state(), laterState);
        QCOMPARE(bank.animations().size(), 2);
        // The restored sheet shows the palette as it is now.
        QCOMPARE(bank.sheet().colorTable(), palette->colourTable());
        // What the state does not hold is untouched.
        QCOMPARE(bank.name(), QString("Heroes"));
        QCOMPARE(bank.transparency(), 12);

        // The snapshot is a value: editing the bank later does not reach it.
        bank.setImage(1, filled(77));
        // Sprite 1 begins at row 1 * 16 of the sheet. The state must still hold 11 there, so
        // writing to the bank's sheet may not write through to the copy in the state.
        QVERIFY(sameIndexes(before.sheet.copy(0, 16, 16, 16), filled(11)));
    }

    void restoreIgnoresStatesWithoutAnimation()
    {
        SpriteBank bank(Quorvane::EightBit, nullptr);
        SpriteBank::State state = bank.state();
        Animation::State stray;
        stray.size = QSize(3, 3);
        // The state names an animation the bank does not have, and the bank then gets one the
        // state does not name. The restore must not create the first and must leave the second
        // alone.
        state.animations.insert(QUuid::createUuid(), stray);
        QPointer<SpriteAnim> a = bank.createAnimation();
        const Animation::State own = a->state();
        bank.restore(state);
        QCOMPARE(bank.animations().size(), 1);
        QCOMPARE(a->state(), own);
    }

    // A restore, of the whole state or of the sprites alone (the undo of a
    // structure step), announces an animation only when it shows otherwise
    // after it than before it, and then once, when all is restored: what
    // a listener reads then is the final state. An animation made after
    // the state was taken, which the restore leaves showing what it showed,
    // says nothing.
    void restoreAnnouncesWhatItChanged_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QStringList>("announced");
        for (const bool whole : { true, false }) {
            const char* restore = whole ? "state" : "sprites";
            QTest::addRow("%s: made after, resized", restore) << "made" << whole << QStringList();
            // Its cells restored show otherwise; the sprites restored alone
            // leave them as they were written.
            QTest::addRow("%s: written, not read since", restore)
                << "written" << whole << (whole ? QStringList { "1x1 delay 0 | 1+0" } : QStringList());
            // The new animation shows sprite 2, drops to 1 when sprite 0 is deleted and is back at
            // 2 after the restore. The state does not hold it, yet what it shows has changed, so
            // it has to say so, with either kind of restore.
            QTest::addRow("%s: made after, its sprite renumbered", restore)
                << "renumbered" << whole << QStringList { "1x1 delay 0 | 2+0" };
        }
        // Both the number, from 0 back to 1, and the flip change in this restore, and the
        // animation still announces itself once, with both changes already in place.
        QTest::newRow("state: renumbered, then its cells restored")
            << "flipped" << true << QStringList { "1x1 delay 0 | 1+0" };
        // The flip is set and taken off again before the restore, so the cells equal those of the
        // state. Having been written to is not enough for an announcement.
        QTest::newRow("state: cells written back as the state holds them")
            << "written back" << true << QStringList();
    }
    void restoreAnnouncesWhatItChanged()
    {
        QFETCH(QString, history);
        QFETCH(bool, whole);
        QFETCH(QStringList, announced);
        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        fillBank(bank, 3);
        QPointer<SpriteAnim> watched = bank.createAnimation();
        AnimationFrame::Cell cell;
        cell.key = bank.keyFor(1);
        QVERIFY(watched->frame(0)->writeCell(0, 0, cell));
        // Each history starts from this state: three sprites and one animation whose single cell
        // shows sprite 1.
        const SpriteBank::State state = bank.state();

        if (history == "made") {
            bank.addSprite(false);
            // From here the new animation is the one watched, as it is in the "renumbered"
            // history. The one held by the state is not listened to in those rows.
            watched = bank.createAnimation();
            watched->setSize(QSize(2, 1));
        } else if (history == "written") {
            AnimationFrame::Cells cells = watched->frame(0)->cells();
            cells[0][0].key = bank.keyFor(2);
            watched->frame(0)->writeCells(cells);
        } else if (history == "renumbered") {
            watched = bank.createAnimation();
            cell.key = bank.keyFor(2);
            QVERIFY(watched->frame(0)->writeCell(0, 0, cell));
            bank.deleteSprite(0);
        } else if (history == "flipped") {
            bank.deleteSprite(0);
            cell.flip = true;
            QVERIFY(watched->frame(0)->writeCell(0, 0, cell));
        } else if (history == "written back") {
            cell.flip = true;
            QVERIFY(watched->frame(0)->writeCell(0, 0, cell));
            cell.flip = false;
            QVERIFY(watched->frame(0)->writeCell(0, 0, cell));
        }

        QStringList heard;
        // Connected after the history has played out, so only the restore is heard. The text is
        // made inside the slot and so records what a listener finds at that very moment.
        connect(watched, &Animation::contentChanged, this, [&] { heard << shown(watched); });
        // restore() brings back sprites and animations; restoreSprites() takes the sheet and the
        // order of its keys and leaves the cells as they are written.
        if (whole)
            bank.restore(state);
        else
            bank.restoreSprites(state.sheet, state.numbering.keys());
        QCOMPARE(heard, announced);
        QCOMPARE(shown(watched), shownByBank(bank, watched));
        if (!heard.isEmpty())
            QCOMPARE(heard.constLast(), shown(watched));
    }

    // Whatever the history of sprite edits, writes and reads of the cells,
    // states and sprite orders taken and restored, a restore announces
    // exactly the animations that show otherwise right after it than right
    // before it (as the bank's numbering gives their cells' numbers), each
    // once, and each listener reads the final state.
    void restoresAnnounceExactlyWhatTheyChange()
    {
        // Each seed fixes its whole run, and a failure names the seed and the step, so a failing
        // run can be repeated alone.
        for (quint32 seed = 1; seed <= 150; ++seed) {
            QRandomGenerator random(seed);
            SpriteBank bank(Quorvane::EightBit, nullptr);
            fillBank(bank, 4);
            QList<QPointer<SpriteAnim>> animations { bank.createAnimation() };
            // States and orders start with one entry each, so a restore drawn as the very first
            // step has something to go back to.
            QList<SpriteBank::State> states { bank.state() };
            QList<QPair<QImage, QList<quint32>>> orders { { bank.sheet(), bank.numbering().keys() } };
            for (int step = 0; step < 120; ++step) {
                // Animations removed in earlier steps have turned into null pointers here. They
                // are dropped, and one is made if none is left, because each step needs an
                // animation to work on.
                animations.removeAll(QPointer<SpriteAnim>());
                if (animations.isEmpty())
                    animations << bank.createAnimation();
                SpriteAnim* animation = animations.at(random.bounded(animations.size()));
                AnimationFrame* frame = animation->frame(random.bounded(animation->frameCount()));
                const QSize size = frame->size();
                const int count = bank.spriteCount();
                AnimationFrame::Cell cell;
                // Now and then a number past the sprites, kept as it is.
                cell.key = bank.keyFor(random.bounded(count + 2));
                cell.flip = random.bounded(2) != 0;
                cell.offset = random.bounded(3);
                // Of the 22 values the last five, 17 to 21, are restores: three of a whole state
                // and two of the sprites alone. A step whose extra condition fails falls through
                // to the next branch that fits, so a delete drawn for a bank of one sprite adds a
                // sprite instead.
                const int what = random.bounded(22);
                if (what < 2 && count > 1) {
                    bank.deleteSprite(random.bounded(count));
                } else if (what < 3) {
                    bank.addSprite(false);
                } else if (what < 5) {
                    emit bank.spriteMoved(random.bounded(count), random.bounded(count));
                } else if (what < 8 && !size.isEmpty()) {
                    frame->writeCell(random.bounded(size.height()), random.bounded(size.width()), cell);
                } else if (what < 9 && !size.isEmpty()) {
                    AnimationFrame::Cells cells = frame->cells();
                    cells[random.bounded(size.height())][random.bounded(size.width())] = cell;
                    frame->writeCells(cells);
                } else if (what < 10) {
                    animation->setSize(QSize(1 + random.bounded(3), 1 + random.bounded(2)));
                } else if (what < 11) {
                    animation->addFrame();
                } else if (what < 12) {
                    animation->deleteFrame(random.bounded(animation->frameCount()));
                } else if (what < 13) {
                    animations << bank.createAnimation();
                } else if (what < 14 && random.bounded(3) == 0) {
                    bank.removeAnimation(animation->id());
                } else if (what < 15) {
                    animation->setDelay(random.bounded(3));
                } else if (what < 16) {
                    states << bank.state();
                    // The sheet and its keys are kept from the same moment, since restoreSprites()
                    // needs keys that match the sprites of the sheet.
                    orders << qMakePair(bank.sheet(), bank.numbering().keys());
                } else if (what < 17) {
                    // Reading counts as a step of its own: what a frame keeps from being read may
                    // be out of date by the next restore, so both frames read lately and frames
                    // left unread have to be met.
                    shown(animation);
                } else {
                    QHash<const Animation*, QString> before;
                    QHash<const Animation*, QStringList> heard;
                    std::vector<QMetaObject::Connection> listening;
                    for (const QPointer<SpriteAnim>& each : std::as_const(animations)) {
                        // Taken by way of the bank and not with shown(), so that the check does
                        // not read the frames' numbers just before the restore and hide a fault
                        // that needs them unread.
                        before.insert(each, shownByBank(bank, each));
                        const Animation* listened = each.data();
                        listening.push_back(connect(each.data(), &Animation::contentChanged, this,
                                                    [&heard, listened] { heard[listened] << shown(listened); }));
                    }
                    if (what < 20) {
                        bank.restore(states.at(random.bounded(states.size())));
                    } else {
                        const auto& order = orders.at(random.bounded(orders.size()));
                        bank.restoreSprites(order.first, order.second);
                    }
                    // The lambdas refer to heard, which ends with this step, so they must be
                    // disconnected before a later step emits contentChanged().
                    for (const QMetaObject::Connection& connection : listening)
                        disconnect(connection);
                    for (const QPointer<SpriteAnim>& each : std::as_const(animations)) {
                        const QString after = shown(each);
                        // Either silence or one text equal to the final one. A second
                        // announcement, or one sent while the restore was half done and read
                        // differently, fails the comparison below.
                        const QStringList expected
                            = after == before.value(each) ? QStringList() : QStringList { after };
                        if (heard.value(each) != expected || after != shownByBank(bank, each)) {
                            QFAIL(qPrintable(QStringLiteral("seed %1, step %2: before %3, after %4, heard %5")
                                                 .arg(seed)
                                                 .arg(step)
                                                 .arg(before.value(each), after,
                                                      heard.value(each).join(QStringLiteral(" / ")))));
                        }
                    }
                }
            }
        }
    }

    // A damaged file can bring a sheet of another width, a height that is no
    // multiple of 16 or another format: every operation stays inside it.
    void unexpectedSheets_data()
    {
        QTest::addColumn<QImage>("sheet");
        QImage wide(32, 48, QImage::Format_Indexed8);
        wide.setColorCount(256);
        // The first 16 columns hold 10, 11 and 12 for the three sprites. The 200 to their right
        // lies outside any sprite and must not show up in one.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 32; ++x)
                wide.setPixel(x, y, uint(x < 16 ? 10 + y / 16 : 200));
        QTest::newRow("wide") << wide;
        QImage narrow(8, 48, QImage::Format_Indexed8);
        narrow.setColorCount(256);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 8; ++x)
                narrow.setPixel(x, y, uint(10 + y / 16));
        QTest::newRow("narrow") << narrow;
        // 40 rows make two whole sprites; the 8 rows left over, filled with 12, do not count as a
        // third.
        QImage ragged(16, 40, QImage::Format_Indexed8);
        ragged.setColorCount(256);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 16; ++x)
                ragged.setPixel(x, y, uint(10 + y / 16));
        QTest::newRow("ragged") << ragged;
        QImage rgb(16, 48, QImage::Format_RGB32);
        rgb.fill(Qt::red);
        QTest::newRow("rgb") << rgb;
        // Five rows make no sprite at all, so this bank starts with a count of 0.
        QImage tiny(3, 5, QImage::Format_Indexed8);
        tiny.fill(1);
        QTest::newRow("tiny") << tiny;
    }
    void unexpectedSheets()
    {
        QFETCH(QImage, sheet);
        const bool indexed8 = sheet.format() == QImage::Format_Indexed8;
        const int columns = std::min(16, sheet.width());
        // Where the sheet is narrower than a sprite, the columns it lacks must read as 0;
        // otherwise the full width holds the value.
        auto check = [&](const SpriteBank& bank, int sprite, int value) {
            const QImage s = bank.sprite(sprite);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    QCOMPARE(s.pixelIndex(x, y), x < columns ? value : 0);
        };

        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        bank.setSheet(sheet);
        const int count = sheet.height() / 16;
        QCOMPARE(bank.spriteCount(), count);
        // Goes one past the last sprite on purpose. The results are not looked at: the calls have
        // just to stay inside the sheet.
        for (int i = 0; i < count + 1; ++i) {
            bank.sprite(i);
            bank.renderSprite(i, 1, true, false, true);
        }

        // Adding a sprite brings the sheet into its regular form, 16 wide and indexed. The whole
        // sprites there were must come through, while leftover rows may not push the new sprite
        // off its place.
        bank.addSprite();
        QCOMPARE(bank.spriteCount(), count + 1);
        QCOMPARE(bank.sheet().format(), QImage::Format_Indexed8);
        QCOMPARE(bank.sheet().width(), 16);
        if (indexed8 && count >= 2) {
            check(bank, 0, 10);
            check(bank, 1, 11);
        }

        // Index count is the sprite just added. Deleting sprite 0 then moves it to count - 1,
        // where the check for 70 looks for it over its full width.
        bank.setImage(count, filled(70));
        bank.deleteSprite(0);
        // The last sprite of a bank is only cleared.
        QCOMPARE(bank.spriteCount(), std::max(count, 1));
        if (indexed8 && count >= 2) {
            check(bank, 0, 11);
            QVERIFY(sameIndexes(bank.sprite(count - 1), filled(70)));
        }
        bank.deleteSprite(count - 1);
        bank.renderSprite(0, 0, false, true, false);
        bank.restore(bank.state());
        // Delete straight from the unexpected sheet too.
        bank.setSheet(sheet);
        // With three sprites the middle one goes, and sprite 1 must then hold 12, the value of the
        // former sprite 2. No addSprite() has put the sheet in order beforehand this time.
        bank.deleteSprite(count > 1 ? 1 : 0);
        if (indexed8 && count >= 3)
            check(bank, 1, 12);
    }

    // 40x20 holds two whole blocks: at x 0 and 16 of the top row.
    void importImage()
    {
        QTemporaryDir dir;
        auto palette = nextPalette();
        QImage image(40, 20, QImage::Format_RGB32);
        // The third colour fills the last 8 columns, which make no whole block. It must not appear
        // in any sprite, and neither may the 4 rows below the blocks.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixel(x, y, palette->colour(x < 16 ? 0x1C : x < 32 ? 0xE0 : 0x03).rgb());
        const QString file = dir.filePath("two.png");
        QVERIFY(image.save(file));

        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        Recorder recorder;
        recorder.watch(&bank);
        bank.importImage(file);
        // The blocks go in behind the blank sprite a new bank has, hence 1 and 2. Each is
        // announced as it lands, and the count once at the end.
        QCOMPARE(recorder.log, (QStringList { "imageChanged(1)", "imageChanged(2)", "countChanged()" }));
        QCOMPARE(spriteValues(bank), (QList<int> { 0, 0x1C, 0xE0 }));
        QCOMPARE(bank.sheet().colorTable(), palette->colourTable());
        QCOMPARE(bank.offsets(), QByteArray(1, '\0'));
    }

    // A bank holds at most MaxSprites: adds and imports stop there, and a
    // picture that would go past is refused whole, from its header.
    void boundOfOneBank()
    {
        QTemporaryDir dir;
        auto palette = nextPalette();
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        // Leaves room for exactly two more sprites: the picture of three must be refused, and the
        // picture of two must fit.
        QImage sheet(16, 16 * (SpriteBank::MaxSprites - 2), QImage::Format_Indexed8);
        sheet.setColorTable(palette->colourTable());
        sheet.fill(7);
        bank.setSheet(sheet);
        Recorder recorder;
        recorder.watch(&bank);

        const QString three = dir.filePath("three.png");
        const QString two = dir.filePath("two.png");
        const QString claimed = dir.filePath("claimed.png");
        QImage picture(48, 16, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(three));
        QVERIFY(picture.copy(0, 0, 32, 16).save(two));
        QVERIFY(writePngAnnouncing(claimed, 16, 16 * 20000));

        const QByteArray tooMany
            = QStringLiteral("The picture holds %1 sprites; a sprite bank holds at most %2")
                  .arg(3)
                  .arg(SpriteBank::MaxSprites)
                  .toUtf8();
        // Has to stand before the call that logs the message. Qt Test fails the test if the
        // message does not come, so this checks the wording as well as silencing it.
        QTest::ignoreMessage(QtInfoMsg, tooMany.constData());
        bank.importImage(three);
        const QByteArray claimedMany
            = QStringLiteral("The picture holds 20000 sprites; a sprite bank holds at most %1")
                  .arg(SpriteBank::MaxSprites)
                  .toUtf8();
        QTest::ignoreMessage(QtInfoMsg, claimedMany.constData());
        bank.importImage(claimed);
        // A refused picture leaves no trace: no signal, and not even the two sprites there was
        // room for.
        QVERIFY(recorder.log.isEmpty());
        QCOMPARE(bank.sheet(), sheet);

        bank.importImage(two);
        // The limit itself may be reached; going past it by one, with addSprite() below, is what
        // gets refused.
        QCOMPARE(bank.spriteCount(), SpriteBank::MaxSprites);
        QCOMPARE(recorder.log.last(), QStringLiteral("countChanged()"));

        recorder.log.clear();
        const QByteArray full
            = QStringLiteral("A sprite bank holds at most %1 sprites").arg(SpriteBank::MaxSprites).toUtf8();
        QTest::ignoreMessage(QtInfoMsg, full.constData());
        bank.addSprite();
        QCOMPARE(bank.spriteCount(), SpriteBank::MaxSprites);
        QVERIFY(recorder.log.isEmpty());
    }

    void importImageRefusals_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("missing file") << "missing"
                                      << "Failed to load image" << QStringList {};
        QTest::newRow("not an image") << "garbage"
                                      << "Failed to load image" << QStringList {};
        QTest::newRow("sheet not indexed") << "rgbsheet"
                                           << "Failed to load image" << QStringList {};
        QTest::newRow("no palette") << "nopalette"
                                    << "Could not remap colours" << QStringList {};
        // A picture without a whole block is no error. The import goes through with nothing to
        // add, logs no message and still emits countChanged().
        QTest::newRow("too narrow") << "narrow" << QString() << QStringList { "countChanged()" };
        QTest::newRow("too low") << "low" << QString() << QStringList { "countChanged()" };
    }
    void importImageRefusals()
    {
        QFETCH(QString, case_);
        QFETCH(QString, message);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        auto palette = nextPalette();
        QString file = dir.filePath("image.png");
        // 64 by 32 would give eight sprites, so in the refused cases there was something to
        // import. A side of 15 is one pixel short of a block.
        QImage image(case_ == "narrow" ? 15 : 64, case_ == "low" ? 15 : 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(file));
        if (case_ == "missing")
            file = dir.filePath("none.png");
        if (case_ == "garbage")
            QVERIFY(writeBytes(file, "not a picture"));

        SpriteBank bank(Quorvane::EightBit, nullptr);
        if (case_ != "nopalette")
            bank.setPalette(palette.get());
        fillBank(bank, 2);
        if (case_ == "rgbsheet") {
            QImage rgb(16, 32, QImage::Format_RGB32);
            rgb.fill(Qt::blue);
            bank.setSheet(rgb);
        }
        // Taken after the RGB sheet has been put in, so that case too is compared with the sheet
        // the import met.
        const QImage before = bank.sheet();
        Recorder recorder;
        recorder.watch(&bank);
        if (!message.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, message.toUtf8().constData());
        bank.importImage(file);
        QCOMPARE(recorder.log, expected);
        QCOMPARE(bank.sheet(), before);
    }

    // The import must give exactly what adding the blocks one by one as new
    // last sprites gives, with the same signals, also after a sheet whose
    // height is no multiple of 16.
    void importImageMatchesOneByOne_data()
    {
        QTest::addColumn<int>("existingRows");
        QTest::addColumn<QSize>("imageSize");
        QTest::newRow("one sprite, 4x3 blocks") << 16 << QSize(64, 48);
        // 70 by 37 gives 4 by 2 blocks; the 6 columns and 5 rows left over are dropped.
        QTest::newRow("three sprites, ragged image") << 48 << QSize(70, 37);
        // 40 rows hold two sprites and 8 odd rows, so the first imported sprite must become number
        // 2 and start at row 32, not at row 40.
        QTest::newRow("ragged sheet") << 40 << QSize(32, 32);
        QTest::newRow("single block") << 16 << QSize(16, 16);
    }
    void importImageMatchesOneByOne()
    {
        QFETCH(int, existingRows);
        QFETCH(QSize, imageSize);
        QTemporaryDir dir;
        auto palette = nextPalette();

        // Every pixel a palette colour; entry k shows as k after the import.
        QImage image(imageSize, QImage::Format_RGB32);
        QImage expectedIndexes(imageSize, QImage::Format_Indexed8);
        expectedIndexes.setColorCount(256);
        for (int y = 0; y < imageSize.height(); ++y) {
            for (int x = 0; x < imageSize.width(); ++x) {
                // One block to the right changes the value by 16 * 7 + 31 = 143 and one block down
                // by 16 * 13 = 208, modulo 256. Blocks taken in the wrong order or off by one
                // therefore do not match.
                const int k = (x * 7 + y * 13 + (x / 16) * 31) % 256;
                image.setPixel(x, y, palette->colour(k).rgb());
                expectedIndexes.setPixel(x, y, uint(k));
            }
        }
        const QString file = dir.filePath("sheet.png");
        QVERIFY(image.save(file));

        QImage existing(16, existingRows, QImage::Format_Indexed8);
        existing.setColorTable(palette->colourTable());
        for (int y = 0; y < existingRows; ++y)
            for (int x = 0; x < 16; ++x)
                existing.setPixel(x, y, uint((x + y) % 200));
        existing.setColorTable(palette->colourTable());

        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(palette.get());
        bank.setSheet(existing);
        Recorder recorder;
        recorder.watch(&bank);
        bank.importImage(file);

        // Reference: one sprite at a time, as a new last sprite.
        SpriteBank reference(Quorvane::EightBit, nullptr);
        reference.setPalette(palette.get());
        reference.setSheet(existing);
        Recorder referenceLog;
        referenceLog.watch(&reference);
        NxImage converted;
        converted.setImage(image);
        const QImage mapped = converted.remap(palette.get());
        const int across = imageSize.width() / 16;
        const int down = imageSize.height() / 16;
        for (int by = 0; by < down; ++by) {
            for (int bx = 0; bx < across; ++bx) {
                reference.addSprite(false);
                const QImage block = mapped.copy(bx * 16, by * 16, 16, 16);
                // Holds the remapped picture against the indexes it was drawn from, so the
                // reference is known to be right before the import is compared with it.
                QVERIFY(sameIndexes(block, expectedIndexes.copy(bx * 16, by * 16, 16, 16)));
                reference.setImage(reference.spriteCount() - 1, block);
            }
        }
        // The sprites were added quietly, so the count is announced by hand here, once and last,
        // to match the import's log.
        emit reference.countChanged();

        QCOMPARE(recorder.log, referenceLog.log);
        // One imageChanged() for each block and one countChanged(): 4 by 3 blocks make 13 entries.
        QCOMPARE(recorder.log.size(), across * down + 1);
        QCOMPARE(bank.sheet().size(), reference.sheet().size());
        QCOMPARE(bank.sheet().format(), QImage::Format_Indexed8);
        QCOMPARE(bank.sheet().colorTable(), reference.sheet().colorTable());
        QVERIFY(sameIndexes(bank.sheet(), reference.sheet()));
        QCOMPARE(bank.spriteCount(), existingRows / 16 + across * down);
    }
};

// A key's number is the place of its sprite now, through moves, deletes and
// their undo; a deleted sprite's key has none and is kept hidden. Animation
// cells name their sprites by key: they show them wherever they go, and a
// deleted one's cell shows its stand-in, the first sprite then, until it is
// back.
void TestSpriteBank::numberOfFollowsTheKeys()
{
    SpriteBank bank(Quorvane::EightBit, nullptr);
    for (int i = 1; i < 4; ++i)
        bank.addSprite();
    // The keys in the order of the sheet at the start. The test keeps this list, so entry i stands
    // for the sprite that was first at i, wherever it goes later.
    const QList<quint32> keys = bank.numbering().keys();
    QCOMPARE(keys.size(), 4);
    const QPointer<SpriteAnim> animation = bank.createAnimation();
    animation->setSize(QSize(4, 1));
    for (int i = 0; i < 4; ++i) {
        AnimationFrame::Cell cell;
        cell.key = animation->keyAt(i);
        animation->frame(0)->setCell(0, i, cell);
    }
    const auto numbers = [&] {
        QList<int> result;
        for (const quint32 key : keys)
            result << bank.placeOf(key);
        return result;
    };
    // Gives an empty list when a cell's key is not the one it was given, which equals none of the
    // expected lists of four. A cell must follow its sprite by number, without its key being
    // rewritten.
    const auto shown = [&] {
        QList<int> result;
        const QList<AnimationFrame::Cell>& cells = std::as_const(*animation->frame(0)).cells().at(0);
        for (int i = 0; i < 4; ++i) {
            if (cells.at(i).key != keys.at(i))
                return QList<int>();
            result << animation->frame(0)->numberAt(0, i);
        }
        return result;
    };
    QCOMPARE(numbers(), QList<int>({ 0, 1, 2, 3 }));
    QCOMPARE(shown(), numbers());

    emit bank.spriteMoved(0, 3);
    // The first sprite went to the end and the other three moved up by one. The signal alone does
    // this; no pixels were moved.
    QCOMPARE(numbers(), QList<int>({ 3, 0, 1, 2 }));
    QCOMPARE(shown(), numbers());
    // The sheet and the key order from before the delete are both kept, because the undo further
    // down has to hand both back.
    const QImage sheet = bank.sheet();
    const QList<quint32> moved = bank.numbering().keys();

    bank.deleteSprite(0);
    // Place 0 held the second of the keys, so that one has no place now and those behind it move
    // up. Its cell shows 0, the sprite that came first right after the delete.
    QCOMPARE(numbers(), QList<int>({ 2, -1, 0, 1 }));
    QCOMPARE(shown(), QList<int>({ 2, 0, 0, 1 }));
    QVERIFY(bank.isHidden(keys.at(1)));
    QVERIFY(!bank.isHidden(keys.at(0)));

    bank.addSprite();
    // The new sprite gets a key of its own at the end; it does not bring the deleted one back.
    QCOMPARE(bank.placeOf(bank.numbering().keys().at(3)), 3);
    QCOMPARE(numbers(), QList<int>({ 2, -1, 0, 1 }));

    // Goes back past both edits: the added sprite is gone, and the deleted one is in its place
    // again under its old key and no longer kept as hidden.
    bank.restoreSprites(sheet, moved);
    QCOMPARE(numbers(), QList<int>({ 3, 0, 1, 2 }));
    QCOMPARE(shown(), numbers());
    QVERIFY(!bank.isHidden(keys.at(1)));
    QVERIFY(bank.hiddenSprite(keys.at(1)).isNull());
}

// Sprite 0 deleted again and again, each delete's sprite showing the one
// that took its place, then the deletes undone (with a move after each) and
// redone in part, the bank asked between the steps: every key shows the number worked out here from
// the sprites' order, each deleted key showing its stand-in's (or that
// one's, and so on).
void TestSpriteBank::standInsAfterManyDeletesAndTheirUndo()
{
    SpriteBank bank(Quorvane::EightBit, nullptr);
    fillBank(bank, 40);
    const QList<quint32> keys = bank.numbering().keys();
    QHash<quint32, quint32> given;
    const auto expected = [&](quint32 key) {
        const QList<quint32> order = bank.numbering().keys();
        for (int link = 0; link <= keys.size(); ++link) {
            if (order.contains(key))
                return int(order.indexOf(key));
            if (!given.contains(key))
                break;
            key = given.value(key);
        }
        return 0;
    };
    const auto allShown = [&] {
        for (const quint32 key : keys) {
            if (bank.shownNumberOf(key) != expected(key))
                return false;
        }
        return true;
    };
    struct Step
    {
        QImage sheet;
        QList<quint32> keys;
    };
    QList<Step> before;
    QList<Step> after;
    for (int i = 0; i < 30; ++i) {
        before.append({ bank.sheet(), bank.numbering().keys() });
        const quint32 gone = bank.numbering().keys().at(0);
        bank.deleteSprite(0);
        // Read after the delete, when place 0 already belongs to the sprite that moved up; the key
        // of the deleted one had to be read before it.
        given.insert(gone, bank.numbering().keys().at(0));
        after.append({ bank.sheet(), bank.numbering().keys() });
        QVERIFY2(allShown(), qPrintable(QStringLiteral("after delete %1").arg(i + 1)));
    }
    // Undone from the newest backwards, as an undo stack would, down to the state with ten
    // deletes.
    for (int i = 29; i >= 10; --i) {
        bank.restoreSprites(before.at(i).sheet, before.at(i).keys);
        QVERIFY2(allShown(), qPrintable(QStringLiteral("after the undo of delete %1").arg(i + 1)));
        // The stand-ins move with their sprites.
        emit bank.spriteMoved(0, 7);
        QVERIFY2(allShown(), qPrintable(QStringLiteral("after a move after the undo of delete %1").arg(i + 1)));
        // Moves the sprite back, so that after the last undo the order is again the one in which
        // the redo begins.
        emit bank.spriteMoved(7, 0);
    }
    for (int i = 10; i < 20; ++i) {
        const quint32 gone = before.at(i).keys.at(0);
        bank.restoreSprites(after.at(i).sheet, after.at(i).keys, { { gone, given.value(gone) } });
        QVERIFY2(allShown(), qPrintable(QStringLiteral("after the redo of delete %1").arg(i + 1)));
    }
    // Twenty sprites are gone at the end, keys 0 to 19. The chain from key 0 runs through all of
    // them to key 20, now at place 0, and key 25 stands at 25 - 20 = 5.
    QCOMPARE(bank.shownNumberOf(keys.at(0)), 0);
    QCOMPARE(bank.shownNumberOf(keys.at(25)), 5);
}

// A deleted sprite's cells, read once, show their stand-in's number again
// after every change of the order: what the bank worked out for one order
// is not taken for the next.
void TestSpriteBank::deletedSpritesCellsFollowEachNumbering_data()
{
    // Each point is one move, x being the place left and y the place taken.
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("deletes");
    QTest::newRow("its stand-in moved") << QList<QPoint> { { 0, 4 } } << 0;
    QTest::newRow("a sprite moved in front of its stand-in") << QList<QPoint> { { 3, 0 } } << 0;
    QTest::newRow("its stand-in deleted, the next one moved") << QList<QPoint> { { 0, 2 } } << 1;
    // The second move brings back an order the bank has answered for before, and the third leaves
    // it again, so the number has to follow to 0 and then to 3.
    QTest::newRow("moved there and back") << QList<QPoint> { { 0, 5 }, { 5, 0 }, { 0, 3 } } << 0;
}

void TestSpriteBank::deletedSpritesCellsFollowEachNumbering()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, deletes);
    SpriteBank bank(Quorvane::EightBit, nullptr);
    fillBank(bank, 8);
    const quint32 gone = bank.numbering().keys().at(0);
    bank.deleteSprite(0);
    // The place of the first sprite of the key's chain of stand-ins that
    // is in the bank.
    const auto expected = [&bank](quint32 key) {
        const QList<quint32> order = bank.numbering().keys();
        while (key != 0 && !order.contains(key))
            key = bank.standInOf(key);
        return int(order.indexOf(key));
    };
    // Reads the number before anything moves. Without this read the bank would have no earlier
    // answer to hold on to, and the test would show nothing.
    QCOMPARE(bank.shownNumberOf(gone), expected(gone));
    for (int i = 0; i < deletes; ++i) {
        bank.deleteSprite(0);
        QCOMPARE(bank.shownNumberOf(gone), expected(gone));
    }
    for (const QPoint& move : std::as_const(moves)) {
        emit bank.spriteMoved(move.x(), move.y());
        QCOMPARE(bank.shownNumberOf(gone), expected(gone));
    }
    QVERIFY(expected(gone) > 0);
}

// The project reader writes the animations before it sets the sheet: their
// cells name the sheet's sprites by key once it is set, and follow them.
void TestSpriteBank::sheetSetAfterTheAnimationsKeysTheirCells()
{
    SpriteBank bank(Quorvane::EightBit, nullptr);
    const QPointer<SpriteAnim> animation = bank.createAnimation();
    // As the reader names it: by the bank's key for the number, before the
    // bank has the sprite.
    AnimationFrame::Cell cell;
    // The bank has one sprite at this point, yet gives a key for number 2. Once the sheet brings
    // that sprite, it must have this same key.
    cell.key = animation->keyAt(2);
    animation->frame(0)->writeCell(0, 0, cell);
    QImage sheet(SpriteBank::SpriteSize, 3 * SpriteBank::SpriteSize, QImage::Format_Indexed8);
    sheet.fill(0);
    bank.setSheet(sheet);
    QCOMPARE(animation->frame(0)->cell(0, 0).key, bank.keyFor(2));

    bank.deleteSprite(0);
    // The cell follows its sprite from 2 to 1, which shows that it is tied to the sprite and not
    // to the number it was written with.
    QCOMPARE(animation->frame(0)->numberAt(0, 0), 1);
}

// Supplies main() and runs the slots. The include after it brings in the meta-object code of the
// test class, needed here because a class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestSpriteBank)
#include "tst_spritebank.moc"
