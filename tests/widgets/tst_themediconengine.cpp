/*
 * Tests an icon engine that draws SVG text in a colour taken from the application palette and
 * keeps the pixmaps in the global QPixmapCache. Most tests request a pixmap and then probe single
 * pixels, or look the cache up under a key they build themselves, so the helper here must follow
 * the engine's key format exactly. Palette and cache are shared by the whole application, which is
 * why both are reset before each test. Tests that need a file of their own write it to one
 * temporary folder, under names that do not clash.
 */
#include "common/testfiles.h"
#include "widgets/themediconengine.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Distinct colours for every role and group an icon may be drawn in, so a
// wrong choice shows.
const QColor normalText(0x10, 0x20, 0x30);
// Expected for selected icons only.
const QColor highlightedText(0xc0, 0xf0, 0x10);
const QColor disabledText(0x80, 0x40, 0xa0);
// Also serves as the decoy: testPalette() puts it in roles and groups that an icon must not use,
// so a wrong lookup turns up as this green.
const QColor inactiveText(0x11, 0x99, 0x22);
const QColor activeHighlightedTextAlternative(0x01, 0x02, 0x03);

// Builds the palette the expected colours refer to. It starts from the application's current
// palette, but sets again every entry a test changes, so calling it repeatedly gives the same
// colours for the tests.
QPalette testPalette()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, normalText);
    palette.setColor(QPalette::Active, QPalette::HighlightedText, highlightedText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, inactiveText);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, inactiveText);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, inactiveText);
    palette.setColor(QPalette::Active, QPalette::WindowText, inactiveText);
    palette.setColor(QPalette::Active, QPalette::Text, inactiveText);
    return palette;
}

// A square filled with the text colour, so the centre pixel is the colour
// exactly.
const QByteArray filledSquare = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
                                "viewBox=\"0 0 24 24\"><rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" "
                                "fill=\"currentColor\"/></svg>";

// Stops at the first pixel with any alpha. An image without pixels passes too, so a caller has to
// know the size separately.
bool fullyTransparent(const QImage& image)
{
    // One fixed format gives qAlpha() a plain 8-bit alpha to read, whatever format the pixmap's
    // image came in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Rebuilds the key the engine stores a pixmap under. The size is in device pixels and the colour
// is its ARGB value in decimal: ":/Paint" at 24x24 in normalText gives
// "themed::/Paint:24x24:4279246896". Mode, state and scale are not part of it, so requests that
// end in the same pixels and colour share one entry.
QString cacheKey(const QString& path, QSize pixels, const QColor& colour)
{
    return QStringLiteral("themed:%1:%2x%3:%4")
        .arg(path)
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(colour.rgba());
}

} // namespace

class TestThemedIconEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void factoryReadsOnFirstUse();
    void missingResourceStaysNull();
    void colourPerModeAndState_data();
    void colourPerModeAndState();
    void paletteChangeGivesNewColour();
    void ownColoursAreKept();
    void cacheKeyAndScale();
    void cachedPixmapIsReturnedUnchanged();
    void sharedKeyKeepsRequestedScale();
    void pixelSizeRounding_data();
    void pixelSizeRounding();
    void emptySizeGivesNullPixmap_data();
    void emptySizeGivesNullPixmap();
    void actualSizeIsRequestedSize_data();
    void actualSizeIsRequestedSize();
    void keyAndClone();
    void paintStretchesToRect();

private:
    // Lives as long as the test object and removes the folder, with whatever is left in it, when
    // destroyed.
    QTemporaryDir _dir;
};

void TestThemedIconEngine::initTestCase()
{
    QVERIFY(_dir.isValid());
    QApplication::setPalette(testPalette());
    // Confirms that the palette set on QApplication is also the one QGuiApplication reports,
    // before other tests build on it.
    QCOMPARE(QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText), normalText);
}

