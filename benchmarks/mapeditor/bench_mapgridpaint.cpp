// Map grid painting on a shown 1280 x 800 grid with a 256 x 256 map, both
// layers shown and 500 distinct tiles:
// - a full repaint at zoom 1 to 4, still and while scrolling one column a
//   paint, beside the floor of drawing the same visible area from cached,
//   already scaled layer images (one blit a layer);
// - a Draw stroke over 1,000 cells, every move repainting at once, beside
//   one cell write and one floor repaint a move.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <vector>

#include "benchsupport.h"
#include "mapeditor/mapgrid.h"

using MapBench::best;
using MapBench::report;

namespace {

constexpr int Side = 256;
constexpr int Tiles = 500;
const QSize GridSize(1280, 800);

// Draws two ready layer images at the map area's corner, as a grid would
// that keeps its layers scaled and converted in advance.
class FloorWidget : public QWidget
{
public:
    QImage tiles;
    QImage objects;
    QPoint origin;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(origin, tiles);
        painter.drawImage(origin, objects);
    }
};

QImage cachedLayer(TileMap* layer, const QRect& cells, int cellSize, int transparency)
{
    return layer->renderArea(cells, cellSize, transparency)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool waitExposed(QWidget* widget)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QCoreApplication::processEvents();
        if (widget->windowHandle() && widget->windowHandle()->isExposed())
            return true;
    }
    return false;
}

void move(QWidget* widget, QEvent::Type type, const QPoint& position, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MapBench::MapProject p(QSize(Side, Side), Tiles);
    p.map->objectMap()->visible = true;
    MapEditor::MapGrid grid;
    grid.resize(GridSize);
    grid.setMap(p.map);
    grid.setTransparencyIndex(0);
    grid.show();
    FloorWidget floor;
    floor.resize(GridSize);
    floor.show();
    if (!waitExposed(&grid) || !waitExposed(&floor))
        return 1;

    std::printf("Map grid repaint, %d x %d grid, %d x %d map, both layers, %d tiles\n", GridSize.width(),
                GridSize.height(), Side, Side, Tiles);
    for (int zoom = 1; zoom <= 4; ++zoom) {
        grid.setZoom(zoom);
        grid.setHorizontalScrollPosition(0);
        grid.setVerticalScrollPosition(0);
        const MapEditor::GridMetrics& metrics = grid.metrics();
        const auto prepareFloor = [&](const QPoint& scroll) {
            const QRect cells(scroll, metrics.visibleCells().size());
            floor.tiles = cachedLayer(p.map->tileMap(), cells, metrics.cellSize, 0);
            floor.objects = cachedLayer(p.map->objectMap(), cells, metrics.cellSize, 0);
            floor.origin = metrics.mapRect.topLeft();
        };
        prepareFloor(QPoint(0, 0));
        const double floorTime = best([&] { floor.repaint(); });
        const double still = best([&] { grid.repaint(); });
        char name[64];
        std::snprintf(name, sizeof name, "zoom %d (cell %d), still", zoom, metrics.cellSize);
        report(name, still, floorTime);

        // One column a paint; the floor blits its ready images as often.
        int column = 0;
        const double scrolling = best([&] { grid.setHorizontalScrollPosition(++column); },
                                      [&] {
                                          if (column > 40)
                                              column = 0;
                                      });
        std::snprintf(name, sizeof name, "zoom %d (cell %d), scrolling a column", zoom, metrics.cellSize);
        report(name, scrolling, floorTime);
    }

    // A Draw stroke through every visible cell at zoom 4 (40 x 25 = 1,000),
    // row by row in a serpentine, every move repainting.
    grid.setZoom(4);
    grid.setHorizontalScrollPosition(0);
    grid.setVerticalScrollPosition(0);
    grid.setCurrentTileIndex(7);
    const MapEditor::GridMetrics& metrics = grid.metrics();
    const QSize visible = metrics.visibleCells().size();
    std::vector<QPoint> stroke;
    for (int y = 0; y < visible.height(); ++y)
        for (int i = 0; i < visible.width(); ++i)
            stroke.push_back(QPoint(y % 2 ? visible.width() - 1 - i : i, y));
    int tile = 7;
    const double ours = best(
        [&] {
            const QPoint half(metrics.cellSize / 2, metrics.cellSize / 2);
            move(&grid, QEvent::MouseButtonPress, metrics.cellToWidget(stroke.front()) + half, Qt::LeftButton,
                 Qt::LeftButton);
            for (const QPoint& cell : stroke)
                move(&grid, QEvent::MouseMove, metrics.cellToWidget(cell) + half, Qt::NoButton,
                     Qt::LeftButton);
            move(&grid, QEvent::MouseButtonRelease, metrics.cellToWidget(stroke.back()) + half,
                 Qt::LeftButton, Qt::NoButton);
        },
        [&] { grid.setCurrentTileIndex(++tile % Tiles); }, 3);
    std::vector<TileMap::TileData> cells(size_t(Side) * Side);
    const QRect shown(QPoint(0, 0), visible);
    floor.tiles = cachedLayer(p.map->tileMap(), shown, metrics.cellSize, 0);
    floor.objects = cachedLayer(p.map->objectMap(), shown, metrics.cellSize, 0);
    floor.origin = metrics.mapRect.topLeft();
    const double floorStroke = best(
        [&] {
            for (const QPoint& cell : stroke) {
                cells[size_t(cell.y() * Side + cell.x())]
                    = TileMap::TileData { ++tile, false, false, false, 0, true };
                floor.repaint();
            }
        },
        {}, 3);
    char name[64];
    std::snprintf(name, sizeof name, "Draw stroke over %d cells", int(stroke.size()));
    report(name, ours, floorStroke);
    return 0;
}
