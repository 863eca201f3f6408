// Structure steps of a tile set as a user makes them (Insert, Delete and Move
// Tile, with an edit recorder attached as in the program), in a project whose
// maps name the set's tiles: a step changes the tile set alone, so what it
// costs must not grow with the maps that use the set.
// Ours: the step in a project of 16 maps of 256x256 on the set. Floor: the
// same step in a project of one map of 8x8 on a set of the same tiles, the
// least a step that touches no cell can cost here. The two sides take turns,
// each going first in every other turn, and each turn's steps are undone,
// untimed, before the next, so both sides always start from the same
// project. A move lasts a microsecond or so, too little to time alone: a turn
// times a batch of moves on each side. Goal: within 2x, judged on the middle
// of the turns' ratios, ours over the floor's turn beside it, which a spell
// of load on one turn does not move.
// Sizes: the map side of the large project (default 256); the maps count is
// fixed at 16.

#include <QCoreApplication>
#include <QUndoStack>

#include <cstdio>
#include <functional>
#include <memory>

#include "common/benchproject.h"
#include "common/benchtimer.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "undo/editrecorder.h"
#include "undo/undostackprovider.h"

namespace {

constexpr int TileCount = 1024;
constexpr int Maps = 16;
constexpr int Runs = 15;
constexpr int MoveBatch = 100;
constexpr double Goal = 2;
constexpr int RareTile = 700;

struct Setup
{
    std::unique_ptr<Project> project;
    QPointer<TileSet> tiles;
    std::unique_ptr<UndoStackProvider> provider;
    std::unique_ptr<EditRecorder> recorder;
    QUndoStack* stack = nullptr;
};

// One tile set of TileCount tiles and `maps` maps of side x side on it, every
// tenth cell a tile of the whole set (the rare one among them), the rest the
// floor tile 0 and walls of tile 1, as in a real level.
Setup makeSetup(int maps, int side)
{
    Setup s;
    s.project = std::make_unique<Project>();
    const QUuid palette = s.project->createPalette(CreateAction::DefaultPalette, QStringLiteral("Palette"))->id();
    s.tiles = s.project->createTileSet(QStringLiteral("Tiles"), palette, TileCount);
    quint32 random = 12345;
    const auto below = [&random](int n) {
        random = random * 1664525u + 1013904223u;
        return int((random >> 8) % quint32(n));
    };
    for (int m = 0; m < maps; ++m) {
        Map* map = s.project->createMap(QStringLiteral("Map %1").arg(m), s.tiles->id(), QSize(side, side)).data();
        TileMap::Rows rows = map->tileMap()->tiles();
        for (int y = 0; y < rows.size(); ++y) {
            for (int x = 0; x < rows[y].size(); ++x) {
                TileMap::TileData& cell = rows[y][x];
                int number = (x % 16 == 0 || y % 12 == 0) ? 1 : below(10) == 0 ? below(TileCount) : 0;
                if (below(500) == 0)
                    number = RareTile;
                BenchProject::nameTile(cell, *s.tiles, number);
                cell.visible = true;
            }
        }
        map->tileMap()->setTiles(rows);
    }
    s.provider = std::make_unique<UndoStackProvider>();
    s.recorder = std::make_unique<EditRecorder>(s.project.get(), s.provider->recorderProvider());
    s.stack = s.provider->undoStackFor(s.tiles->id());
    return s;
}

struct Step
{
    const char* name;
    std::function<void(TileSet*)> make;
    int batch; // steps a turn
};

const Step Steps[] = {
    { "Insert Tile", [](TileSet* tiles) { tiles->insertTile(RareTile); }, 1 },
    { "Delete Tile", [](TileSet* tiles) { tiles->deleteTile(RareTile); }, 1 },
    { "Move Tile", [](TileSet* tiles) { tiles->moveTile(RareTile, RareTile + 1); }, MoveBatch },
};

// Runs the step's batch on both projects in turn, each side's steps undone
// before its next turn; whether every step was recorded and undone.
bool measure(const Step& step, Setup& large, Setup& small, BenchTimer::Pair* times)
{
    bool recorded = true;
    const auto undoAll = [&recorded](Setup& s) {
        while (s.stack->canUndo())
            s.stack->undo();
        recorded = recorded && s.tiles->tileCount() == TileCount;
    };
    const auto batch = [&step](Setup& s) {
        for (int i = 0; i < step.batch; ++i)
            step.make(s.tiles);
    };
    *times = BenchTimer::bestInTurn(
        Runs, [&] { batch(large); }, [&] { batch(small); }, [&] { undoAll(large); }, [&] { undoAll(small); });
    recorded = recorded && large.stack->count() == step.batch && small.stack->count() == step.batch
        && large.stack->undoText() == QLatin1String(step.name)
        && small.stack->undoText() == QLatin1String(step.name);
    undoAll(large);
    undoAll(small);
    return recorded;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(256, 256) }, "[side ...]");
    for (const QSize& size : sizes) {
        Setup large = makeSetup(Maps, size.width());
        Setup small = makeSetup(1, 8);
        if (!large.tiles || !small.tiles) {
            std::printf("the projects could not be made\n");
            return 1;
        }
        // The 8x8 map is too small for the whole set's tiles: its walls and
        // scattered tiles are what it must hold.
        if (!BenchProject::mapsHold(*large.project, 256, RareTile) || !BenchProject::mapsHold(*small.project, 2))
            return 1;
        std::printf("%d maps of %dx%d against one of 8x8, one set of %d tiles; ms a turn, the middle turn of "
                    "%d, ratio the middle of the turns' own\n",
                    Maps, size.width(), size.width(), TileCount, Runs);
        for (const Step& step : Steps) {
            BenchTimer::Pair times;
            if (!measure(step, large, small, &times)) {
                std::printf("%s: the step was not recorded or not undone\n", step.name);
                BenchTimer::noteGoal(false);
                continue;
            }
            const QString name = step.batch == 1
                ? QString::fromLatin1(step.name)
                : QStringLiteral("%1, %2 steps a turn").arg(QLatin1String(step.name)).arg(step.batch);
            BenchTimer::reportGoalInTurn(name, times, Goal);
        }
    }
    return BenchTimer::goalsStatus();
}