// Qt Test runs this before each test function and each data row. Without the clearing, a pixmap
// left by an earlier row could stand in for one that should be drawn now; without the palette, the
// change made in paletteChangeGivesNewColour() would leak into later tests.
void TestThemedIconEngine::init()
{
    QPixmapCache::clear();
    QApplication::setPalette(testPalette());
}

void TestThemedIconEngine::factoryReadsOnFirstUse()
{
    // The file appears only after the icon was made: a reading factory would
    // have kept nothing.
    const QString path = _dir.filePath(QStringLiteral("late.svg"));
    const QIcon icon = ThemedIconEngine::icon(path);
    QVERIFY(writeBytes(path, filledSquare));
    QVERIFY(!icon.isNull());

    // Once read, the text is kept: the file is no longer needed.
    QVERIFY(QFile::remove(path));
    // The isNull() call above did the reading, so this drawing has only the kept text to work
    // from.
    const QImage image = icon.pixmap(QSize(24, 24)).toImage();
    QCOMPARE(image.pixelColor(12, 12), normalText);

    // A failed read is tried again on the next use.
    const QString retry = _dir.filePath(QStringLiteral("retry.svg"));
    ThemedIconEngine engine(retry);
    // This call tries to read and fails. The file is written next, so the engine must not remember
    // the failure as final.
    QVERIFY(engine.isNull());
    QVERIFY(writeBytes(retry, filledSquare));
    QVERIFY(!engine.isNull());
}

void TestThemedIconEngine::missingResourceStaysNull()
{
    const QIcon icon = ThemedIconEngine::icon(QStringLiteral(":/NoSuchIcon"));
    QVERIFY(icon.isNull());
    // Asked twice on purpose: the first failed read must not change the answer to the second.
    QVERIFY(icon.isNull());

    ThemedIconEngine engine(QStringLiteral(":/NoSuchIcon"));
    QVERIFY(engine.isNull());
    // A missing picture still gives a pixmap of the full size, just transparent. That differs from
    // an empty size, which gives a null pixmap.
    const QPixmap pixmap = engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off);
    QCOMPARE(pixmap.size(), QSize(24, 24));
    QVERIFY(fullyTransparent(pixmap.toImage()));
    // The empty picture is cached like any other.
    QPixmap cached;
    QVERIFY(QPixmapCache::find(cacheKey(QStringLiteral(":/NoSuchIcon"), QSize(24, 24), normalText), &cached));

    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        engine.paint(&painter, canvas.rect(), QIcon::Normal, QIcon::On);
    }
    QVERIFY(fullyTransparent(canvas));
    // Neither pixmap() nor paint() may make the engine look loaded.
    QVERIFY(engine.isNull());
}

void TestThemedIconEngine::colourPerModeAndState_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::addColumn<QIcon::State>("state");
    QTest::addColumn<QColor>("expected");

    struct Case
    {
        const char* name;
        QIcon::Mode mode;
        QIcon::State state;
        QColor colour;
    };
    // The mode alone picks the colour: each on/off pair expects the same one, and active icons
    // look like normal ones.
    const Case cases[] = {
        { "normal off", QIcon::Normal, QIcon::Off, normalText },
        { "normal on", QIcon::Normal, QIcon::On, normalText },
        { "active off", QIcon::Active, QIcon::Off, normalText },
        { "active on", QIcon::Active, QIcon::On, normalText },
        { "selected off", QIcon::Selected, QIcon::Off, highlightedText },
        { "selected on", QIcon::Selected, QIcon::On, highlightedText },
        { "disabled off", QIcon::Disabled, QIcon::Off, disabledText },
        { "disabled on", QIcon::Disabled, QIcon::On, disabledText },
    };
    for (const Case& c : cases) {
        // A filled shape and the centre of a stroked line of the real resources.
        QTest::addRow("RectangleFill %s", c.name)
            << QStringLiteral(":/RectangleFill") << 24 << QPoint(12, 12) << c.mode << c.state << c.colour;
        // At 96 pixels the 24-unit view box gives 4 pixels per unit, so even a stroke one unit
        // wide holds pixels that are not blended at the edge, and the probe can expect the exact
        // colour.
        QTest::addRow("Line %s", c.name)
            << QStringLiteral(":Line") << 96 << QPoint(48, 47) << c.mode << c.state << c.colour;
    }
}

