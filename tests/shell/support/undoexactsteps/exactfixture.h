// The project the exact-steps window test opens: four maps of one tile set,
// a block placed on Level with sprites beside it, and a sprite bank with an
// animation, each tile and sprite with a picture of its own.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "shell/support/seenpictures.h"

class Project;

namespace ExactFixture {

inline constexpr QSize MapSize(10, 6);
// Every tile and sprite has a picture of its own.
inline constexpr int TileCount = 16;
inline constexpr int SpriteCount = 5;
// The maps' cells show tiles 2 to 14: inserting or deleting tile 1 changes
// none of their pictures.
int mapTile(int x, int y);
// The block, placed on Level: its first tile is the last of the set, past
// the end once any tile is deleted unless the block follows.
extern const QList<int> BlockTiles;
inline constexpr QRect BlockArea(QPoint(2, 3), QSize(4, 1));
extern const QList<int> PlacedSprites;
extern const QList<int> AnimationSprites;
// The maps, in their tabs' order; Level holds the block and the sprites,
// the others tiles alone.
extern const QStringList Maps;
// A stroke of three pixels drawn in the tile editor.
extern const QList<QPoint> Stroke;

bool writeFixture(const QString& path);
QPoint pointOf(const QString& text);
bool isMap(const QString& document);
// What a reopened map is compared by: loading clears the tile layer under a
// placed block to tile 0 and draws the block on the object layer as its
// frames are, so the tile layer there is left out.
SeenPictures comparable(const SeenPictures& seen, const QString& document);
// Whether the block placed on Level shows Row's first frame, as reopening
// the project draws it; the first column that does not, otherwise -1.
int placedBlockDiffers(const Project* project);

} // namespace ExactFixture
