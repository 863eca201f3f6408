#include "common/testfiles.h"
#include "widgets/themediconengine.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

#include <cmath>

namespace {

// Every resource the program uses, by the name its users give it (without
// the leading ":/" or ":").
// clang-format off
QStringList const svgNames = {
    "AddDoc", "AnimPlay", "AnimStop", "Arrow/Centre", "Arrow/E", "Arrow/N", "Arrow/NE",
    "Arrow/NW", "Arrow/S", "Arrow/SE", "Arrow/SW", "Arrow/W", "Circle", "Copy", "Crop", "Cut",
    "Darken", "Draw", "Erase", "ExpandToFit", "Fill", "Flip", "Gradient", "Grid",
    "LayerObjects", "LayerSprites", "LayerTiles", "Lighten", "Line", "Media/End",
    "Media/Loop", "Media/Pause", "Media/PingPong", "Media/Play", "Media/Start", "Media/Stop",
    "Mirror", "NewIcon", "OpenIcon", "Paint", "Palette", "Paste", "Picker", "PlaceAnim",
    "PlaceSprite", "Rectangle", "RectangleFill", "Resize", "RotateCCW", "RotateCW",
    "SaveIcon", "Select", "Settings", "ToggleViewport", "Trashcan", "ZoomIn", "ZoomOut",
    "tb-close-document", "tb-exit-application", "tb-new-file", "tb-open-file", "tb-save-file",
    "tb-save-file-as",
};
// clang-format on

struct PngResource
{
    const char* name;
    QSize size;
};
const PngResource pngNames[] = {
    { "Application", QSize(256, 256) },
    { "Logo", QSize(384, 112) },
    { "FillCursor", QSize(32, 32) },
    { "PickerCursor", QSize(32, 32) },
};

const char* const licence = "Licences/Lucide";

// A drawn (opaque enough, dark) pixel of a cursor's black outline.
bool inked(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return qAlpha(pixel) >= 128 && qGray(pixel) < 96;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void treeHoldsExactlyTheResources();
    void svgIcons_data();
    void svgIcons();
    void iconsAreDistinct();
    void filledRectangleIsFilled();
    void pngImages_data();
    void pngImages();
    void cursorHotSpots_data();
    void cursorHotSpots();
    void licenceText();
};

void TestResources::treeHoldsExactlyTheResources()
{
    QSet<QString> expected;
    for (const QString& name : svgNames) {
        expected.insert(name);
    }
    for (const PngResource& png : pngNames) {
        expected.insert(QString::fromLatin1(png.name));
    }
    expected.insert(QString::fromLatin1(licence));
    QCOMPARE(expected.size(), 68);
    QCOMPARE(svgNames.size(), 63);

    const QSet<QString> ourFolders
        = { QStringLiteral("Arrow"), QStringLiteral("Media"), QStringLiteral("Licences") };
    QSet<QString> found;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next().mid(2);
        // Qt's libraries keep resources of their own in folders of their own
        // ("qt-project.org", "qpdf"); everything else is ours.
        const QString folder = name.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
        if (name.contains(QLatin1Char('/')) && !ourFolders.contains(folder)) {
            continue;
        }
        found.insert(name);
    }
    QCOMPARE(found, expected);
}

void TestResources::svgIcons_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : svgNames) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestResources::svgIcons()
{
    QFETCH(QString, name);

    const QByteArray withSlash = fileBytes(QStringLiteral(":/") + name);
    const QByteArray withoutSlash = fileBytes(QStringLiteral(":") + name);
    QVERIFY(!withSlash.isEmpty());
    QCOMPARE(withoutSlash, withSlash);

    QSvgRenderer renderer(withSlash);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(24, 24));
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
    // Drawn in the theme's colour, so the engine can recolour it.
    QVERIFY(withSlash.contains("currentColor"));

    // Both spellings make a usable themed icon that draws something.
    for (const QString& path : { QStringLiteral(":/") + name, QStringLiteral(":") + name }) {
        const QIcon icon = ThemedIconEngine::icon(path);
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        QVERIFY2(drawn > 10, qPrintable(path));
    }
}