void TestThemedIconEngine::colourPerModeAndState()
{
    QFETCH(QString, resource);
    QFETCH(int, size);
    QFETCH(QPoint, probe);
    QFETCH(QIcon::Mode, mode);
    QFETCH(QIcon::State, state);
    QFETCH(QColor, expected);

    const QIcon icon = ThemedIconEngine::icon(resource);
    const QImage image = icon.pixmap(QSize(size, size), mode, state).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // An exact match needs a pixel that the drawing covers completely; a partly covered one would
    // differ in alpha.
    QCOMPARE(image.pixelColor(probe), expected);
    // Outside the drawing the pixmap stays transparent.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestThemedIconEngine::paletteChangeGivesNewColour()
{
    ThemedIconEngine engine(QStringLiteral(":/RectangleFill"));
    const QPixmap before = engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off);
    QCOMPARE(before.toImage().pixelColor(12, 12), normalText);

    QPalette palette = testPalette();
    const QColor other(0xee, 0x55, 0x00);
    palette.setColor(QPalette::Active, QPalette::ButtonText, other);
    QApplication::setPalette(palette);
    // The same engine is asked again, so the palette has to be read at each request and not kept
    // from construction.
    const QPixmap after = engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off);
    QCOMPARE(after.toImage().pixelColor(12, 12), other);
    // Both renderings live side by side under their own keys.
    QPixmap cached;
    QVERIFY(
        QPixmapCache::find(cacheKey(QStringLiteral(":/RectangleFill"), QSize(24, 24), normalText), &cached));
    // Equal cacheKey() values mean the same pixmap data, not just pixels that look alike, so this
    // proves the entry is the pixmap handed out before.
    QCOMPARE(cached.cacheKey(), before.cacheKey());
    QVERIFY(QPixmapCache::find(cacheKey(QStringLiteral(":/RectangleFill"), QSize(24, 24), other), &cached));
    QCOMPARE(cached.cacheKey(), after.cacheKey());
}

// The mode's colour replaces currentColor only. A shape with its own fill stays red in all four
// modes, disabled included.
void TestThemedIconEngine::ownColoursAreKept()
{
    const QString path = _dir.filePath(QStringLiteral("red.svg"));
    QVERIFY(writeBytes(
        path,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
        "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></svg>"));
    ThemedIconEngine engine(path);
    for (QIcon::Mode const mode : { QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled }) {
        const QImage image = engine.pixmap(QSize(24, 24), mode, QIcon::Off).toImage();
        QCOMPARE(image.pixelColor(12, 12), QColor(Qt::red));
    }
}

