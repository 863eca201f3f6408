#pragma once

#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUndoStack>

#include <memory>

#include "mapeditor/mapgrid.h"
#include "model/map.h"
#include "model/project.h"
#include "model/tilemap.h"

class MapObjects;
class TileSet;
class TileAnimation;

namespace MapTest {

// A project with a default-coloured palette, a tile set whose tile i is
// filled with colour index i % 16 (palette offset i % 4) and one map whose
// tile-layer cell (x, y) shows tile (x + 3y) % tileCount, visible, and whose
// object layer is shown and blank (hidden cells). The grid is bound to the map with an
// undo stack, sized and, when asked, shown.
struct Fixture
{
    explicit Fixture(QSize mapSize = QSize(10, 8), int tileCount = 16, QSize gridSize = QSize(640, 480),
                     bool show = false);
    ~Fixture();

    std::unique_ptr<Project> project;
    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QPointer<Map> map;
    QPointer<MapObjects> blocks;
    QUndoStack stack;
    std::unique_ptr<MapEditor::MapGrid> grid;

    TileMap* layer() const { return map->tileMap(); }
    TileMap* objects() const { return map->objectMap(); }
    // A block of the tile set of the given size, every frame cell a distinct
    // tile; `frames` frames.
    QPointer<TileAnimation> makeBlock(QSize size, int frames = 1);
    // The widget point at the centre of a cell.
    QPoint centre(const QPoint& cell) const;
    // Places a sprite record of the given position (no bank needed).
    void addSprite(int x, int y, const QString& name = QString());
};

// A cell stream of rows x columns cells (cell k = tile k % 16, visible) with
// the given tile set id; cut or padded to `length` bytes when it is 0 or more.
QByteArray cellStream(qint32 rows, qint32 columns, const QUuid& tileSet, qsizetype length = -1);

// Puts bytes on the clipboard under the map cell format.
void putCells(const QByteArray& bytes);

// The number of the tile the fixture writes at (x, y).
int fixtureNumber(int x, int y, int tileCount);
// The cell the fixture writes at (x, y), naming the tile of that number in
// `tiles` now.
TileMap::TileData fixtureCell(int x, int y, const TileSet* tiles);

// The map cell stream written independently of the model through a
// big-endian QDataStream: counts, then every cell of the area (zeros outside
// the layer), then the tile set id.
QByteArray expectedStream(const TileMap* layer, const QRect& area);

// The grid's area below its status text, which carries the paint time and
// so differs from paint to paint.
QRect belowStatusText(const QWidget* grid);

// One turn of the wheel over the widget (one notch is 120), with the keys
// the application holds now and the mouse buttons given held.
void turnWheel(QWidget* widget, int delta, Qt::MouseButtons held = Qt::NoButton);

// The undo texts, bottom first.
QStringList texts(const QUndoStack& stack);

} // namespace MapTest