void TestResources::iconsAreDistinct()
{
    // No two names share a picture; in particular the look-alikes of the
    // different editors stay apart.
    QHash<QByteArray, QString> seen;
    for (const QString& name : svgNames) {
        const QByteArray content = fileBytes(QStringLiteral(":/") + name);
        // The file's class attribute names its origin; compare the drawing only.
        QByteArray drawing = content.mid(content.indexOf('>', content.indexOf("<svg")));
        const QByteArray hash = QCryptographicHash::hash(drawing, QCryptographicHash::Sha1);
        QVERIFY2(!seen.contains(hash), qPrintable(name + " draws the same as " + seen.value(hash)));
        seen.insert(hash, name);
    }
    QVERIFY(fileBytes(":/Rectangle") != fileBytes(":Media/Stop"));
    QVERIFY(fileBytes(":/PlaceSprite") != fileBytes(":/LayerSprites"));
}

void TestResources::filledRectangleIsFilled()
{
    // The filled rectangle is the rectangle's own outline with its inside
    // painted; the plain one is hollow.
    const QImage filled = ThemedIconEngine::icon(":/RectangleFill").pixmap(QSize(48, 48)).toImage();
    const QImage hollow = ThemedIconEngine::icon(":/Rectangle").pixmap(QSize(48, 48)).toImage();
    QCOMPARE(qAlpha(filled.pixel(24, 24)), 255);
    QCOMPARE(qAlpha(hollow.pixel(24, 24)), 0);
    // The outlines coincide.
    QCOMPARE(qAlpha(filled.pixel(4, 24)), qAlpha(hollow.pixel(4, 24)));
    QCOMPARE(qAlpha(filled.pixel(24, 10)), qAlpha(hollow.pixel(24, 10)));
    QVERIFY(qAlpha(hollow.pixel(4, 24)) > 200);
}

void TestResources::pngImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const PngResource& png : pngNames) {
        QTest::newRow(png.name) << QString::fromLatin1(png.name) << png.size;
    }
}

void TestResources::pngImages()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    const QByteArray withSlash = fileBytes(QStringLiteral(":/") + name);
    QVERIFY(withSlash.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(fileBytes(QStringLiteral(":") + name), withSlash);

    for (const QString& path : { QStringLiteral(":/") + name, QStringLiteral(":") + name }) {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
    }
    // The application icon is also shown at 64 x 64.
    const QPixmap pixmap = QIcon(QStringLiteral(":Application")).pixmap(QSize(64, 64));
    QCOMPARE(pixmap.size(), QSize(64, 64));
}

void TestResources::cursorHotSpots_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::addColumn<QPointF>("direction");

    // The direction the tip points in: nothing is drawn beyond the hot spot
    // that way. The bucket pours downwards, the pipette points down-left.
    QTest::newRow("fill") << QStringLiteral(":/FillCursor") << QPoint(29, 26) << QPointF(0, 1);
    QTest::newRow("picker") << QStringLiteral(":/PickerCursor") << QPoint(5, 28)
                            << QPointF(-1, 1) / std::sqrt(2.0);
}

void TestResources::cursorHotSpots()
{
    QFETCH(QString, name);
    QFETCH(QPoint, hotSpot);
    QFETCH(QPointF, direction);

    const QImage image = QImage(name).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));

    // The outline passes through the hot spot...
    double nearest = 100;
    double farthest = -100;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (!inked(image, x, y)) {
                continue;
            }
            const QPointF offset(x - hotSpot.x(), y - hotSpot.y());
            nearest = std::min(nearest, std::hypot(offset.x(), offset.y()));
            farthest = std::max(farthest, QPointF::dotProduct(offset, direction));
        }
    }
    QVERIFY2(nearest <= 1.0, qPrintable(QString::number(nearest)));
    // ...and it is the tip: the drawing ends there in the tip's direction
    // (allowing the line's own half width).
    QVERIFY2(farthest <= 1.5, qPrintable(QString::number(farthest)));
    // The white rim keeps the cursor visible on dark pixels.
    QVERIFY(qAlpha(image.pixel(0, 0)) == 0);
}

void TestResources::licenceText()
{
    const QByteArray text = fileBytes(QStringLiteral(":/Licences/Lucide"));
    QCOMPARE(fileBytes(QStringLiteral(":Licences/Lucide")), text);
    QVERIFY(text.startsWith("ISC License"));
    QVERIFY(text.contains("Lucide Icons and Contributors"));
    QVERIFY(text.contains("Permission to use, copy, modify, and/or distribute this software"));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