void TestThemedIconEngine::cacheKeyAndScale()
{
    const QString path = QStringLiteral(":/Paint");
    ThemedIconEngine engine(path);

    const QPixmap plain = engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off);
    QCOMPARE(plain.size(), QSize(24, 24));
    QCOMPARE(plain.devicePixelRatio(), 1.0);

    const QPixmap doubled = engine.scaledPixmap(QSize(24, 24), QIcon::Normal, QIcon::Off, 2.0);
    // size() counts device pixels, 24 * 2 = 48, while the device-independent size stays at the 24
    // requested.
    QCOMPARE(doubled.size(), QSize(48, 48));
    QCOMPARE(doubled.devicePixelRatio(), 2.0);
    QCOMPARE(doubled.deviceIndependentSize(), QSizeF(24, 24));
    QVERIFY(doubled.cacheKey() != plain.cacheKey());

    QPixmap cached;
    QVERIFY(QPixmapCache::find(cacheKey(path, QSize(24, 24), normalText), &cached));
    QCOMPARE(cached.cacheKey(), plain.cacheKey());
    // The entry for scale 2 is filed under 48x48, the pixel size, not under the 24x24 that was
    // asked for.
    QVERIFY(QPixmapCache::find(cacheKey(path, QSize(48, 48), normalText), &cached));
    QCOMPARE(cached.cacheKey(), doubled.cacheKey());

    // A second request is served from the cache; another engine of the same
    // resource shares it; a disabled one has its own entry.
    QCOMPARE(engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).cacheKey(), plain.cacheKey());
    // Active and on resolve to the normal text colour, so the key is the same and no second
    // drawing is made.
    QCOMPARE(engine.pixmap(QSize(24, 24), QIcon::Active, QIcon::On).cacheKey(), plain.cacheKey());
    ThemedIconEngine other(path);
    QCOMPARE(other.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).cacheKey(), plain.cacheKey());
    // Same size but another colour, hence another key.
    const QPixmap disabled = engine.pixmap(QSize(24, 24), QIcon::Disabled, QIcon::Off);
    QVERIFY(disabled.cacheKey() != plain.cacheKey());
    QVERIFY(QPixmapCache::find(cacheKey(path, QSize(24, 24), disabledText), &cached));
}

void TestThemedIconEngine::cachedPixmapIsReturnedUnchanged()
{
    // Whatever the cache holds under the key is what the engine hands out,
    // without drawing anything.
    const QString path = QStringLiteral(":/Grid");
    // Magenta is not among the test colours, so finding it in the result shows that the pixmap
    // came from the cache and was not drawn.
    QPixmap planted(20, 20);
    planted.fill(Qt::magenta);
    // The size in the key has to equal the size requested below, or the engine would miss the
    // planted entry and draw its own.
    QVERIFY(QPixmapCache::insert(cacheKey(path, QSize(20, 20), normalText), planted));

    ThemedIconEngine engine(path);
    const QPixmap pixmap = engine.pixmap(QSize(20, 20), QIcon::Normal, QIcon::Off);
    QCOMPARE(pixmap.cacheKey(), planted.cacheKey());
    QCOMPARE(pixmap.toImage().pixelColor(10, 10), QColor(Qt::magenta));
}

void TestThemedIconEngine::sharedKeyKeepsRequestedScale()
{
    // 24x24 at scale 2 and 48x48 at scale 1 are the same pixels under one key;
    // each caller still gets the ratio it asked for, so neither is drawn at
    // the wrong size.
    ThemedIconEngine engine(QStringLiteral(":/Copy"));
    const QPixmap doubled = engine.scaledPixmap(QSize(24, 24), QIcon::Normal, QIcon::Off, 2.0);
    const QPixmap large = engine.pixmap(QSize(48, 48), QIcon::Normal, QIcon::Off);
    QCOMPARE(large.size(), QSize(48, 48));
    QCOMPARE(large.devicePixelRatio(), 1.0);
    // Asked once more after the request at scale 1 has used the shared entry, to show that it did
    // not change the ratio for later callers.
    QCOMPARE(engine.scaledPixmap(QSize(24, 24), QIcon::Normal, QIcon::Off, 2.0).devicePixelRatio(), 2.0);
    QImage doubledPixels = doubled.toImage();
    // The image takes the ratio of 2 over from its pixmap. Setting it to 1 puts both images on
    // equal terms, so the comparison is about their pixels.
    doubledPixels.setDevicePixelRatio(1.0);
    QCOMPARE(large.toImage(), doubledPixels);
}

