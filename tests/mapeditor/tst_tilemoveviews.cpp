#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QUndoStack>

#include <memory>

#include "editors/tile/tilepickergrid.h"
#include "editors/tile/tilewindow.h"
#include "model/tileset.h"
#include "support/mapfixture.h"
#include "undo/editrecorder.h"

using MapTest::Fixture;

namespace {

constexpr QSize TileWindowSize(420, 900);
// The tile the tile editor shows (1-based): one every move below renumbers.
constexpr int ShownNumber = 6;

// The order of Views::pictures.
constexpr int MapView = 2;

// What the widget shows on the screen: its window's last painted pixels,
// once the updates already asked for are painted. (QWidget::grab would
// paint the widget afresh and so hide a view that asked for no update.)
QImage picture(QWidget& widget)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QWidget* window = widget.window();
    const QPoint at = widget.mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The three views of one tile set and its map, as a fresh one shows them.
struct Views
{
    TilePickerGrid picker;
    TileWindow tileWindow;
    std::unique_ptr<MapEditor::MapGrid> ownGrid;
    MapEditor::MapGrid* grid = nullptr;

    // A fresh map grid, or the fixture's own one that lived through the edits.
    Views(Fixture& f, MapEditor::MapGrid* existing)
        : grid(existing)
    {
        picker.setTileSet(f.tiles);
        // The size the picker takes itself whenever its tile count may have
        // changed.
        picker.resize(picker.sizeHint());
        tileWindow.setTileSet(f.tiles);
        tileWindow.setTileIndex(ShownNumber);
        tileWindow.resize(TileWindowSize);
        if (!grid) {
            ownGrid = std::make_unique<MapEditor::MapGrid>();
            grid = ownGrid.get();
            grid->resize(f.grid->size());
            grid->setMap(f.map);
            grid->updateMapRect();
        }
        for (QWidget* view : { static_cast<QWidget*>(&picker), static_cast<QWidget*>(&tileWindow),
                               static_cast<QWidget*>(grid) })
            view->show();
    }

    bool exposed()
    {
        return QTest::qWaitForWindowExposed(&picker) && QTest::qWaitForWindowExposed(&tileWindow)
            && QTest::qWaitForWindowExposed(grid);
    }

    // The map grid's own corner text (hover cell, paint time) is no picture
    // of the map: only its map area counts.
    QList<QImage> pictures()
    {
        return { picture(picker), picture(*tileWindow.canvas()),
                 picture(*grid).copy(grid->metrics().mapRect) };
    }
};

// The pictures of fresh views of the fixture's tile set and map; none when
// they could not be shown.
QList<QImage> freshPictures(Fixture& f)
{
    Views fresh(f, nullptr);
    return fresh.exposed() ? fresh.pictures() : QList<QImage>();
}

} // namespace

// The views open while a tile move is undone and redone show what fresh
// views of the same tile set and map show: each hears of the step (the tile
// set's and the map's restored) and keeps nothing of the numbering before.
class TestTileMoveViews : public QObject
{
    Q_OBJECT

private slots:
    void openViewsShowUndoAndRedo_data();
    void openViewsShowUndoAndRedo();
};

void TestTileMoveViews::openViewsShowUndoAndRedo_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("forward") << 2 << 9;
    QTest::newRow("backward") << 12 << 1;
    QTest::newRow("adjacent") << 5 << 6;
}

void TestTileMoveViews::openViewsShowUndoAndRedo()
{
    QFETCH(int, from);
    QFETCH(int, to);
    Fixture f(QSize(10, 8), 16, QSize(640, 480), true);
    QUndoStack tileSetStack;
    const QUuid tileSetId = f.tiles->id();
    EditRecorder recorder(f.project.get(),
                          [&](const QUuid& id) { return id == tileSetId ? &tileSetStack : nullptr; });
    Views open(f, f.grid.get());
    QVERIFY(open.exposed());
    const QList<QImage> unmoved = open.pictures();

    // What the tile picker does on a drop.
    f.tiles->moveTile(from, to);
    QCOMPARE(tileSetStack.count(), 1);
    const QList<QImage> moved = freshPictures(f);
    QCOMPARE(moved.size(), unmoved.size());

    for (const bool undo : { true, false }) {
        if (undo)
            tileSetStack.undo();
        else
            tileSetStack.redo();
        // Taken first: a fresh tile editor writes its tile back as it shows
        // it, which the open one would hear.
        const QList<QImage> shown = open.pictures();
        const QList<QImage> expected = freshPictures(f);
        QCOMPARE(expected.size(), shown.size());
        const QList<QImage>& before = undo ? moved : unmoved;
        for (qsizetype view = 0; view < shown.size(); ++view) {
            QCOMPARE(shown.at(view), expected.at(view));
            // The picker and the tile editor show other tiles at the places
            // the step renumbered; the map, whose cells follow their tiles,
            // looks as it did.
            QCOMPARE(expected.at(view) == before.at(view), view == MapView);
        }
    }
}

QTEST_MAIN(TestTileMoveViews)
#include "tst_tilemoveviews.moc"
