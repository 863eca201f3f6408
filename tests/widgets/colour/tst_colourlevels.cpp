/*
 * Checks the conversion between channel values of 0 to 255 and the levels 0 to 7, and the darker
 * and lighter steps that work on those levels. The palette serves as the reference: helpers write
 * a level into an entry and read the colour back, so many expected values follow the model. The
 * tests share no state.
 */
#include "widgets/colour/colourlevels.h"

#include <QtTest>

#include "model/palette.h"

namespace {

// The channel values the palette itself reads for each level.
int paletteValue(int level)
{
    Palette palette;
    // The level goes into the top three bits, where red is read from: level 4 is stored as 32768.
    // 7 is the highest that fits, as 8 would be cut to 0 by the ushort.
    palette.setEntry(0, ushort(level << 13));
    return palette.colour(0).red();
}

// Takes the red reading for all three channels, which holds only while the palette expands each
// channel alike.
QColor colourOf(int r, int g, int b)
{
    return QColor(paletteValue(r), paletteValue(g), paletteValue(b));
}

} // namespace

class TestColourLevels : public QObject
{
    Q_OBJECT

private slots:
    void levelValuesMatchThePalette();
    void levelOfValue_data();
    void levelOfValue();
    void everyValueFallsBetweenItsLevelAndTheNext();
    void reducedColourIsWhatThePaletteReads();
    void stepsAtTheEndsChangeNothing_data();
    void stepsAtTheEndsChangeNothing();
    void darkenOnWhiteTakesTheFirstDarkerLevel();
    void everyChannelNotAtItsEndMoves_data();
    void everyChannelNotAtItsEndMoves();
};

void TestColourLevels::levelValuesMatchThePalette()
{
    for (int level = 0; level < 8; ++level)
        QCOMPARE(ColourLevels::value(level), paletteValue(level));
}

// Rows sit on both sides of a step: 218 * 7 / 255 is cut to 5, 219 * 7 / 255 to 6.
void TestColourLevels::levelOfValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("level");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("36 is still level 0") << 36 << 0;
    QTest::newRow("37 is level 1") << 37 << 1;
    QTest::newRow("72") << 72 << 1;
    QTest::newRow("73") << 73 << 2;
    QTest::newRow("218") << 218 << 5;
    QTest::newRow("219") << 219 << 6;
    QTest::newRow("254") << 254 << 6;
    QTest::newRow("255") << 255 << 7;
}

void TestColourLevels::levelOfValue()
{
    QFETCH(int, value);
    QFETCH(int, level);
    QCOMPARE(ColourLevels::level(value), level);
}

void TestColourLevels::everyValueFallsBetweenItsLevelAndTheNext()
{
    for (int v = 0; v < 256; ++v) {
        const int level = ColourLevels::level(v);
        QVERIFY2(paletteValue(level) <= v, qPrintable(QString::number(v)));
        // Level 7 has no next level, so 255 is checked against its lower bound alone.
        if (level < 7)
            QVERIFY2(v < paletteValue(level + 1), qPrintable(QString::number(v)));
    }
}

void TestColourLevels::reducedColourIsWhatThePaletteReads()
{
    // Every palette colour reduces to itself, opaque even at the
    // transparency index.
    Palette palette;
    palette.setTransparencyIndex(5);
    for (int i = 0; i < 256; ++i) {
        // The index fills the high byte and its lowest bit is repeated in bit 0: 5 is stored as
        // 0x0501.
        palette.setEntry(i, ushort(i << 8 | (i & 1)));
        QColor expected = palette.colour(i);
        // Only alpha is overwritten, so red, green and blue must still match the palette exactly.
        expected.setAlpha(255);
        QCOMPARE(ColourLevels::reduced(palette.colour(i)), expected);
    }
    QCOMPARE(ColourLevels::reduced(QColor(36, 72, 254)), colourOf(0, 1, 6));
}

void TestColourLevels::stepsAtTheEndsChangeNothing_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("lighten");
    QTest::newRow("darken black") << QColor(0, 0, 0) << false;
    QTest::newRow("lighten white") << QColor(255, 255, 255) << true;
}

void TestColourLevels::stepsAtTheEndsChangeNothing()
{
    QFETCH(QColor, colour);
    QFETCH(bool, lighten);
    const ColourLevels::Levels result
        = lighten ? ColourLevels::lighter(colour) : ColourLevels::darker(colour);
    QVERIFY(result == ColourLevels::levels(colour));
}

void TestColourLevels::darkenOnWhiteTakesTheFirstDarkerLevel()
{
    // The first factor above 100 already takes white below 255.
    const ColourLevels::Levels result = ColourLevels::darker(QColor(255, 255, 255));
    const ColourLevels::Levels expected = ColourLevels::levels(QColor(255, 255, 255).darker(101));
    // Without this check, a darker step that did nothing could pass if factor 101 left the levels
    // of white unchanged.
    QVERIFY(expected != ColourLevels::levels(Qt::white));
    QVERIFY(result == expected);
}

void TestColourLevels::everyChannelNotAtItsEndMoves_data()
{
    QTest::addColumn<bool>("lighten");
    QTest::newRow("darken") << false;
    QTest::newRow("lighten") << true;
}

// Runs all 512 level combinations. Channels are judged one by one: darkening (4, 1, 0) must lower
// red and green and leave blue at 0, and lightening must raise even a channel at 0.
void TestColourLevels::everyChannelNotAtItsEndMoves()
{
    QFETCH(bool, lighten);
    const int direction = lighten ? 1 : -1;
    const int end = lighten ? 7 : 0;
    for (int r = 0; r < 8; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int b = 0; b < 8; ++b) {
                const QColor start = colourOf(r, g, b);
                const ColourLevels::Levels result
                    = lighten ? ColourLevels::lighter(start) : ColourLevels::darker(start);
                const int before[3] = { r, g, b };
                const int after[3] = { result.red, result.green, result.blue };
                for (int c = 0; c < 3; ++c) {
                    const QString where
                        = QStringLiteral("(%1, %2, %3) channel %4").arg(r).arg(g).arg(b).arg(c);
                    if (before[c] == end) {
                        QVERIFY2(after[c] == end, qPrintable(where));
                    } else {
                        // The sign makes one test serve both ways: 4 to 3 when darkening gives -1
                        // * -1 = 1. A move of more than one level also passes.
                        QVERIFY2((after[c] - before[c]) * direction >= 1, qPrintable(where));
                        QVERIFY2(after[c] >= 0 && after[c] <= 7, qPrintable(where));
                    }
                }
            }
        }
    }
}

QTEST_MAIN(TestColourLevels)
#include "tst_colourlevels.moc"