void TestThemedIconEngine::pixelSizeRounding_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("pixels");

    // 3 * 1.5 = 4.5 becomes 5 and 5 * 1.5 = 7.5 becomes 8; width and height are rounded
    // separately.
    QTest::newRow("half rounds up") << QSize(3, 5) << 1.5 << QSize(5, 8);
    // 5 * 1.25 = 6.25 becomes 6.
    QTest::newRow("quarter rounds down") << QSize(5, 5) << 1.25 << QSize(6, 6);
    // 3 * 1.25 = 3.75 becomes 4, where cutting off the fraction would give 3.
    QTest::newRow("three quarters rounds up") << QSize(3, 3) << 1.25 << QSize(4, 4);
    QTest::newRow("scale one") << QSize(17, 9) << 1.0 << QSize(17, 9);
}

void TestThemedIconEngine::pixelSizeRounding()
{
    QFETCH(QSize, size);
    QFETCH(double, scale);
    QFETCH(QSize, pixels);

    ThemedIconEngine engine(QStringLiteral(":/Circle"));
    const QPixmap pixmap = engine.scaledPixmap(size, QIcon::Normal, QIcon::Off, scale);
    QCOMPARE(pixmap.size(), pixels);
    // The ratio is the requested scale itself, not one worked out from the rounded size: 5 / 3
    // would be about 1.67 instead of 1.5.
    QCOMPARE(pixmap.devicePixelRatio(), scale);
    QPixmap cached;
    // The key holds the rounded size, so finding the entry confirms that rounding comes before the
    // lookup.
    QVERIFY(QPixmapCache::find(cacheKey(QStringLiteral(":/Circle"), pixels, normalText), &cached));
}

void TestThemedIconEngine::emptySizeGivesNullPixmap_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    // The pixel size the request comes to, needed to build the key under which nothing may be
    // found.
    QTest::addColumn<QSize>("pixels");

    QTest::newRow("zero") << QSize(0, 0) << 1.0 << QSize(0, 0);
    QTest::newRow("zero width") << QSize(0, 24) << 1.0 << QSize(0, 24);
    // Scaling leaves the zero side at zero: 24 * 2 = 48 wide, but still no height.
    QTest::newRow("zero height") << QSize(24, 0) << 2.0 << QSize(48, 0);
    QTest::newRow("invalid") << QSize(-1, -1) << 1.0 << QSize(-1, -1);
    QTest::newRow("negative width") << QSize(-24, 24) << 1.0 << QSize(-24, 24);
    // The size itself is valid here, but 1 * 0.4 = 0.4 rounds to 0. The check for emptiness
    // therefore has to look at the scaled size.
    QTest::newRow("scale rounds to nothing") << QSize(1, 1) << 0.4 << QSize(0, 0);
    QTest::newRow("scale 0") << QSize(24, 24) << 0.0 << QSize(0, 0);
}

void TestThemedIconEngine::emptySizeGivesNullPixmap()
{
    QFETCH(QSize, size);
    QFETCH(double, scale);
    QFETCH(QSize, pixels);

    // Nothing can be drawn into no pixels: the result is a null pixmap, no
    // painter is started on it and the cache gains no entry for it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    ThemedIconEngine engine(QStringLiteral(":/Paint"));
    QVERIFY(engine.scaledPixmap(size, QIcon::Normal, QIcon::Off, scale).isNull());
    // pixmap() takes no scale, so it matches the row's pixel size only where the scale is 1.
    if (scale == 1.0) {
        QVERIFY(engine.pixmap(size, QIcon::Disabled, QIcon::Off).isNull());
    }
    QPixmap cached;
    QVERIFY(!QPixmapCache::find(cacheKey(QStringLiteral(":/Paint"), pixels, normalText), &cached));
    QVERIFY(!QPixmapCache::find(cacheKey(QStringLiteral(":/Paint"), pixels, disabledText), &cached));

    // The engine still draws at a real size afterwards.
    QCOMPARE(engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off).size(), QSize(24, 24));
}

void TestThemedIconEngine::actualSizeIsRequestedSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("24") << QSize(24, 24);
    QTest::newRow("wide") << QSize(100, 7);
    QTest::newRow("empty") << QSize(0, 0);
    QTest::newRow("invalid") << QSize(-1, -1);
    QTest::newRow("huge") << QSize(4096, 4096);
}

