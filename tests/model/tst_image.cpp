/*
 * Exercises Image as a holder of 8-bit indexed pixels with a link to a Palette. The mode decides
 * the size of a new image, and setPalette copies the palette's colours into the image's colour
 * table. That copy is a snapshot: setPalette and setImage renew it, a change to the palette does
 * not. The tests also cover an image whose palette was never set or has been deleted, where new
 * pixels keep the table they came with.
 */
#include "model/image.h"
#include "model/palette.h"

#include <QtTest>

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Layer2 256x192") << 0 << QSize(256, 192);
        QTest::newRow("Layer2 320x256") << 1 << QSize(320, 256);
        QTest::newRow("Layer2 640x256") << 2 << QSize(640, 256);
        QTest::newRow("LoRes 128x96") << 3 << QSize(128, 96);
        // A mode outside 0 to 3 has no size. The invalid QSize tells sizes() to expect a null
        // picture instead of a blank one.
        QTest::newRow("unknown 7") << 7 << QSize();
        QTest::newRow("unknown -1") << -1 << QSize();
    }

    void sizes()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QObject parent;
        // The parent lives on the stack and deletes the image when the function ends, also after
        // the early return or a failed check.
        auto* image = new Image(Quorvane::ImageMode(mode), &parent);
        QCOMPARE(image->parent(), &parent);
        QCOMPARE(int(image->mode()), mode);
        QVERIFY(!image->id().isNull());
        QVERIFY(image->name().isEmpty());
        QVERIFY(image->palette().isNull());
        if (!size.isValid()) {
            QVERIFY(image->image().isNull());
            return;
        }
        QCOMPARE(image->image().size(), size);
        QCOMPARE(image->image().format(), QImage::Format_Indexed8);
        // No palette is set yet, so the colour table is empty although the pixels already hold
        // index 0.
        QCOMPARE(image->image().colorCount(), 0);
        for (int y = 0; y < size.height(); ++y) {
            const uchar* line = image->image().constScanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                if (line[x] != 0)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(line[x])));
            }
        }
    }

    void paletteColourTable()
    {
        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        palette.setTransparencyIndex(227);
        Image image(Quorvane::Layer2_256x192, nullptr);
        image.setPalette(&palette);
        QCOMPARE(image.palette().data(), &palette);
        QCOMPARE(image.image().colorCount(), 256);
        QCOMPARE(image.image().colorTable(), palette.colourTable());
        // Being the transparency index does not make entry 227 see-through: its alpha stays 255.
        QCOMPARE(qAlpha(image.image().color(227)), 255);

        // Later colour changes do not reach the image until the next set.
        palette.setColour(0, QColor(255, 255, 255));
        QCOMPARE(image.image().color(0), qRgb(0, 0, 0));
        image.setPalette(&palette);
        QCOMPARE(image.image().color(0), qRgb(255, 255, 255));
    }

    void setImageWithPalette()
    {
        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        Image image(Quorvane::LoRes_128x96, nullptr);
        image.setPalette(&palette);
        QImage pixels(16, 16, QImage::Format_Indexed8);
        // A short grey table, unlike the palette's 256 colours, shows whether setImage replaces
        // it.
        pixels.setColorTable(QList<QRgb>(4, qRgb(9, 9, 9)));
        pixels.fill(3);
        // The palette changes after setPalette, so entry 3 is green below only if setImage reads
        // the palette's current colours.
        palette.setColour(3, QColor(0, 255, 0));
        image.setImage(pixels);
        QCOMPARE(image.image().size(), QSize(16, 16));
        QCOMPARE(image.image().pixelIndex(15, 15), 3);
        QCOMPARE(image.image().colorTable(), palette.colourTable());
        QCOMPARE(image.image().color(3), qRgb(0, 255, 0));
        // The caller's image keeps its own table.
        QCOMPARE(pixels.colorCount(), 4);
    }

    void setImageWithoutPalette()
    {
        Image image(Quorvane::Layer2_320x256, nullptr);
        QImage pixels(16, 16, QImage::Format_Indexed8);
        pixels.setColorTable(QList<QRgb>(4, qRgb(9, 9, 9)));
        pixels.fill(2);
        image.setImage(pixels);
        QCOMPARE(image.image(), pixels);
        QCOMPARE(image.image().colorTable(), QList<QRgb>(4, qRgb(9, 9, 9)));
        QCOMPARE(image.mode(), Quorvane::Layer2_320x256);
    }

    void paletteGone()
    {
        auto* palette = new Palette;
        Image image(Quorvane::Layer2_256x192, nullptr);
        image.setPalette(palette);
        // The image's pointer to the palette turns null on deletion, so the setImage below must
        // behave as if no palette had been set.
        delete palette;
        QVERIFY(image.palette().isNull());
        QImage pixels(8, 8, QImage::Format_Indexed8);
        pixels.setColorTable({ qRgb(1, 1, 1) });
        pixels.fill(0);
        image.setImage(pixels);
        QCOMPARE(image.image().colorTable(), QList<QRgb>({ qRgb(1, 1, 1) }));
    }

    void identity()
    {
        Image image(Quorvane::Layer2_256x192, nullptr);
        const QUuid id = QUuid::createUuid();
        image.setId(id);
        image.setName(QStringLiteral("Title"));
        QCOMPARE(image.id(), id);
        QCOMPARE(image.name(), QStringLiteral("Title"));
        QVERIFY(Image(Quorvane::Layer2_256x192, nullptr).id() != id);
    }
};

QTEST_GUILESS_MAIN(TestImage)
#include "tst_image.moc"
