#include "common/hangdeadline.h"
#include "common/scrollhandle.h"
#include "editors/animation/frameeditorwidget.h"
#include "editors/support/showneditor.h"
#include "widgets/toolpalette.h"

#include <QScrollBar>
#include <QStyleFactory>
#include <QToolButton>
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

// Every scroll bar of the editor at its end, as a user who wants the far
// corner drags them.
void scrollToTheEnd(QWidget* editor)
{
    for (QScrollBar* bar : editor->findChildren<QScrollBar*>())
        if (bar->isVisible())
            bar->setValue(bar->maximum());
}

// Whether the user can point at the point of the widget: shown, not cut
// off by a scroll area's viewport.
bool visible(QWidget* widget, QPoint point)
{
    return widget->visibleRegion().contains(point);
}

QString reachIn(Canvas* canvas)
{
    const QPoint last(canvas->image().width() - 1, canvas->image().height() - 1);
    const QPoint at = centreOf(canvas, last);
    if (!canvas->area().contains(at) || !visible(canvas, at))
        return QStringLiteral("pixel (%1, %2) is not shown").arg(last.x()).arg(last.y());
    QTest::mouseMove(canvas, at);
    return canvas->hover() == last ? QString() : QStringLiteral("the pointer is over another pixel");
}

QString reachIn(AnimationEditor::FrameEditorWidget* frames)
{
    const QPoint at(frames->width() - 1, frames->height() - 1);
    if (!visible(frames, at))
        return QStringLiteral("the far corner of the frame is not shown");
    QTest::mouseClick(frames, Qt::LeftButton, Qt::NoModifier, at);
    const QPoint last(frames->animation()->width() - 1, frames->animation()->height() - 1);
    return frames->selectedPosition() == last ? QString() : QStringLiteral("a click selects another cell");
}

// Empty when the scroll bars beside the canvas show the part of the image in
// view, with each handle at either end of its track and between; else what
// is wrong. shown: how many bars were checked.
QString barsShowTheView(Canvas* canvas, int& shown)
{
    shown = 0;
    for (QScrollBar* bar : canvas->parentWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        ++shown;
        const bool rows = bar->orientation() == Qt::Vertical;
        const int whole = rows ? canvas->image().height() : canvas->image().width();
        const int inView = rows ? canvas->area().height() / canvas->pixelHeight()
                                : canvas->area().width() / canvas->zoom();
        const QString wrong = ScrollHandle::walk(
            bar, [&] { return rows ? canvas->scroll().y() : canvas->scroll().x(); }, inView, whole);
        if (!wrong.isEmpty())
            return wrong;
    }
    return QString();
}

} // namespace

class TestPixelEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quickStrokeIsTheLineToolsLines_data();
    void quickStrokeIsTheLineToolsLines();
    void everyZoomReachesTheLastPixel_data();
    void everyZoomReachesTheLastPixel();
    void scrollHandlesShowTheView_data();
    void scrollHandlesShowTheView();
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

void TestPixelEditors::everyZoomReachesTheLastPixel_data()
{
    QTest::addColumn<QString>("editor");
    for (const char* editor : { "tile editor", "hi-res tile editor", "image editor", "sprite window",
                                "sprite editor view", "block editor" })
        QTest::newRow(editor) << editor;
}

// At every zoom the Zoom In button reaches, the editor's scroll bars bring
// the last pixel (the last cell of a frame) into view under the pointer.
void TestPixelEditors::everyZoomReachesTheLastPixel()
{
    QFETCH(QString, editor);
    EditorTest::ShownEditor e(editor);
    auto* frames = qobject_cast<AnimationEditor::FrameEditorWidget*>(e.clicked);
    QVERIFY(e.canvas || frames);
    QToolButton* zoomIn = EditorTest::buttonFor(e.palette, e.palette->action(ZoomIn));
    QVERIFY(zoomIn);
    const auto zoom = [&] { return e.canvas ? e.canvas->zoom() : frames->zoom(); };
    const int most = e.canvas ? CanvasGeometry::MaximumZoom : AnimationEditor::FrameEditorWidget::MaxZoom;

    // The editor lays itself out again after each zoom step.
    QString failure;
    const auto reached = [&] {
        scrollToTheEnd(e.widget.get());
        failure = e.canvas ? reachIn(e.canvas) : reachIn(frames);
        return failure.isEmpty();
    };
    for (;;) {
        QTRY_VERIFY2_WITH_TIMEOUT(reached(), qPrintable(QStringLiteral("zoom %1: %2").arg(zoom()).arg(failure)),
                                  HangDeadline::Milliseconds);
        if (zoom() == most)
            break;
        const int was = zoom();
        QTest::mouseClick(zoomIn, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QVERIFY(zoom() > was);
    }
}

void TestPixelEditors::scrollHandlesShowTheView_data()
{
    QTest::addColumn<QString>("editor");
    for (const char* editor : { "tile editor", "hi-res tile editor", "image editor", "sprite window" })
        QTest::newRow(editor) << editor;
}

// At every zoom the Zoom In button reaches, each scroll bar beside the canvas
// has a handle as long over its track as the part of the image in view is
// over the image, placed where that part lies: at the end of the track the
// last rows or columns are in view.
void TestPixelEditors::scrollHandlesShowTheView()
{
    QFETCH(QString, editor);
    EditorTest::ShownEditor e(editor);
    QVERIFY(e.canvas);
    QToolButton* zoomIn = EditorTest::buttonFor(e.palette, e.palette->action(ZoomIn));
    QVERIFY(zoomIn);

    int scrolled = 0;
    for (;;) {
        // The editor lays itself out again after each zoom step.
        QString failure;
        int bars = 0;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (failure = barsShowTheView(e.canvas, bars)).isEmpty(),
            qPrintable(QStringLiteral("zoom %1: %2").arg(e.canvas->zoom()).arg(failure)),
            HangDeadline::Milliseconds);
        scrolled += bars;
        if (e.canvas->zoom() == CanvasGeometry::MaximumZoom)
            break;
        const int was = e.canvas->zoom();
        QTest::mouseClick(zoomIn, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QVERIFY(e.canvas->zoom() > was);
    }
    QVERIFY(scrolled > 0);
}

QTEST_MAIN(TestPixelEditors)
#include "tst_pixeleditors.moc"
