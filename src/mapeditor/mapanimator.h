#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

#include "model/tilemap.h"

class Map;
class TileAnimation;

namespace MapEditor {

// The animation clock of one map view: every 20 ms while its timer runs it
// advances the blocks placed on the map and writes each block's current
// frame into the object layer. Its tick count is also the clock of the
// placed sprite animations; it is never reset.
//
// What a block shows is kept in the block itself (TileAnimation's
// currentFrame and lastTick), so every placement of one block, on every
// map, shows the same frame.
class MapAnimator : public QObject
{
    Q_OBJECT

public:
    static constexpr int Interval = 20;

    explicit MapAnimator(QObject* parent = nullptr);
    ~MapAnimator() override;

    Map* map() const { return _map.data(); }
    void setMap(Map* map) { _map = map; }
    // The owner starts, stops and queries the timer itself.
    QTimer& timer() { return _timer; }
    const QTimer& timer() const { return _timer; }
    qint64 ticks() const { return _ticks; }

    // One step of the clock; the timer runs it (and tests may run it
    // directly). Nothing happens without a map, nor while the owner holds
    // the clock.
    void tick();

    // Decided by the owner: while it returns true a tick is skipped as if
    // the timer were paused. The map view holds the clock while an edit of
    // its grid is open, so that frames written meanwhile do not make the
    // edit's before and after states differ.
    void setHold(std::function<bool()> hold) { _hold = std::move(hold); }

signals:
    void framesAdvanced();

private:
    // One area of the map with the block shown there: the last placement
    // listed with that area wins.
    struct Area
    {
        QRect area;
        int block; // index into _blockIds
    };
    // A live placement as it was when the areas were last worked out.
    struct Seen
    {
        QRect area;
        QUuid block;
    };

    // One cell of the frame a block shows in this tick, by its offset from
    // the area's top-left.
    struct FrameCell
    {
        QPoint offset;
        TileMap::TileData data;
    };

    // Whether the placements are still those the areas were made from; one
    // pass over them.
    bool placementsUnchanged() const;
    void collectAreas();
    // The live blocks listed under each block id in the tile set's block
    // lists, looked up afresh each tick.
    void findBlocks();
    // Advances the block when this tick has not yet done so; whether its
    // frame is to be written.
    bool advance(TileAnimation* block) const;
    // The cells of the frame found block i shows, worked out once a tick.
    std::pair<int, int> frameCells(size_t found);
    // Adds the cells of the frame that lie on the layer (its rows and
    // width) to the tick's writes.
    void writeFrame(size_t found, const TileMap::Rows& rows, int width, const QPoint& topLeft);

    QPointer<Map> _map;
    QTimer _timer;
    qint64 _ticks = 0;
    std::function<bool()> _hold = [] {
        return false;
    };

    // Worked out again only when the placements change.
    std::vector<Seen> _seen;
    std::vector<Area> _areas;
    QList<QUuid> _blockIds;
    // Per block id, a range of _found; reused from tick to tick.
    std::vector<int> _foundStart;
    std::vector<TileAnimation*> _found;
    // Per found block, its range of _frameCells, or -1 before it is needed.
    std::vector<std::pair<int, int>> _frameRange;
    std::vector<FrameCell> _frameCells;
    // The cells this tick writes, in placement order; reused from tick to
    // tick.
    std::vector<TileMap::CellWrite> _writes;
};

} // namespace MapEditor
