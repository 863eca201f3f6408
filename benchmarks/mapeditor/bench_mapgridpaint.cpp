// Map grid painting on a shown 1280 x 800 grid with an N x N map (256 unless
// sizes are given), both layers shown, colour 0 of each bank transparent and
// 500 distinct tiles:
// - a full repaint at zoom 1 to 4, still and while scrolling one column a
//   paint. The floor paints the widget from a finished image of the visible
//   cells (both layers composed over black at screen scale, worked out
//   beforehand): the margins, one blit and the status text. While scrolling
//   it moves that image one column over and composes only the new column
//   before the blit;
// - a Draw stroke over the visible cells at zoom 4, from each cell to the
//   next one beside it (a move event a cell, so that a stroke that joins its
//   moves with lines paints the same cells), every move repainting at once,
//   beside one cell written into a plain array, that cell composed into the
//   finished image and a floor repaint of that cell and the status text a
//   move.
// Goals: a still or scrolling repaint within 3x the floor at zoom 1 to 4, a
// Draw stroke within 4x (a move of ours repaints the cells of its line and
// its two previews with the status strip across the grid, where the floor
// repaints the one cell that changed and the status text). Ours and the
// floor take turns.
// The floor composes from the tiles' own pixels, apart from the map's
// renderer. The benchmark fails when a still or scrolled grid's pixels
// (the status text aside) or the stroke's cells differ from the floor's.

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <vector>

#include "benchsupport.h"
#include "mapeditor/mapgrid.h"

namespace {

constexpr int Tiles = 500;
constexpr int Transparent = 0;
constexpr double RepaintGoal = 3.0;
constexpr double StrokeGoal = 4.0;
constexpr int StrokeRuns = 5;
// Runs of each side, in turn: a repaint takes a tenth of a millisecond, so
// more of them than the default, against the load of the moment.
constexpr int StillRuns = 21;
constexpr int ScrollRuns = 15;
const QSize GridSize(1280, 800);

// The visible cells of both layers, composed at screen scale.
class Composer
{
public:
    Composer(const TileMap::Rows& tileLayer, const TileMap::Rows& objectLayer, const TileSet& tiles)
        : _tileLayer(tileLayer)
        , _objectLayer(objectLayer)
        , _tiles(tiles)
    {
        const QList<QRgb> table = tiles.palette()->colourTable();
        for (int i = 0; i < 256; ++i)
            _colours[i] = i < table.size() ? (table.at(i) | 0xFF000000u) : 0xFF000000u;
    }

    // Both layers' cells at `cell` of the map into the image at `at` (in
    // cells): the object layer's colour where it is not transparent, else
    // the tile layer's, else black. Cells outside the map show neither.
    void composeCell(QImage& image, const QPoint& at, const QPoint& cell, int cellSize) const
    {
        uchar tile[64] = {};
        uchar object[64] = {};
        layerPixels(_tileLayer, cell, tile);
        layerPixels(_objectLayer, cell, object);
        const int factor = cellSize / 8;
        const size_t left = size_t(at.x()) * size_t(cellSize) * sizeof(QRgb);
        for (int y = 0; y < 8; ++y) {
            const int top = at.y() * cellSize + y * factor;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(top) + left);
            for (int x = 0; x < 8; ++x) {
                const uchar above = object[y * 8 + x];
                const uchar below = tile[y * 8 + x];
                const QRgb colour = (above & 15) != Transparent ? _colours[above]
                    : (below & 15) != Transparent               ? _colours[below]
                                                                : 0xFF000000u;
                std::fill_n(line + x * factor, factor, colour);
            }
            for (int repeat = 1; repeat < factor; ++repeat)
                std::memcpy(image.scanLine(top + repeat) + left, line, size_t(cellSize) * sizeof(QRgb));
        }
    }

    QImage compose(const QRect& cells, int cellSize) const
    {
        QImage image(cells.size() * cellSize, QImage::Format_RGB32);
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x)
                composeCell(image, QPoint(x, y), cells.topLeft() + QPoint(x, y), cellSize);
        return image;
    }

    // The image of `cells` after a scroll one column on: moved a column
    // over, the new column composed.
    void scrollColumn(QImage& image, const QRect& cells, int cellSize) const
    {
        const size_t kept = size_t(image.width() - cellSize) * 4;
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            std::memmove(line, line + cellSize * 4, kept);
        }
        for (int y = 0; y < cells.height(); ++y)
            composeCell(image, QPoint(cells.width() - 1, y), QPoint(cells.right(), cells.top() + y),
                        cellSize);
    }

