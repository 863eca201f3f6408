/*
 * Checks drawImageInRect pixel by pixel: a four-colour image is stretched into one target
 * rectangle per data row on a black canvas. The entire canvas is then compared with a computed
 * expectation, so paint outside the target fails as well as a wrong colour inside it.
 */
#include "editors/canvas/drawimageinrect.h"

#include <QtTest>

class TestDrawImageInRect : public QObject
{
    Q_OBJECT

private slots:
    void stretchesTheWholeImage_data();
    void stretchesTheWholeImage();
};

void TestDrawImageInRect::stretchesTheWholeImage_data()
{
    QTest::addColumn<QRect>("target");
    QTest::newRow("wide") << QRect(10, 10, 40, 20);
    QTest::newRow("tall, at the origin") << QRect(0, 0, 6, 30);
    QTest::newRow("one to one") << QRect(3, 5, 2, 2);
}

// A 2x2 indexed image fills the target in four quadrants and nothing else.
void TestDrawImageInRect::stretchesTheWholeImage()
{
    QFETCH(QRect, target);
    QImage image(2, 2, QImage::Format_Indexed8);
    image.setColorTable({ qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0) });
    image.setPixel(0, 0, 0);
    image.setPixel(1, 0, 1);
    image.setPixel(0, 1, 2);
    image.setPixel(1, 1, 3);
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        // The painter is destroyed at the end of this block, so painting has finished before the
        // canvas is read.
        QPainter painter(&canvas);
        drawImageInRect(painter, target, image);
    }
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            QRgb expected = qRgb(0, 0, 0);
            if (target.contains(x, y)) {
                // Scales the pixel back to an image column: with left 10 and width 40, x 10 to 29
                // give 0 and x 30 to 49 give 1.
                const int column = (x - target.left()) * 2 / target.width();
                const int row = (y - target.top()) * 2 / target.height();
                expected = image.color(row * 2 + column);
            }
            if (canvas.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestDrawImageInRect)
#include "tst_drawimageinrect.moc"
