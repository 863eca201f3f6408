/*
 * Checks a 256-entry palette whose 16-bit words hold 9-bit colours: how words turn into colours
 * and back, which signals each kind of change sends, and how the entries are written to and read
 * from files. Each test builds its own Palette, so tests share no state and can run in any order.
 * Signal tests attach a Recorder before acting and compare its list of strings, which checks
 * number, order and arguments at once. File tests work in a temporary directory and look at raw
 * bytes, so a fault made alike by export and import can't cancel itself out.
 */
#include "common/testfiles.h"
#include "model/palette.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Word of an entry whose red, green and blue are all at the same 3-bit level.
ushort greyWord(int level)
{
    // Red sits in bits 15-13 and green in bits 12-10. Blue is split: its upper two bits go to bits
    // 9-8 and its lowest to bit 0. Level 5 (binary 101) gives 0xA000 | 0x1400 | 0x0200 | 0x0001 =
    // 0xB601. The priority flag, bit 7, stays clear.
    return ushort((level << 13) | (level << 10) | ((level >> 1) << 8) | (level & 1));
}

// Records the palette's signals in the order they arrive.
struct Recorder
{
    // One string for each signal, oldest first. Tests clear it between steps so that the next
    // comparison sees only what the last call sent.
    QStringList events;

    // The connections capture this and have no context object, so they last as long as the palette
    // does. A Recorder must therefore stay where it was built, and the palette must send nothing
    // after it is gone. Declaring it after the palette in the same scope keeps to this.
    explicit Recorder(Palette* palette)
    {
        // The flag is written as 0 or 1 after the four channels, so red with priority at entry 3
        // reads "changed 3 255,0,0,255 1".
        QObject::connect(palette, &Palette::colourChanged, [this](int index, QColor colour, bool priority) {
            events << QStringLiteral("changed %1 %2,%3,%4,%5 %6")
                          .arg(index)
                          .arg(colour.red())
                          .arg(colour.green())
                          .arg(colour.blue())
                          .arg(colour.alpha())
                          .arg(priority);
        });
        // Words are padded to four lower-case hex digits, so an edit from black to red reads
        // "edited 3 0000 e000".
        QObject::connect(palette, &Palette::colourEdited, [this](int index, ushort before, ushort after) {
            events << QStringLiteral("edited %1 %2 %3")
                          .arg(index)
                          .arg(before, 4, 16, QChar('0'))
                          .arg(after, 4, 16, QChar('0'));
        });
        QObject::connect(palette, &Palette::nameChanged,
                         [this](const QString& name) { events << QStringLiteral("name %1").arg(name); });
        QObject::connect(palette, &Palette::entriesChanged, [this] { events << QStringLiteral("entries"); });
    }
};

