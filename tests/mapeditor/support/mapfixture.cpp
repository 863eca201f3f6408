/*
 * Builds the small project that map editor tests work on, with helpers for clipboard data, undo
 * texts and wheel input. The Fixture constructor goes in order of dependence: palette, tile set,
 * map and block list, then a grid set on that map. Tiles and cells follow fixed formulas, so a
 * test can work out what a cell holds. cellStream and expectedStream write the same byte layout,
 * one from made-up cells and the other from a layer.
 */
#include "mapfixture.h"

#include <QClipboard>
#include <QDataStream>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIODevice>
#include <QMimeData>
#include <QWheelEvent>
#include <QWidget>

#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tileset.h"

namespace MapTest {

// With 16 tiles, cell (5, 4) gives (5 + 12) % 16 = 1. The tile count must not be 0.
int fixtureNumber(int x, int y, int tileCount)
{
    return (x + 3 * y) % tileCount;
}

// The flags change with different periods, so a mixed-up row, column or flag shows. With 16 tiles,
// cell (3, 2) gets number 9 and palette offset 1, is rotated, and is neither flipped nor mirrored.
TileMap::TileData fixtureCell(int x, int y, const TileSet* tiles)
{
    const int number = fixtureNumber(x, y, tiles->tileCount());
    TileMap::TileData cell;
    cell.key = tiles->keyFor(number);
    cell.paletteOffset = number % 4;
    cell.rotate = (x & 1) != 0;
    cell.flip = (y & 1) != 0;
    cell.mirror = ((x + y) % 3) == 0;
    cell.visible = true;
    return cell;
}

Fixture::Fixture(QSize mapSize, int tileCount, QSize gridSize, bool show)
    : project(std::make_unique<Project>())
{
    palette = project->createPalette(CreateAction::DefaultPalette, QStringLiteral("colours"));
    tiles = project->createTileSet(QStringLiteral("tiles"), palette->id(), tileCount);
    for (int i = 0; i < tileCount; ++i) {
        QImage image(8, 8, QImage::Format_Indexed8);
        image.setColorTable(palette->colourTable());
        image.fill(uint(i % 16));
        tiles->tile(i)->setImage(image);
        // The same rule as the offset in fixtureCell, so a cell and its tile agree.
        tiles->tile(i)->setPaletteOffset(i % 4);
    }
    map = project->createMap(QStringLiteral("map"), tiles->id(), mapSize);
    // One inner list for each map row, so cells are addressed as rows[y][x].
    TileMap::Rows rows(mapSize.height(), QList<TileMap::TileData>(mapSize.width()));
    for (int y = 0; y < mapSize.height(); ++y) {
        for (int x = 0; x < mapSize.width(); ++x)
            rows[y][x] = fixtureCell(x, y, tiles);
    }
    map->tileMap()->setTiles(rows);
    map->objectMap()->visible = true;
    blocks = project->createBlockList(QStringLiteral("blocks"), tiles->id());

    grid = std::make_unique<MapEditor::MapGrid>();
    grid->resize(gridSize);
    grid->setMap(map);
    grid->setUndoStack(&stack);
    grid->updateMapRect();
    if (show)
        grid->show();
}

Fixture::~Fixture()
{
    // The grid was given the map and the address of the stack, so it goes before any other member
    // is destroyed.
    grid.reset();
}

QPointer<TileAnimation> Fixture::makeBlock(QSize size, int frames)
{
    QPointer<TileAnimation> block = blocks->createTileAnimation(QStringLiteral("block"));
    block->setTileSet(tiles);
    // Drops whatever frames a new block starts with, so that it ends up with exactly `frames`.
    block->clearFrames();
    block->setSize(size);
    for (int f = 0; f < frames; ++f) {
        AnimationFrame* frame = block->addFrame();
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                AnimationFrame::Cell cell;
                // Numbers run along the rows from 1 and shift by one with each frame, wrapping at
                // the tile count. In a 2 by 1 block, column 1 of frame 1 shows tile 1 + 1 + 0 + 1
                // = 3.
                cell.key = block->keyAt((1 + x + y * size.width() + f) % tiles->tileCount());
                cell.offset = 2;
                frame->setCell(y, x, cell);
            }
        }
    }
    return block;
}

void Fixture::addSprite(int x, int y, const QString& name)
{
    Map::PlacedSprite sprite;
    sprite.x = x;
    sprite.y = y;
    sprite.name = name;
    map->sprites().append(sprite);
}

QPoint Fixture::centre(const QPoint& cell) const
{
    const int size = grid->metrics().cellSize;
    return grid->metrics().cellToWidget(cell) + QPoint(size / 2, size / 2);
}

// A negative `length` keeps the whole stream; otherwise it is cut or padded with zeros to that
// size. The header takes 8 bytes, a cell 12 and the id 16, so 2 rows of 3 cells make 96 bytes.
// Counts of 0 or less are written as given, with no cells after them.
QByteArray cellStream(qint32 rows, qint32 columns, const QUuid& tileSet, qsizetype length)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << rows << columns;
    // Widened before multiplying, because the product of two large counts would overflow 32 bits.
    const qint64 cells = rows > 0 && columns > 0 ? qint64(rows) * columns : 0;
    // Only as many cells as the cut length keeps are written.
    for (qint64 k = 0; k < cells && (length < 0 || bytes.size() < length); ++k)
        stream << qint32(k % 16) << qint8(1) << qint32(0) << qint8(0) << qint8(0) << qint8(0);
    stream << tileSet;
    if (length >= 0)
        bytes.resize(length, '\0');
    return bytes;
}

void putCells(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(TileMap::MimeType), bytes);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray expectedStream(const TileMap* layer, const QRect& area)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << qint32(area.height()) << qint32(area.width());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Positions outside the layer keep this default cell and number 0, so the stream
            // always has the full area.
            TileMap::TileData cell;
            qint32 number = 0;
            if (layer->rect().contains(QPoint(x, y))) {
                cell = layer->tiles().at(y).at(x);
                // The set's answer, not the layer's kept numbers.
                number = layer->tileSet()->shownNumberOf(cell.key);
            }
            stream << number << qint8(cell.visible) << qint32(cell.paletteOffset) << qint8(cell.rotate)
                   << qint8(cell.flip) << qint8(cell.mirror);
        }
    }
    stream << layer->tileSet()->id();
    return bytes;
}

// Oldest step first. Steps that were undone but can still be redone are included.
QStringList texts(const QUndoStack& stack)
{
    QStringList result;
    for (int i = 0; i < stack.count(); ++i)
        result.append(stack.text(i));
    return result;
}

// Leaves out the strip at the top. With a descent of 3 and a grid 100 high, the area starts at 15
// and is 85 high.
QRect belowStatusText(const QWidget* grid)
{
    const int text = 10 + QFontMetrics(grid->font()).descent() + 2;
    return QRect(0, text, grid->width(), grid->height() - text);
}

// `delta` is the vertical angle in eighths of a degree, so 120 is one notch of a common wheel.
// sendEvent delivers at once, so the effect can be checked on return.
void turnWheel(QWidget* widget, int delta, Qt::MouseButtons held)
{
    const QPointF position(100, 100);
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, delta), held,
                      QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace MapTest
