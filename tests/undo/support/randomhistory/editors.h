// The editors' entry points. Everything the test changes goes through here,
// made as the editor named in each comment makes it.
#pragma once

#include <QImage>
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

class SpriteAnim;
class SpriteBank;
class TileAnimation;

namespace History {

struct Fixture;

namespace Editors {

// MapEditor::MapGrid::beginEdit/endEdit: one MapEditCommand on the map's own
// stack for every finished change, its sides recorded as the grid records
// them (Map::stepState names a cell standing in for a deleted tile by it).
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
// tile by key.
void tilePixels(Fixture& f, int index, const QImage& after);

// SpriteWindow::pushEdit, the same for a sprite.
void spritePixels(Fixture& f, int index, const QImage& after);

// The tile picker's Move (drag), Insert, Delete and Copy, with any document
// in front.
void moveTile(Fixture& f, const QUuid& front, int from, int to);
void insertTile(Fixture& f, const QUuid& front, int at);
void deleteTile(Fixture& f, const QUuid& front, int at);
void copyTile(Fixture& f, const QUuid& front, int from, int to);

// SpriteWindow::moveSprite.
void moveSprite(Fixture& f, int source, int dest);
void deleteSprite(Fixture& f, int index);
void addSprite(Fixture& f);

// New Map from the project menu.
Map* makeMap(Fixture& f, const QSize& size);

} // namespace Editors

AnimationFrame::Cell frameCell(int index, int bits);

} // namespace History