// 512 bytes in which entry i, read high byte first, is ((0xFF - i) << 8) | i; entry 1 is 0xFE01.
// The two bytes of an entry are never equal, since i and 255 - i always differ, so reading them in
// the wrong order would show in each entry.
QByteArray patternBytes()
{
    QByteArray data;
    for (int i = 0; i < Palette::EntryCount; ++i) {
        data.append(char(0xFF - i));
        data.append(char(i));
    }
    return data;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot whose name ends in _data fills the
// table for the slot of the same name without the ending, which then runs once for each row. The
// pairs must keep matching names, and the column names must match those given to QFETCH.
class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    // Pins the signatures and parameter names that code reaching the palette through the
    // meta-object system depends on. The list is compared whole and in order, so an added,
    // removed, reordered or renamed method fails here and the list has to be updated with it.
    void metaObject()
    {
        const QMetaObject& mo = Palette::staticMetaObject;
        const QStringList expected = { "colourChanged(int,QColor,bool) index,colour,priority",
                                       "colourEdited(int,ushort,ushort) index,before,after",
                                       "nameChanged(QString) name",
                                       "entriesChanged() ",
                                       "setName(QString) name",
                                       "setColour(int,QColor,bool) index,colour,priority",
                                       "exportData(QString) fileName",
                                       "importData(QString) fileName" };
        QStringList actual;
        // Starting at methodOffset skips what Palette inherits from its base class. A method
        // without parameters leaves a trailing space, as in "entriesChanged() ".
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            const QMetaMethod m = mo.method(i);
            actual << QString::fromLatin1(m.methodSignature() + ' ' + m.parameterNames().join(','));
        }
        QCOMPARE(actual, expected);
    }

    void newPalette()
    {
        Palette palette;
        QCOMPARE(palette.name(), QStringLiteral("untitled"));
        QCOMPARE(palette.transparencyIndex(), -1);
        QVERIFY(!palette.id().isNull());
        // Two palettes made the same way must still differ in id.
        QVERIFY(Palette().id() != palette.id());
        for (int i = 0; i < Palette::EntryCount; ++i) {
            QCOMPARE(palette.entry(i), ushort(0));
            QCOMPARE(palette.colour(i), QColor(0, 0, 0));
        }
    }

    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("channel");
        // Each value is level * 255 / 7 rounded up: level 1 is 36.4 and becomes 37, level 3 is
        // 109.3 and becomes 110.
        const int channels[] = { 0, 37, 73, 110, 146, 183, 219, 255 };
        for (int level = 0; level < 8; ++level)
            QTest::addRow("level %d", level) << level << channels[level];
    }

    void levels()
    {
        QFETCH(int, level);
        QFETCH(int, channel);
        QCOMPARE(Palette::levelToChannel(level), channel);
        QCOMPARE(Palette::nearestLevel(channel), level);

        // Entry to colour: each channel on its own, and all three at once.
        Palette palette;
        palette.setEntry(0, ushort(level << 13));
        palette.setEntry(1, ushort(level << 10));
        // Blue alone needs two pieces, as its lowest bit is apart from the other two: level 5 is
        // 0x0200 | 0x0001.
        palette.setEntry(2, ushort(((level >> 1) << 8) | (level & 1)));
        palette.setEntry(3, greyWord(level));
        QCOMPARE(palette.colour(0), QColor(channel, 0, 0));
        QCOMPARE(palette.colour(1), QColor(0, channel, 0));
        QCOMPARE(palette.colour(2), QColor(0, 0, channel));
        QCOMPARE(palette.colour(3), QColor(channel, channel, channel));

        // Colour to entry: every level comes back as itself.
        palette.setColour(4, QColor(channel, channel, channel));
        QCOMPARE(palette.entry(4), greyWord(level));
    }

    // Every 9-bit colour with either priority, read with colour and written
    // back with setColour, gives the word it came from.
    void everyColourRoundTrips()
    {
        Palette source;
        Palette target;
        // The nine bits of rgb are red, green and blue at three bits each. For 342 (101 010 110)
        // red is 5, green 2 and blue 6, so high is 0xA0 | 0x08 | 0x03 = 0xAB and the word without
        // priority is 0xAB00.
        for (int rgb = 0; rgb < 512; ++rgb) {
            const int blue = rgb & 7;
            const int high = ((rgb >> 6) << 5) | (((rgb >> 3) & 7) << 2) | (blue >> 1);
            for (const bool priority : { false, true }) {
                const ushort word = ushort((high << 8) | (priority ? 0x80 : 0) | (blue & 1));
                source.setEntry(0, word);
                const QColor colour = source.colour(0);
                QCOMPARE(Palette::nearestColour(colour), colour);
                // The priority has to be handed over separately, because a QColor read from an
                // entry doesn't carry it.
                target.setColour(0, colour, priority);
                QCOMPARE(target.entry(0), word);
                QCOMPARE(target.colour(0), colour);
            }
        }
    }

    void colourOfWords_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("all set") << 0xFFFF << QColor(255, 255, 255);
        QTest::newRow("low blue bit") << 0x0001 << QColor(0, 0, 37);
        QTest::newRow("blue bit 8") << 0x0100 << QColor(0, 0, 73);
        QTest::newRow("blue bits 8 and 0") << 0x0101 << QColor(0, 0, 110);
        QTest::newRow("priority only") << 0x0080 << QColor(0, 0, 0);
        // Bits 6 to 1 play no part in the colour, yet the test below expects the entry to give
        // back the word with them still set.
        QTest::newRow("bits 6-1 ignored") << 0x007E << QColor(0, 0, 0);
        QTest::newRow("red 5 green 2 blue 6") << ((5 << 13) | (2 << 10) | (3 << 8)) << QColor(183, 73, 219);
    }

    void colourOfWords()
    {
        QFETCH(int, word);
        QFETCH(QColor, expected);
        Palette palette;
        palette.setEntry(7, ushort(word));
        QCOMPARE(palette.entry(7), ushort(word));
        QCOMPARE(palette.colour(7), expected);
        QCOMPARE(palette.colour(7).alpha(), 255);
    }

    // The transparent index shows only as alpha 0 in colour and colours; red, green and blue keep
    // their values. The colour table stays opaque throughout, so whoever needs the transparency
    // must not look for it there.
    void transparency()
    {
        Palette palette;
        palette.setEntry(5, 0xFFFF);
        palette.setTransparencyIndex(5);
        QCOMPARE(palette.colour(5).alpha(), 0);
        QCOMPARE(palette.colour(5).red(), 255);
        const QList<QColor> colours = palette.colours();
        const QList<QRgb> table = palette.colourTable();
        QCOMPARE(colours.size(), 256);
        QCOMPARE(table.size(), 256);
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(colours.at(i).alpha(), i == 5 ? 0 : 255);
            QCOMPARE(qAlpha(table.at(i)), 255);
        }
        QCOMPARE(table.at(5), qRgb(255, 255, 255));
    }

    // The colour table is worked out once and shared; every change of an
    // entry is in it, already for those told of the change.
    void colourTableFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("one colour") << "colour";
        QTest::newRow("one entry") << "entry";
        QTest::newRow("every entry") << "entries";
    }

    void colourTableFollowsEveryChange()
    {
        QFETCH(QString, change);
        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        // Reading the table before the change makes sure it has been worked out once already.
        // Without this a table left over from before the change could go unnoticed.
        const QList<QRgb> before = palette.colourTable();
        QList<QRgb> told;
        QObject context;
        // The table is read inside the callback, so this checks that it is already up to date
        // while the change is being announced, not merely after the setter has returned.
        Palette::onEntriesChanged(&palette, &context, [&] { told = palette.colourTable(); });
        if (change == QLatin1String("colour")) {
            palette.setColour(9, QColor(255, 0, 0));
        } else if (change == QLatin1String("entry")) {
            palette.setEntry(9, 0x1C00);
        } else {
            Palette::Entries entries = Palette::defaultEntries();
            entries[9] = 0x1C00;
            entries[200] = 0xFFFF;
            palette.setEntries(entries);
        }
        QList<QRgb> expected;
        for (int i = 0; i < Palette::EntryCount; ++i)
            expected.append(palette.colour(i).rgb());
        // Guards the test itself: if the change left all colours as they were, an outdated table
        // would pass too.
        QVERIFY(before != expected);
        QCOMPARE(told, expected);
        QCOMPARE(palette.colourTable(), expected);
    }

    void nearestColour_data()
    {
        QTest::addColumn<QColor>("input");
        QTest::addColumn<QColor>("expected");
        // 55, 128, 201 and 237 lie halfway between two levels.
        QTest::newRow("ties keep lower") << QColor(55, 128, 237) << QColor(37, 110, 219);
        QTest::newRow("tie at 201") << QColor(201, 0, 0) << QColor(183, 0, 0);
        // One step past the halfway point is enough to go up: 56 is 19 from 37 but 17 from 73.
        QTest::newRow("past the ties") << QColor(56, 129, 238) << QColor(73, 146, 255);
        // 18 is 18 from 0 and 19 from 37, so it falls to 0; 19 is the other way round and rises to
        // 37. 91 is 18 from 73 and 19 from 110.
        QTest::newRow("nearest, not a tie") << QColor(18, 19, 91) << QColor(0, 37, 73);
        QTest::newRow("ends") << QColor(0, 255, 0) << QColor(0, 255, 0);
        QTest::newRow("level 6 stays") << QColor(219, 219, 219) << QColor(219, 219, 219);
        QTest::newRow("on the grid") << QColor(37, 146, 183) << QColor(37, 146, 183);
        QTest::newRow("off the grid") << QColor(16, 128, 224) << QColor(0, 110, 219);
        // Alpha is dropped and not blended in: 100, 150 and 200 go to 110, 146 and 183 just as
        // they would if opaque.
        QTest::newRow("half transparent") << QColor(100, 150, 200, 128) << QColor(110, 146, 183);
        // An invalid colour comes back as a valid, opaque black; QColor's comparison would tell an
        // invalid one apart.
        QTest::newRow("invalid") << QColor() << QColor(0, 0, 0);
    }

    void nearestColour()
    {
        QFETCH(QColor, input);
        QFETCH(QColor, expected);
        const QColor result = Palette::nearestColour(input);
        QCOMPARE(result, expected);
        QCOMPARE(result.alpha(), 255);
    }

    // Every channel value against all eight levels as colour reads them,
    // worked out the long way round: the nearest, the lower on a tie.
    void nearestColourEveryValue()
    {
        Palette palette;
        for (int v = 0; v < 256; ++v) {
            int best = 0;
            // Larger than any distance between two channel values, which is 255 at most, so level
            // 0 is always taken first.
            int bestDistance = 1000;
            for (int level = 0; level < 8; ++level) {
                palette.setEntry(0, greyWord(level));
                const int d = std::abs(v - palette.colour(0).red());
                // Strictly less, with levels going up, is what keeps the lower level on a tie: 128
                // is 18 from both 110 (level 3) and 146 (level 4), and level 3 stays.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = level;
                }
            }
            palette.setEntry(0, greyWord(best));
            QCOMPARE(Palette::nearestLevel(v), best);
            QCOMPARE(Palette::nearestColour(QColor(v, v, v)), palette.colour(0));
        }
    }

    void packing_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("priority");
        QTest::addColumn<int>("word");
        QTest::newRow("red") << QColor(255, 0, 0) << false << 0xE000;
        QTest::newRow("red priority") << QColor(255, 0, 0) << true << 0xE080;
        QTest::newRow("green") << QColor(0, 255, 0) << false << 0x1C00;
        QTest::newRow("blue") << QColor(0, 0, 255) << false << 0x0301;
        QTest::newRow("blue level 1, low bit") << QColor(0, 0, 37) << false << 0x0001;
        QTest::newRow("blue level 2") << QColor(0, 0, 73) << false << 0x0100;
        QTest::newRow("219 grey level 6") << QColor(219, 219, 219) << false << 0xDB00;
        // 192 is 9 from 183 and 27 from 219, so it packs as level 5. Its lowest blue bit is set,
        // which gives the final 1 in 0xB601.
        QTest::newRow("192 grey level 5") << QColor(192, 192, 192) << false << 0xB601;
        QTest::newRow("224 grey level 6") << QColor(224, 224, 224) << false << 0xDB00;
        QTest::newRow("white priority") << QColor(255, 255, 255) << true << 0xFF81;
        QTest::newRow("black priority") << QColor(0, 0, 0) << true << 0x0080;
        // The edges of each level's range of channel values.
        const int ranges[][3] = { { 0, 18, 0 },    { 19, 55, 1 },   { 56, 91, 2 },   { 92, 128, 3 },
                                  { 129, 164, 4 }, { 165, 201, 5 }, { 202, 237, 6 }, { 238, 255, 7 } };
        // Both ends of each range are tested, so a boundary moved by one in either direction
        // fails: 55 must still give level 1 and 56 already level 2.
        for (const auto& range : ranges) {
            for (int v : { range[0], range[1] })
                QTest::addRow("grey %d", v) << QColor(v, v, v) << false << int(greyWord(range[2]));
        }
    }

    void packing()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, priority);
        QFETCH(int, word);
        Palette palette;
        // Starts from a word with some of bits 6 to 1 set, to show that setColour replaces the
        // whole word and keeps nothing of the old one.
        palette.setEntry(9, 0x1234);
        palette.setColour(9, colour, priority);
        QCOMPARE(palette.entry(9), ushort(word));
        // The two-argument form clears the priority flag.
        palette.setColour(10, colour);
        QCOMPARE(palette.entry(10), ushort(word & ~0x80));
    }

    // A colour set on one entry sends colourChanged first and colourEdited second, the latter with
    // the words before and after. Both are tied to the word: a different input colour that packs
    // into the same word sends nothing.
    void setColourSignals()
    {
        Palette palette;
        Recorder recorder(&palette);
        palette.setColour(3, QColor(255, 0, 0), false);
        QCOMPARE(recorder.events, QStringList({ "changed 3 255,0,0,255 0", "edited 3 0000 e000" }));
        recorder.events.clear();
        palette.setColour(3, QColor(250, 5, 5), false); // snaps to the same word
        QVERIFY(recorder.events.isEmpty());
        // The colour is the same but bit 7 is not, so this counts as a change and goes from e000
        // to e080.
        palette.setColour(3, QColor(255, 0, 0), true);
        QCOMPARE(recorder.events, QStringList({ "changed 3 255,0,0,255 1", "edited 3 e000 e080" }));
        recorder.events.clear();
        // The signal carries the snapped colour, as colour reads it back.
        palette.setColour(4, QColor(224, 224, 224), false);
        QCOMPARE(recorder.events, QStringList({ "changed 4 219,219,219,255 0", "edited 4 0000 db00" }));
        QCOMPARE(palette.colour(4), QColor(219, 219, 219));
    }

    // Indexes outside 0 to 255 are tolerated: writes do nothing and send nothing, and reads give
    // the word 0 or black. The final loop makes sure no such write landed on a real entry.
    void setColourOutOfRange()
    {
        Palette palette;
        Recorder recorder(&palette);
        palette.setColour(-1, QColor(255, 255, 255), true);
        palette.setColour(256, QColor(255, 255, 255));
        palette.setEntry(256, 0xFFFF);
        palette.setEntry(-5, 0xFFFF);
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(palette.entry(256), ushort(0));
        QCOMPARE(palette.colour(-1), QColor(0, 0, 0));
        for (int i = 0; i < 256; ++i)
            QCOMPARE(palette.entry(i), ushort(0));
    }

    // setEntry sends colourChanged without colourEdited, which sets it apart from setColour.
    // Writing the same word a second time is silent, hence two events for three calls.
    void setEntrySignals()
    {
        Palette palette;
        Recorder recorder(&palette);
        palette.setEntry(2, 0xE080);
        palette.setEntry(2, 0xE080);
        palette.setEntry(2, 0x0101);
        QCOMPARE(recorder.events, QStringList({ "changed 2 255,0,0,255 1", "changed 2 0,0,110,255 0" }));
    }

    // A bulk write tells once, and only when a word changes; it is no edit of
    // single colours.
    void setEntriesSignals()
    {
        Palette palette;
        Recorder recorder(&palette);
        palette.setEntries(palette.entries());
        QVERIFY(recorder.events.isEmpty());
        palette.setEntries(Palette::defaultEntries());
        QCOMPARE(recorder.events, QStringList({ "entries" }));
        QCOMPARE(palette.entries(), Palette::defaultEntries());
        recorder.events.clear();
        palette.setEntries(Palette::defaultEntries());
        QVERIFY(recorder.events.isEmpty());
        Palette::Entries one = Palette::defaultEntries();
        // One differing word out of 256 still gives the single signal for the whole set, not one
        // for the entry.
        one[200] = 0xFFFF;
        palette.setEntries(one);
        QCOMPARE(recorder.events, QStringList({ "entries" }));
    }

    // The one way views follow every change of the entries.
    void onEntriesChanged()
    {
        Palette palette;
        QObject context;
        int calls = 0;
        // setColour sends two signals for one change, yet the callback must run once for it: three
        // changes made in three ways give three calls.
        Palette::onEntriesChanged(&palette, &context, [&calls] { ++calls; });
        palette.setColour(3, QColor(255, 0, 0));
        palette.setEntry(4, 0x1C00);
        palette.setEntries(Palette::defaultEntries());
        QCOMPARE(calls, 3);
        palette.setEntries(Palette::defaultEntries());
        // Entry 3 has no priority flag here, and its colour packs back into the same word, so
        // writing it again changes nothing.
        palette.setColour(3, palette.colour(3));
        QCOMPARE(calls, 3);
    }

    void setName()
    {
        Palette palette;
        Recorder recorder(&palette);
        palette.setName(QStringLiteral("untitled"));
        palette.setName(QStringLiteral("Sky"));
        palette.setName(QStringLiteral("Sky"));
        // Clearing the name is a change, but going from an empty to a null string is not, as
        // QString compares the two as equal. That leaves one "name " event for both calls.
        palette.setName(QString(""));
        palette.setName(QString());
        QCOMPARE(recorder.events, QStringList({ "name Sky", "name " }));
        QCOMPARE(palette.name(), QString(""));
    }

    void defaultPalette_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("word");
        QTest::addColumn<QColor>("colour");
        // In these rows the high byte of the word is the index itself, and bit 0 is set whenever
        // the two blue bits above it aren't both clear. Index 1 thus gets blue level 3 (110) and
        // index 227, or 0xE3, becomes 0xE301, full red and blue.
        QTest::newRow("0") << 0 << 0x0000 << QColor(0, 0, 0);
        QTest::newRow("1") << 1 << 0x0101 << QColor(0, 0, 110);
        QTest::newRow("2") << 2 << 0x0201 << QColor(0, 0, 183);
        QTest::newRow("3") << 3 << 0x0301 << QColor(0, 0, 255);
        QTest::newRow("4") << 4 << 0x0400 << QColor(0, 37, 0);
        QTest::newRow("227") << 227 << 0xE301 << QColor(255, 0, 255);
        QTest::newRow("224") << 224 << 0xE000 << QColor(255, 0, 0);
        QTest::newRow("255") << 255 << 0xFF01 << QColor(255, 255, 255);
    }

    void defaultPalette()
    {
        QFETCH(int, index);
        QFETCH(int, word);
        QFETCH(QColor, colour);
        QCOMPARE(Palette::defaultEntry(index), ushort(word));
        QCOMPARE(Palette::defaultEntries()[index], ushort(word));
        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        QCOMPARE(palette.colour(index), colour);
    }

    void exportFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("pal") << "colours.pal" << 512;
        // Only this extension, in either case, adds a byte to the 512 that 256 words take; the
        // other names, whatever they are, get the plain form.
        QTest::newRow("npl") << "colours.npl" << 513;
        QTest::newRow("NPL upper case") << "COLOURS.NPL" << 513;
        QTest::newRow("project export") << "sky_palette.bin" << 512;
        QTest::newRow("nxp") << "legacy.nxp" << 512;
    }

    void exportFile()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QTemporaryDir dir;
        Palette palette;
        palette.setEntry(0, 0x1234);
        palette.setEntry(255, 0xFF81);
        const QString fileName = dir.filePath(name);
        QVERIFY(palette.exportData(fileName));
        // Entry i is at bytes 2 * i and 2 * i + 1, high byte first, so entry 255 fills bytes 510
        // and 511. The extra byte of the longer form comes after all entries and is zero.
        const QByteArray data = fileBytes(fileName);
        QCOMPARE(data.size(), size);
        QCOMPARE(uchar(data.at(0)), uchar(0x12));
        QCOMPARE(uchar(data.at(1)), uchar(0x34));
        QCOMPARE(uchar(data.at(2)), uchar(0));
        QCOMPARE(uchar(data.at(510)), uchar(0xFF));
        QCOMPARE(uchar(data.at(511)), uchar(0x81));
        if (size == 513)
            QCOMPARE(data.at(512), '\0');
    }

    void exportFailure()
    {
        QTemporaryDir dir;
        Palette palette;
        // Export doesn't create folders; a path through a missing one makes it return false.
        QVERIFY(!palette.exportData(dir.filePath("missing/folder/colours.pal")));
    }

    // The export writes aside and replaces the file, so the old file's
    // content is never truncated in place: a second link to it keeps it.
    void exportReplacesWhole()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("colours.pal");
        const QString otherLink = dir.filePath("kept.pal");
        const QByteArray old(512, '\x55');
        QVERIFY(writeBytes(fileName, old));
        // Both names now lead to the same file content, so writing into it in place would show
        // through otherLink as well. The temporary directory must be on a file system with hard
        // links; link returns 0 on success.
        QCOMPARE(::link(QFile::encodeName(fileName).constData(), QFile::encodeName(otherLink).constData()),
                 0);
        Palette palette;
        palette.setEntry(0, 0xABCD);
        QVERIFY(palette.exportData(fileName));
        QCOMPARE(fileBytes(otherLink), old);
        QCOMPARE(fileBytes(fileName).left(2), QByteArray("\xAB\xCD"));
    }

    void importFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("pal 512") << "colours.pal" << 512 << true;
        QTest::newRow("npl 513") << "colours.npl" << 513 << true;
        QTest::newRow("NPL 513") << "colours.NPL" << 513 << true;
        QTest::newRow("bin 512") << "sky_palette.bin" << 512 << true;
        // The length must fit the extension exactly: 513 bytes for npl and 512 for the others. A
        // file that would be right under the other extension is refused, and so are longer ones;
        // nothing is cut or padded to fit.
        QTest::newRow("pal 513") << "colours.pal" << 513 << false;
        QTest::newRow("npl 512") << "colours.npl" << 512 << false;
        QTest::newRow("pal 511") << "colours.pal" << 511 << false;
        QTest::newRow("pal 1024") << "colours.pal" << 1024 << false;
        QTest::newRow("empty") << "colours.pal" << 0 << false;
        // A size of -1 means that no file is written at all, unlike 0, which writes an empty one.
        QTest::newRow("missing") << "colours.pal" << -1 << false;
    }

    void importFile()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(name);
        QByteArray data = patternBytes();
        // Cuts the pattern short or fills it up with 0x77. The accepted 513-byte files therefore
        // end in 0x77, so import must not insist on the zero that export writes there.
        data.resize(std::max(size, 0), '\x77');
        if (size >= 0)
            QVERIFY(writeBytes(fileName, data));

        Palette palette;
        palette.setName(QStringLiteral("Kept"));
        palette.setTransparencyIndex(3);
        const QUuid id = palette.id();
        // Done before the Recorder is attached, so its own signal isn't counted. These entries are
        // also what a refused file must leave in place.
        palette.setEntries(Palette::defaultEntries());
        Recorder recorder(&palette);
        QCOMPARE(palette.importData(fileName), accepted);
        // Whatever follows the palette hears of a read file, once.
        QCOMPARE(recorder.events, accepted ? QStringList { "entries" } : QStringList {});
        // Name, transparent index and id aren't part of the file, so they stay as they were
        // whether it is accepted or refused.
        QCOMPARE(palette.name(), QStringLiteral("Kept"));
        QCOMPARE(palette.transparencyIndex(), 3);
        QCOMPARE(palette.id(), id);
        for (int i = 0; i < 256; ++i) {
            const ushort expected = accepted ? ushort(((0xFF - i) << 8) | i) : Palette::defaultEntry(i);
            QCOMPARE(palette.entry(i), expected);
        }
    }

    void importKeepsEveryBit()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("bits.pal");
        QByteArray data(512, '\0');
        // The low byte 0xFE sets bits 6 to 1, which no colour uses. Import must store the word as
        // read; passing it through setColour would lose them and give 0xE080.
        data[0] = char(0xE0);
        data[1] = char(0xFE);
        QVERIFY(writeBytes(fileName, data));
        Palette palette;
        QVERIFY(palette.importData(fileName));
        QCOMPARE(palette.entry(0), ushort(0xE0FE));
    }

    void roundTrip()
    {
        QTemporaryDir dir;
        Palette source;
        // i * 257 puts i in both bytes, and adding 3 makes them differ: entry 1 is 0x0104. The
        // last one, 65538, wraps to 2 in a ushort, so all 256 words are still distinct.
        for (int i = 0; i < 256; ++i)
            source.setEntry(i, ushort(i * 257 + 3));
        // The extension decides the file's length, so both forms are tried, each read into a fresh
        // palette.
        for (const char* name : { "a.pal", "a.npl" }) {
            const QString fileName = dir.filePath(QString::fromLatin1(name));
            QVERIFY(source.exportData(fileName));
            Palette target;
            QVERIFY(target.importData(fileName));
            QVERIFY(target.entries() == source.entries());
        }
    }
};

// Runs with a QCoreApplication, which is enough since these tests use colours as plain values and
// open no window.
QTEST_GUILESS_MAIN(TestPalette)
#include "tst_palette.moc"
