// The editors' entry points. Everything the test changes goes through here,
// made as the editor named in each comment makes it.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUuid>

#include <functional>

#include "model/animation.h"
#include "model/animationframe.h"
#include "model/map.h"
#include "model/tilemap.h"
#include "undo/pixeleditcommand.h"

class MapObjects;
class SpriteAnim;
class SpriteBank;
class TileAnimation;
class TileSet;

namespace History {

struct Fixture;

namespace Editors {

// MapEditor::MapGrid::beginEdit/endEdit: one MapEditCommand on the map's own
// stack for every finished change, its sides recorded as the grid records
// them (Map::state).
bool mapEdit(Fixture& f, Map* map, const QString& text, const std::function<void()>& change);

// CellTool::paint over a drag: MapGrid::currentTileData into each cell.
TileMap::TileData paintData(const Map* map, int tile, int turns, bool visible);
void paintCells(Map* map, const QRect& area, const TileMap::TileData& data);

// CellTool::placeBlock.
void placeBlock(Map* map, TileAnimation* block, const QPoint& cell);

// MapGrid::deleteHoveredBlock.
void removeBlock(Map* map, const QRect& area);

// PlaceSpriteTool::place with a sprite (MapGrid::setCurrentSprite) or an
// animation (setCurrentSpriteAnimation) chosen.
Map::PlacedSprite placedSprite(const SpriteBank* bank, const SpriteAnim* animation, int sprite,
                               const QPoint& at, int turns, int paletteOffset);

// The block editor and the sprite animation editor write frame cells; the
// recorder records them on the stack in front.
void writeFrameCell(Fixture& f, const QUuid& front, Animation* owner, int frame, int row, int column,
                    const AnimationFrame::Cell& cell);

// TileWindow::pushEdit, through the editors' own apply of a step naming its
// tile by key: a drawing (NoMerge), or a Scroll, which merges with the
// Scroll of the same tile on top of the stack however far apart.
void tilePixels(Fixture& f, int index, const QImage& after, TileSet* tileSet = nullptr,
                const QString& text = QStringLiteral("Pencil"),
                PixelEditCommand::Kind kind = PixelEditCommand::NoMerge);

// SpriteWindow::pushEdit, the same for a sprite.
void spritePixels(Fixture& f, int index, const QImage& after, SpriteBank* bank = nullptr,
                  const QString& text = QStringLiteral("Pencil"),
                  PixelEditCommand::Kind kind = PixelEditCommand::NoMerge);

// Canvas::transformImage's Move Up, Down, Left or Right (ImageOps::wrap):
// the image moved one pixel round.
QImage wrapped(const QImage& image, int direction);

// The tile picker's Move (drag), Insert, Delete and Copy, with any document
// in front, on the first tile set unless given another.
void moveTile(Fixture& f, const QUuid& front, int from, int to, TileSet* tileSet = nullptr);
void insertTile(Fixture& f, const QUuid& front, int at, TileSet* tileSet = nullptr);
void deleteTile(Fixture& f, const QUuid& front, int at, TileSet* tileSet = nullptr);
void copyTile(Fixture& f, const QUuid& front, int from, int to, TileSet* tileSet = nullptr);

// SpriteWindow::moveSprite, deleteSprite, addSprite, copySprite (a drop with
// Shift) and clearSprite (the strip's Clear), on the first bank unless given
// another.
void moveSprite(Fixture& f, int source, int dest, SpriteBank* bank = nullptr);
void deleteSprite(Fixture& f, int index, SpriteBank* bank = nullptr);
void addSprite(Fixture& f, SpriteBank* bank = nullptr);
void copySprite(Fixture& f, int source, int dest, SpriteBank* bank);
void clearSprite(Fixture& f, int index, SpriteBank* bank);

// The palette dock's colour edits, recorded on the stack in front:
// PaletteEntries::write of one colour over entries first..last, or
// ColourPalette::updateColour as a slider drags an entry through `colours`,
// each `apart` milliseconds after the last (steps within
// PaletteColourCommand::MergeWindow merge).
void writeColours(Fixture& f, const QUuid& front, int first, int last, const QColor& colour, bool priority);
void dragColour(Fixture& f, const QUuid& front, int index, const QList<QColor>& colours, qint64 apart);

// BlockEditor::View::addNewAnimation and deleteAnimation (answered Yes); the
// sprite editor's addAnimation and deleteAnimation. None leaves an undo
// step; the recorder watches a new one from the next pass of the event
// loop, which each runs.
TileAnimation* addBlock(Fixture& f);
void deleteBlock(Fixture& f, TileAnimation* block);
SpriteAnim* addAnimation(Fixture& f);
void deleteAnimation(Fixture& f, SpriteAnim* animation);

// The project tree's Delete of a map (ProjectActions::deleteItem): the map
// goes, its tab closes and its stack with it. No undo step.
void deleteMap(Fixture& f, Map* map);
// The same for a sprite bank (its sprite dock and menu let it go too) and a
// block list, which the project lets go while no map's tile set lists it.
void deleteSpriteBank(Fixture& f, SpriteBank* bank);
bool deleteBlockList(Fixture& f, MapObjects* list);

// New Map from the project menu, on the first tile set unless given another.
Map* makeMap(Fixture& f, const QSize& size, TileSet* tileSet = nullptr);

} // namespace Editors

// The cell showing the animation's tile or sprite numbered `index` now, as
// the frame editor writes a picked one.
AnimationFrame::Cell frameCell(const Animation* animation, int index, int bits);

} // namespace History
