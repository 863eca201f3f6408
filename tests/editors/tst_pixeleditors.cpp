#include "editors/support/showneditor.h"
#include "widgets/toolpalette.h"

#include <QStyleFactory>
#include <QtTest>

using namespace Quorvane::Ui;
using Points = QList<QPoint>;

namespace {

// The widget position of the centre of an image pixel.
QPoint centreOf(const Canvas* canvas, QPoint pixel)
{
    return canvas->area().topLeft()
        + QPoint((pixel.x() - canvas->scroll().x()) * canvas->zoom() + canvas->zoom() / 2,
                 (pixel.y() - canvas->scroll().y()) * canvas->pixelHeight() + canvas->pixelHeight() / 2);
}

// Presses over the first pixel, moves once to each further one and releases
// over the last: a quick drag, of which the canvas sees only these events.
void drag(Canvas* canvas, Qt::MouseButton button, const Points& path)
{
    QTest::mouseMove(canvas, centreOf(canvas, path.first()));
    QTest::mousePress(canvas, button, Qt::NoModifier, centreOf(canvas, path.first()));
    for (const QPoint& pixel : path.mid(1))
        QTest::mouseMove(canvas, centreOf(canvas, pixel));
    QTest::mouseRelease(canvas, button, Qt::NoModifier, centreOf(canvas, path.last()));
}

// The pixels in which two images of one size differ, row by row.
Points changed(const QImage& before, const QImage& after)
{
    Points points;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixelIndex(x, y) != after.pixelIndex(x, y))
                points << QPoint(x, y);
    return points;
}

} // namespace

class TestPixelEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quickStrokeIsTheLineToolsLines_data();
    void quickStrokeIsTheLineToolsLines();
};

void TestPixelEditors::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestPixelEditors::quickStrokeIsTheLineToolsLines_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("button");
    for (const char* editor : { "image editor", "tile editor", "sprite window" }) {
        QTest::addRow("%s, ink", editor) << editor << int(Qt::LeftButton);
        QTest::addRow("%s, paper", editor) << editor << int(Qt::RightButton);
    }
}

// A Draw stroke the pointer crossed in a few far-apart moves covers the
// pixels the Line tool draws between the same points, in the ink of the
// left button or the paper of the right, and is one undo step.
void TestPixelEditors::quickStrokeIsTheLineToolsLines()
{
    QFETCH(QString, editor);
    QFETCH(int, button);
    EditorTest::ShownEditor e(editor);
    Canvas* canvas = e.canvas;
    QVERIFY(canvas && e.stack);
    const QImage background = EditorTest::indexedImage(canvas->image().size(), 3, e.recorded.palette());
    canvas->setImage(background);
    const Points path { { 0, 0 }, { 7, 3 }, { 2, 7 } };
    const int steps = e.stack->count();

    drag(canvas, Qt::MouseButton(button), path);
    const Points stroke = changed(background, canvas->image());
    const int index = button == Qt::LeftButton ? canvas->layer().ink() : canvas->layer().paper();
    for (const QPoint& pixel : stroke)
        QCOMPARE(canvas->image().pixelIndex(pixel), index);
    QCOMPARE(e.stack->count(), steps + 1);
    e.stack->undo();
    QVERIFY(EditorTest::sameIndexedImage(canvas->image(), background));

    canvas->setMode(Line, true);
    for (int i = 1; i < path.size(); ++i)
        drag(canvas, Qt::LeftButton, { path.at(i - 1), path.at(i) });
    QCOMPARE(stroke, changed(background, canvas->image()));
}

QTEST_MAIN(TestPixelEditors)
#include "tst_pixeleditors.moc"