// The engine answers with the requested size as it stands, whatever the mode or state. Empty,
// invalid and very large sizes come back unchanged, and so does the size for a resource that does
// not exist.
void TestThemedIconEngine::actualSizeIsRequestedSize()
{
    QFETCH(QSize, size);
    ThemedIconEngine engine(QStringLiteral(":/Paint"));
    QCOMPARE(engine.actualSize(size, QIcon::Normal, QIcon::Off), size);
    QCOMPARE(engine.actualSize(size, QIcon::Disabled, QIcon::On), size);
    ThemedIconEngine missing(QStringLiteral(":/NoSuchIcon"));
    QCOMPARE(missing.actualSize(size, QIcon::Selected, QIcon::Off), size);
}

void TestThemedIconEngine::keyAndClone()
{
    ThemedIconEngine engine(QStringLiteral(":/Paint"));
    QCOMPARE(engine.key(), QStringLiteral("ThemedIconEngine"));

    // A clone made before the first read reads by itself.
    const QString path = _dir.filePath(QStringLiteral("clone.svg"));
    ThemedIconEngine early(path);
    // clone() returns a new engine that the caller owns, so the unique_ptr deletes it.
    const std::unique_ptr<QIconEngine> earlyClone(early.clone());
    // Tries to read while the file is still missing; the clone has to try again once it is there.
    QVERIFY(earlyClone->isNull());
    QVERIFY(writeBytes(path, filledSquare));
    QVERIFY(!earlyClone->isNull());
    QCOMPARE(earlyClone->key(), QStringLiteral("ThemedIconEngine"));

    // A clone made after the read shares the text, even once the file is gone.
    ThemedIconEngine loaded(path);
    // This call is what loads the text, so the clone made below has something to take over after
    // the file is removed.
    QVERIFY(!loaded.isNull());
    QVERIFY(QFile::remove(path));
    const std::unique_ptr<QIconEngine> lateClone(loaded.clone());
    QVERIFY(!lateClone->isNull());
    // A size and colour not used before in this test, so the clone has to draw from its text and
    // cannot be served from the cache.
    const QImage image = lateClone->pixmap(QSize(10, 10), QIcon::Selected, QIcon::Off).toImage();
    QCOMPARE(image.pixelColor(5, 5), highlightedText);
    // The clone made before the file went away had read it itself.
    QVERIFY(!earlyClone->isNull());
}

void TestThemedIconEngine::paintStretchesToRect()
{
    const QString path = _dir.filePath(QStringLiteral("square.svg"));
    QVERIFY(writeBytes(path, filledSquare));
    ThemedIconEngine engine(path);

    QImage canvas(100, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the canvas must be cleared before transparency can be
    // checked.
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // The 24-unit view box onto 48 pixels at (40, 20): the square covers
        // 44..83 horizontally and 24..63 vertically.
        engine.paint(&painter, QRect(40, 20, 48, 48), QIcon::Disabled, QIcon::Off);
    }
    // The scale is 2 pixels per unit, so the square's 2..22 units become 40 + 4 = 44 up to, but
    // not including, 40 + 44 = 84. These two probes are its first and last corner pixels.
    QCOMPARE(canvas.pixelColor(44, 24), disabledText);
    QCOMPARE(canvas.pixelColor(83, 63), disabledText);
    // Each of these four probes lies one pixel outside a different edge: left, right, top and
    // bottom. A drawing shifted or enlarged by a single pixel would colour one of them.
    QCOMPARE(qAlpha(canvas.pixel(43, 40)), 0);
    QCOMPARE(qAlpha(canvas.pixel(84, 40)), 0);
    QCOMPARE(qAlpha(canvas.pixel(60, 23)), 0);
    QCOMPARE(qAlpha(canvas.pixel(60, 64)), 0);
}

QTEST_MAIN(TestThemedIconEngine)
#include "tst_themediconengine.moc"