private:
    void layerPixels(const TileMap::Rows& rows, const QPoint& cell, uchar* out) const
    {
        if (cell.y() < 0 || cell.y() >= rows.size() || cell.x() < 0 || cell.x() >= rows.at(cell.y()).size())
            return;
        MapBench::cellPixels(_tiles, rows.at(cell.y()).at(cell.x()), out);
    }

    const TileMap::Rows& _tileLayer;
    const TileMap::Rows& _objectLayer;
    const TileSet& _tiles;
    QRgb _colours[256];
};

// The least a grid repaint draws: the margins in the window colour, the
// finished image at the map area's corner and the status text.
class FloorWidget : public QWidget
{
public:
    QImage finished;
    QRect mapRect;

    // Every pixel is painted by the paint event, as the grid's are: no
    // background fill before it.
    FloorWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const QRect& part : QRegion(rect()).subtracted(mapRect))
            painter.fillRect(part, palette().brush(QPalette::Window));
        painter.drawImage(mapRect.topLeft(), finished);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(10, 10), QStringLiteral("  [0:0] 0ms  "));
    }
};

// Where a grid writes its status text.
QRect statusText(const QWidget& grid)
{
    const QFontMetrics metrics(grid.font());
    return QRect(0, 0, 10 + metrics.horizontalAdvance(QStringLiteral("  [00000:00000] 000000ms  ")),
                 10 + metrics.descent() + 2);
}

bool waitExposed(QWidget* widget)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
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

// Whether both widgets show the same pixels, the grid's status text aside.
bool samePixels(const QString& name, QWidget& grid, QWidget& floor)
{
    const QImage ours = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage theirs = floor.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect text = statusText(grid);
    if (ours.size() != theirs.size())
        return false;
    for (int y = 0; y < ours.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x) {
            if (a[x] != b[x] && !text.contains(x, y)) {
                std::fprintf(stderr, "%s: the grid differs from the floor at (%d, %d)\n", qPrintable(name), x,
                             y);
                return false;
            }
        }
    }
    return true;
}

struct Fixture
{
    MapBench::MapProject p;
    MapEditor::MapGrid grid;
    FloorWidget floor;
    Composer composer;

    explicit Fixture(const QSize& size)
        : p(size, Tiles)
        , composer(p.map->tileMap()->tiles(), p.map->objectMap()->tiles(), *p.tiles)
    {
        p.map->objectMap()->visible = true;
        grid.resize(GridSize);
        grid.setMap(p.map);
        grid.setTransparencyIndex(Transparent);
        grid.show();
        floor.resize(GridSize);
        floor.show();
    }

    void prepareFloor()
    {
        const MapEditor::GridMetrics& metrics = grid.metrics();
        floor.finished = composer.compose(metrics.visibleCells(), metrics.cellSize);
        floor.mapRect = metrics.mapRect;
    }
};

bool repaints(Fixture& f, const QString& prefix)
{
    bool ok = true;
    for (int zoom = 1; zoom <= 4; ++zoom) {
        f.grid.setZoom(zoom);
        f.grid.setHorizontalScrollPosition(0);
        f.grid.setVerticalScrollPosition(0);
        const MapEditor::GridMetrics& metrics = f.grid.metrics();
        f.prepareFloor();
        QRect cells = metrics.visibleCells();
        const BenchTimer::Pair repainted
            = BenchTimer::bestInTurn(StillRuns, [&] { f.grid.repaint(); }, [&] { f.floor.repaint(); });
        const double still = repainted.ours;
        const double floorTime = repainted.floor;
        const QString name = prefix + QStringLiteral("zoom %1 (cell %2), ").arg(zoom).arg(metrics.cellSize);
        BenchTimer::reportGoal(name + "still", still, floorTime, RepaintGoal, 52);
        ok = samePixels(name + "still", f.grid, f.floor) && ok;

        // One column a paint, from the first column on for both.
        int column = 0;
        int floorColumn = 0;
        const BenchTimer::Pair scrolled = BenchTimer::bestInTurn(
            ScrollRuns, [&] { f.grid.setHorizontalScrollPosition(++column); },
            [&] {
                cells.translate(1, 0);
                ++floorColumn;
                f.composer.scrollColumn(f.floor.finished, cells, metrics.cellSize);
                f.floor.repaint();
            });
        const double scrolling = scrolled.ours;
        const double floorScrolling = scrolled.floor;
        BenchTimer::reportGoal(name + "scrolling a column", scrolling, floorScrolling, RepaintGoal, 52);
        if (floorColumn != column || metrics.visibleCells() != cells) {
            std::fprintf(stderr, "%s: the floor scrolled elsewhere\n", qPrintable(name));
            ok = false;
        } else {
            ok = samePixels(name + "scrolling", f.grid, f.floor) && ok;
        }
    }
    return ok;
}

