#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QUuid>

#include "model/tileset.h"

#include "model/map.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"

class Project;
class QUndoStack;

namespace UndoTest {

// The clock the undo commands read, moved by hand.
class FakeClock
{
public:
    FakeClock();
    ~FakeClock();
    static void set(qint64 ms);
    static void advance(qint64 ms);
};

// Everything a tile set structure edit may touch, for exact comparison.
struct TileRecord
{
    QImage image;
    int paletteOffset = 0;
    int attributes = 0;
    int value = 0;
    bool operator==(const TileRecord& other) const;
};

struct World
{
    QList<TileRecord> tiles;
    QHash<QUuid, Map::State> maps;
    QHash<QUuid, TileAnimation::State> blocks;
    QHash<QUuid, SpriteBank::State> banks;
    QHash<QUuid, QList<ushort>> palettes;
    bool operator==(const World& other) const;
    bool operator!=(const World& other) const { return !(*this == other); }
};

// The state of the tile set, of every map, block, sprite bank and palette of
// the project.
World capture(Project* project, TileSet* tileSet);

// The commands' texts, bottom first.
QStringList texts(const QUndoStack* stack);

// An 8x8 tile image filled with one index, with the given colour table.
QImage tileImage(int index, const QList<QRgb>& colours);

// A 16x16 sprite filled with one index.
QImage spriteImage(int index);

// Same size, format, colour table and pixel indexes.
bool sameImage(const QImage& a, const QImage& b);

bool sameBankState(const SpriteBank::State& a, const SpriteBank::State& b);

} // namespace UndoTest