// A Draw stroke through every visible cell at zoom 4, row by row in a
// serpentine, so that each move goes to a cell beside the last one, every
// move repainting.
bool stroke(Fixture& f, const QString& prefix)
{
    f.grid.setZoom(4);
    f.grid.setHorizontalScrollPosition(0);
    f.grid.setVerticalScrollPosition(0);
    const MapEditor::GridMetrics& metrics = f.grid.metrics();
    const QRect shown = metrics.visibleCells() & QRect(QPoint(0, 0), f.p.map->tileMap()->size());
    std::vector<QPoint> path;
    for (int y = 0; y < shown.height(); ++y)
        for (int i = 0; i < shown.width(); ++i)
            path.push_back(QPoint(y % 2 ? shown.width() - 1 - i : i, y));

    // The floor's own cells, as they are before any stroke, and its finished
    // image; its composer reads the cells the floor writes.
    TileMap::Rows cells = f.p.map->tileMap()->tiles();
    const TileMap::Rows objects = f.p.map->objectMap()->tiles();
    Composer composer(cells, objects, *f.p.tiles);
    f.floor.finished = composer.compose(metrics.visibleCells(), metrics.cellSize);
    f.floor.mapRect = metrics.mapRect;
    const QRect text = statusText(f.grid);

    // Each run paints the next tile, on both sides.
    int tile = 7;
    int floorTile = 7;
    const QPoint half(metrics.cellSize / 2, metrics.cellSize / 2);
    const BenchTimer::Pair stroked = BenchTimer::bestInTurn(
        StrokeRuns,
        [&] {
            move(&f.grid, QEvent::MouseButtonPress, metrics.cellToWidget(path.front()) + half, Qt::LeftButton,
                 Qt::LeftButton);
            for (const QPoint& cell : path)
                move(&f.grid, QEvent::MouseMove, metrics.cellToWidget(cell) + half, Qt::NoButton,
                     Qt::LeftButton);
            move(&f.grid, QEvent::MouseButtonRelease, metrics.cellToWidget(path.back()) + half,
                 Qt::LeftButton, Qt::NoButton);
        },
        [&] {
            const TileMap::TileData data
                = MapBench::shownCell(*f.p.map->tileMap(), floorTile % Tiles, false, false, false,
                                      f.p.tiles->tile(floorTile % Tiles)->paletteOffset());
            // Only the written cell and the status text need painting.
            for (const QPoint& cell : path) {
                cells[cell.y()][cell.x()] = data;
                composer.composeCell(f.floor.finished, cell - metrics.visibleCells().topLeft(), cell,
                                     metrics.cellSize);
                f.floor.repaint(QRegion(metrics.cellsToWidget(QRect(cell, QSize(1, 1)))) + text);
            }
        },
        [&] { f.grid.setCurrentTileIndex(++tile % Tiles); }, [&] { ++floorTile; });
    const double cellCount = double(path.size());
    BenchTimer::reportGoal(prefix + QStringLiteral("Draw stroke over %1 cells").arg(int(path.size())),
                           stroked.ours, stroked.floor, StrokeGoal, 52);
    std::printf("%-52s %9.3f ms   floor %9.3f ms\n", qPrintable(prefix + "  of which a move"),
                stroked.ours / cellCount, stroked.floor / cellCount);
    std::fflush(stdout);

    if (tile != floorTile || f.p.map->tileMap()->tiles() != cells) {
        std::fprintf(stderr, "%sDraw stroke: the cells differ from the floor's\n", qPrintable(prefix));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const QList<QSize> sizes = MapBench::mapSizes(argc, argv, 256);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = true;
    for (const QSize& size : sizes) {
        Fixture f(size);
        if (!waitExposed(&f.grid) || !waitExposed(&f.floor))
            return 1;
        std::printf("Map grid repaint, %d x %d grid, %d x %d map, both layers, %d tiles\n", GridSize.width(),
                    GridSize.height(), size.width(), size.height(), Tiles);
        const QString prefix = MapBench::sizeName(size);
        ok = repaints(f, prefix) && ok;
        ok = stroke(f, prefix) && ok;
    }
    return ok ? BenchTimer::goalsStatus() : 1;
}
