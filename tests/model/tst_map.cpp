#include "common/testfiles.h"
#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "support/tilekeys.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {

using Rows = TileMap::Rows;

// The cell of `layer` showing tile `number` now (TileMap::withTile).
TileMap::TileData cell(const TileMap* layer, int number, int offset = 0, bool visible = true)
{
    TileMap::TileData data;
    data.paletteOffset = offset;
    data.visible = visible;
    return layer->withTile(data, number);
}

// The frame cell of `block` showing tile `number` now (Animation::keyAt).
AnimationFrame::Cell frameCell(const Animation* block, int number, int offset = 0, bool flip = false,
                               bool mirror = false, bool rotate = false)
{
    AnimationFrame::Cell cell;
    cell.key = block->keyAt(number);
    cell.offset = offset;
    cell.flip = flip;
    cell.mirror = mirror;
    cell.rotate = rotate;
    return cell;
}

// A visible cell showing tile `number` with palette offset `offset`.
struct Cell
{
    QPoint at;
    int number = 0;
    int offset = 0;
};

// A map of the given size on a tile set, set up the way the project makes
// one: object layer hidden, both layers owned by the fixture.
struct Fixture
{
    QObject owner;
    TileSet* tiles;
    Map* map;

    Fixture(int width, int height, int tileCount = 16)
    {
        tiles = new TileSet(tileCount, &owner);
        tiles->setPalette(new Palette(&owner));
        map = new Map(QStringLiteral("Level"), &owner);
        auto* objects = new TileMap(width, height, &owner);
        objects->visible = false;
        map->setObjectMap(objects);
        map->setTileMap(new TileMap(width, height, &owner));
        map->setTileSet(tiles);
    }

    // Tile numbers of a layer, row by row.
    static QList<int> indexes(const TileMap* layer) { return layer->numbers(); }

    void fill(TileMap* layer, const QList<int>& values)
    {
        int i = 0;
        for (int y = 0; y < layer->height(); ++y)
            for (int x = 0; x < layer->width(); ++x)
                layer->setCell(QPoint(x, y), cell(layer, values[i++ % values.size()]));
    }
};

Map::PlacedSprite placed(int x, int y, const QString& name = QString())
{
    Map::PlacedSprite sprite;
    sprite.bank = QUuid::createUuid();
    sprite.sprite = 1;
    sprite.x = x;
    sprite.y = y;
    sprite.name = name;
    return sprite;
}

AnimationProperties::State placement(const QRect& area, const QUuid& id = QUuid::createUuid())
{
    return AnimationProperties::State { id, area, 1, 2, 3 };
}

QList<QRect> areas(const Map* map)
{
    QList<QRect> result;
    for (const QPointer<AnimationProperties>& p : map->animatedBlocks()->animations())
        if (p)
            result.append(p->area());
    return result;
}

// A map of a project, with a block list on its tile set: the object layer
// shows the blocks of the project's lists.
struct ProjectFixture
{
    Project project;
    QPointer<TileSet> tiles;
    QPointer<MapObjects> list;
    QPointer<Map> map;

    explicit ProjectFixture(const QSize& size)
    {
        const QPointer<Palette> palette
            = project.createPalette(CreateAction::DefaultPalette, QStringLiteral("p"));
        tiles = project.createTileSet(QStringLiteral("t"), palette->id(), 16);
        list = project.createBlockList(QStringLiteral("b"), tiles->id());
        map = project.createMap(QStringLiteral("m"), tiles->id(), size);
    }

    // A block of the list whose first frame shows tiles first, first + 1,
    // ... row by row, with palette offset 1.
    TileAnimation* block(const QSize& size, int first)
    {
        TileAnimation* made = list->createTileAnimation(QStringLiteral("b%1").arg(first));
        made->setSize(size);
        AnimationFrame* frame = made->appendFrame();
        for (int r = 0; r < size.height(); ++r)
            for (int c = 0; c < size.width(); ++c)
                frame->setCell(r, c, frameCell(made, first + r * size.width() + c, 1));
        made->appendFrame(); // never shown
        return made;
    }

    void place(const TileAnimation* block, const QPoint& at)
    {
        map->addAnimation(AnimationProperties::State { block->id(), QRect(at, block->size()), 0, 0, 0 });
    }

    // What the object layer shows after the project is opened again: each
    // placement in order draws the first frame of every block of its id
    // found in a list from its top left, over those before it; a cell under
    // none is empty.
    QStringList expected() const
    {
        const TileMap* layer = map->objectMap();
        QList<QList<QString>> cells(layer->height(), QList<QString>(layer->width(), QStringLiteral(".")));
        for (const QPointer<AnimationProperties>& placement : map->animatedBlocks()->animations()) {
            for (const QPointer<MapObjects>& blockList : project.blockLists()) {
                const TileAnimation* block = blockList ? blockList->animation(placement->id()) : nullptr;
                const AnimationFrame* frame = block ? block->frame(0) : nullptr;
                if (!frame)
                    continue;
                for (int r = 0; r < frame->cells().size(); ++r) {
                    for (int c = 0; c < frame->cells().first().size(); ++c) {
                        const QPoint at = placement->area().topLeft() + QPoint(c, r);
                        const AnimationFrame::Cell cell = frame->cell(r, c);
                        if (layer->rect().contains(at))
                            cells[at.y()][at.x()] = QString::number(frame->numberAt(r, c))
                                + (cell.offset != 1 ? QStringLiteral("?") : QString());
                    }
                }
            }
        }
        return rows(cells);
    }

    // The object layer: each cell's tile ("?" after it for a palette offset
    // other than 1), or "." for a hidden one.
    QStringList shown() const
    {
        const TileMap* layer = map->objectMap();
        QList<QList<QString>> cells;
        for (int y = 0; y < layer->height(); ++y) {
            QList<QString> texts;
            for (int x = 0; x < layer->width(); ++x) {
                const TileMap::TileData& data = layer->tiles().at(y).at(x);
                texts << (data.visible ? QString::number(layer->numberAt(x, y)) : QStringLiteral("."));
                if (data.visible && data.paletteOffset != 1)
                    texts.last() += QStringLiteral("?");
            }
            cells << texts;
        }
        return rows(cells);
    }

    static QStringList rows(const QList<QList<QString>>& cells)
    {
        QStringList out;
        for (const QList<QString>& row : cells)
            out << row.join(QLatin1Char(' '));
        return out;
    }
};

} // namespace

class TestMap : public QObject
{
    Q_OBJECT

private slots:
    void newMapHasNoLayers();
    void setNameSignalsOnlyChanges();
    void insertAndDeleteRenumberBothLayers();
    void moveTileRenumbersBothLayers_data();
    void moveTileRenumbersBothLayers();
    void moveTileStateIsCurrentForEarlierListeners();
    void moveTileLeavesUntouchedRowsShared_data();
    void moveTileLeavesUntouchedRowsShared();
    void restoreKeepsTheStateRowsShared();
    void restoreShowsTheTilesItsStateShowed_data();
    void restoreShowsTheTilesItsStateShowed();
    void applyPutsBackOnlyWhatTheStepChanged_data();
    void applyPutsBackOnlyWhatTheStepChanged();
    void resize_data();
    void resize();
    void moveObjects_data();
    void moveObjects();
    void findAndRemoveByExactArea();
    void stateRestoreRoundTrip();
    void statesCompareAllFields();
    void placeAnimationDrawsFirstFrame();
    void placeAnimationsClearsAndRedraws();
    void objectLayerFollowsPlacementsAndBlocks_data();
    void objectLayerFollowsPlacementsAndBlocks();
    void placeAnimationClipsToTheLayer_data();
    void placeAnimationClipsToTheLayer();
    void exportData_data();
    void exportData();
    void exportRefusesCellsTheFileCannotKeep_data();
    void exportRefusesCellsTheFileCannotKeep();
    void exportFailsWithoutLayerOrFolder();
    void exportReplacesAnExistingFileWhole();
    void sizeLimits_data();
    void sizeLimits();
};

void TestMap::newMapHasNoLayers()
{
    Map map(QStringLiteral("A"), nullptr);
    QVERIFY(!map.id().isNull());
    QCOMPARE(map.name(), QStringLiteral("A"));
    QVERIFY(!map.tileMap() && !map.objectMap() && !map.tileSet());
    QVERIFY(map.animatedBlocks());
    QCOMPARE(map.animatedBlocks()->parent(), &map);
    QVERIFY(map.spriteLayerVisible);
    QVERIFY(!map.gridVisible);
    QCOMPARE(map.tileTransparencyIndex, -1);
    QCOMPARE(map.backgroundTileIndex, -1);

    QSignalSpy resized(&map, &Map::resized);
    QTest::ignoreMessage(QtWarningMsg, "_tileMap==nullptr");
    map.resize(QSize(4, 4), Qt::AlignTop);
    QCOMPARE(resized.size(), 0);

    TileSet tiles(4, nullptr);
    QTest::ignoreMessage(QtWarningMsg, "_tileMap==nullptr");
    map.setTileSet(&tiles);
    QCOMPARE(map.tileSet(), &tiles);
    QCOMPARE(map.tileSetId(), tiles.id());
}

void TestMap::setNameSignalsOnlyChanges()
{
    Map map(QStringLiteral("A"), nullptr);
    QSignalSpy spy(&map, &Map::nameChanged);
    map.setName(QStringLiteral("A"));
    QCOMPARE(spy.size(), 0);
    map.setName(QStringLiteral("B"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("B"));
}

void TestMap::insertAndDeleteRenumberBothLayers()
{
    Fixture f(3, 1);
    f.fill(f.map->tileMap(), { 2, 5, 7 });
    f.fill(f.map->objectMap(), { 5, 4, 9 });

    f.tiles->insertTile(5);
    QCOMPARE(Fixture::indexes(f.map->tileMap()), QList<int>({ 2, 6, 8 }));
    QCOMPARE(Fixture::indexes(f.map->objectMap()), QList<int>({ 6, 4, 10 }));

    f.tiles->deleteTile(6);
    f.tiles->deleteTile(2);
    QCOMPARE(Fixture::indexes(f.map->tileMap()), QList<int>({ 0, 0, 6 }));
    QCOMPARE(Fixture::indexes(f.map->objectMap()), QList<int>({ 0, 3, 8 }));
}

void TestMap::moveTileRenumbersBothLayers_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("2 to 5") << 2 << 5;
    QTest::newRow("5 to 2") << 5 << 2;
    QTest::newRow("0 to last") << 0 << 15;
    QTest::newRow("last to 0") << 15 << 0;
    QTest::newRow("neighbours") << 7 << 8;
}

void TestMap::moveTileRenumbersBothLayers()
{
    QFETCH(int, from);
    QFETCH(int, to);

    Fixture f(6, 5);
    QList<int> values(30);
    for (int i = 0; i < values.size(); ++i)
        values[i] = (i * 7) % 16;
    values[3] = -1; // numbers no tile has stay as they are
    values[29] = 40;
    f.fill(f.map->tileMap(), values);
    std::reverse(values.begin(), values.end());
    f.fill(f.map->objectMap(), values);

    // The reference: the announced move as its exchanges of neighbours,
    // applied in turn.
    QList<int> expectTiles = Fixture::indexes(f.map->tileMap());
    QList<int> expectObjects = Fixture::indexes(f.map->objectMap());
    QObject probe;
    int moves = 0;
    connect(f.tiles, &TileSet::tileMoved, &probe, [&](int moveFrom, int moveTo) {
        ++moves;
        const int step = moveFrom < moveTo ? 1 : -1;
        for (int a = moveFrom; a != moveTo; a += step) {
            const int b = a + step;
            for (QList<int>* list : { &expectTiles, &expectObjects })
                for (int& v : *list)
                    v = v == a ? b : v == b ? a : v;
        }
    });
    QSignalSpy tilesChanged(f.map->tileMap(), &TileMap::tilesChanged);
    QSignalSpy objectsChanged(f.map->objectMap(), &TileMap::tilesChanged);
    const QImage picture = f.map->tileMap()->renderArea(f.map->tileMap()->rect(), 8, -1);

    f.tiles->moveTile(from, to);

    QCOMPARE(moves, 1);
    QCOMPARE(Fixture::indexes(f.map->tileMap()), expectTiles);
    QCOMPARE(Fixture::indexes(f.map->objectMap()), expectObjects);
    // The cells name the same tiles and show the same pictures: nothing is
    // announced of them.
    QCOMPARE(tilesChanged.size(), 0);
    QCOMPARE(objectsChanged.size(), 0);
    QCOMPARE(f.map->tileMap()->renderArea(f.map->tileMap()->rect(), 8, -1), picture);

    // The move undone by the opposite move gives the cells back.
    f.tiles->moveTile(to, from);
    std::reverse(values.begin(), values.end());
    QCOMPARE(Fixture::indexes(f.map->tileMap()), values);
}

void TestMap::moveTileLeavesUntouchedRowsShared_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("neighbours") << 7 << 8;
    QTest::newRow("3 to 6") << 3 << 6;
    QTest::newRow("12 to 10") << 12 << 10;
    QTest::newRow("unused tiles") << 13 << 15;
    QTest::newRow("0 to last") << 0 << 15;
}

// A move changes no cell: a state taken before it (an undo step's) equals
// the map's after it and shares every row and each layer's very row list,
// while the cells show their tiles' numbers of now.
void TestMap::moveTileLeavesUntouchedRowsShared()
{
    QFETCH(int, from);
    QFETCH(int, to);
    Fixture f(5, 6);
    // Row y of the tile layer holds tiles 2y and 2y + 1 only; the object
    // layer holds tile 1 everywhere.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            f.map->tileMap()->setCell(QPoint(x, y), cell(f.map->tileMap(), 2 * y + x % 2));
    f.fill(f.map->objectMap(), { 1 });
    const Map::State before = f.map->state();

    f.tiles->moveTile(from, to);
    const Map::State after = f.map->state();

    const auto moved = [&](int tile) {
        return (tile >= std::min(from, to) && tile <= std::max(from, to)) ? 1 : 0;
    };
    // The number tile n has after the move.
    const auto numberNow = [&](int n) {
        if (!moved(n))
            return n;
        if (n == from)
            return to;
        return from < to ? n - 1 : n + 1;
    };
    for (int y = 0; y < 6; ++y) {
        QCOMPARE(after.tiles.at(y), before.tiles.at(y)); // the same tiles
        QVERIFY(after.tiles.at(y).isSharedWith(before.tiles.at(y)));
        for (int x = 0; x < 5; ++x) {
            QCOMPARE(f.map->tileMap()->numberAt(x, y), numberNow(2 * y + x % 2));
            QCOMPARE(f.map->objectMap()->numberAt(x, y), numberNow(1));
        }
    }
    QVERIFY(after.tiles.isSharedWith(before.tiles));
    QCOMPARE(after.objects, before.objects);
    QVERIFY(after.objects.isSharedWith(before.objects));
    for (int y = 0; y < 6; ++y)
        QVERIFY(after.objects.at(y).isSharedWith(before.objects.at(y)));
}

// Restoring a state takes its tile rows as they are: the map and the state
// share them, so an undo step that restores a map holds no second copy. The
// object layer is no part of what a state puts back: with the same
// placements, its rows stay as they are.
void TestMap::restoreKeepsTheStateRowsShared()
{
    Fixture f(4, 3);
    f.fill(f.map->tileMap(), { 1, 2, 3 });
    const Map::State saved = f.map->state();
    f.map->tileMap()->setCell(QPoint(0, 2), cell(f.map->tileMap(), 9));
    QVERIFY(f.map->state() != saved);
    const TileMap::Rows objects = f.map->objectMap()->tiles();

    f.map->restore(saved);
    const Map::State restored = f.map->state();
    QCOMPARE(restored, saved);
    QVERIFY(restored.tiles.isSharedWith(saved.tiles));
    QVERIFY(restored.objects.isSharedWith(objects));
    for (int y = 0; y < 3; ++y)
        QVERIFY(restored.tiles.at(y).isSharedWith(saved.tiles.at(y)));
}

void TestMap::moveTileStateIsCurrentForEarlierListeners()
{
    // An edit recorder connects to the tile set before any map does and takes
    // every map's state when the structure edit ends.
    QObject owner;
    auto* tiles = new TileSet(8, &owner);
    tiles->setPalette(new Palette(&owner));
    Map::State atEnd;
    QList<qint32> numbersAtEnd;
    Map* map = nullptr;
    connect(tiles, &TileSet::structureChanged, &owner, [&] {
        atEnd = map->state();
        numbersAtEnd = map->tileMap()->numbers();
    });
    map = new Map(QStringLiteral("M"), &owner);
    map->setObjectMap(new TileMap(2, 1, &owner));
    map->setTileMap(new TileMap(2, 1, &owner));
    map->setTileSet(tiles);
    map->tileMap()->setCell(QPoint(0, 0), cell(map->tileMap(), 1));
    map->tileMap()->setCell(QPoint(1, 0), cell(map->tileMap(), 4));

    tiles->moveTile(1, 4);
    QCOMPARE(tiles->shownNumberOf(atEnd.tiles[0][0].key), 4);
    QCOMPARE(tiles->shownNumberOf(atEnd.tiles[0][1].key), 3);
    QCOMPARE(numbersAtEnd, QList<qint32>({ 4, 3 }));
    QCOMPARE(atEnd, map->state());
}

// A state put back after its tile set was renumbered shows the tiles it
// showed when it was taken, under their numbers of now; rows that keep
// their numbers stay shared with the state.
void TestMap::restoreShowsTheTilesItsStateShowed_data()
{
    QTest::addColumn<QString>("renumbering");
    QTest::newRow("move forward") << "move 1 5";
    QTest::newRow("move back") << "move 5 1";
    QTest::newRow("insert") << "insert 2";
    QTest::newRow("delete") << "delete 0";
    QTest::newRow("delete undone by its snapshot") << "delete and back";
}

void TestMap::restoreShowsTheTilesItsStateShowed()
{
    QFETCH(QString, renumbering);
    Fixture f(4, 3);
    f.fill(f.map->tileMap(), { 1, 2, 3, 4, 5, 6, 7, 8 });
    // The last row shows tile 9 alone, which the moves here leave alone.
    for (int x = 0; x < 4; ++x)
        f.map->tileMap()->setCell(QPoint(x, 2), cell(f.map->tileMap(), 9));
    // Which tile each cell shows, by the tiles' keys.
    const auto shown = [&] {
        QList<quint32> keys;
        for (const int index : Fixture::indexes(f.map->tileMap()))
            keys << f.tiles->tile(index)->key();
        return keys;
    };
    const QList<quint32> before = shown();
    const Map::State saved = f.map->state();
    f.map->tileMap()->setCell(QPoint(0, 0), cell(f.map->tileMap(), 6));

    const QStringList words = renumbering.split(' ');
    if (words.at(0) == "move") {
        f.tiles->moveTile(words.at(1).toInt(), words.at(2).toInt());
    } else if (words.at(0) == "insert") {
        f.tiles->insertTile(words.at(1).toInt());
    } else {
        const QList<quint32> keys = TileKeys::of(f.tiles);
        // Tile 0 shows nowhere; its delete renumbers every cell.
        f.tiles->deleteTile(0);
        // As the undo of the delete makes the tiles again: new tiles with the
        // keys of the old ones.
        if (words.size() > 2)
            TileKeys::remake(f.tiles, keys);
    }
    f.map->restore(saved);
    QCOMPARE(shown(), before);
    if (words.at(0) == "move")
        QVERIFY(f.map->state().tiles.at(2).isSharedWith(saved.tiles.at(2)));
}

void TestMap::applyPutsBackOnlyWhatTheStepChanged_data()
{
    QTest::addColumn<QString>("later");
    QTest::addColumn<int>("painted"); // the tile cell (1, 1) shows after the undo, as numbered before
    QTest::addColumn<int>("other"); // the same for cell (0, 0)
    QTest::newRow("nothing") << "nothing" << 6 << 1;
    QTest::newRow("another cell painted") << "paint other" << 6 << 6;
    QTest::newRow("the same cell painted") << "paint same" << 5 << 1;
    QTest::newRow("tile inserted before both") << "insert 1" << 6 << 1;
    // The tile put back is gone: the cell takes the tile the delete gave
    // its cells, tile 0.
    QTest::newRow("the tile found deleted") << "delete 6" << 0 << 1;
    // The cell showed tile 0 since, as the delete left it: standing for the
    // tile the step left, it takes what the step found.
    QTest::newRow("the tile left deleted") << "delete 2" << 6 << 1;
    QTest::newRow("placement removed since") << "placement removed" << 6 << 1;
    QTest::newRow("sprite placed since") << "sprite" << 6 << 1;
}

// A map step undone after other documents' steps changed the map: the cell,
// placement and placed sprite the step changed come back, read by the tiles
// shown and only while they still show what the step left; whatever changed
// since stays.
void TestMap::applyPutsBackOnlyWhatTheStepChanged()
{
    QFETCH(QString, later);
    QFETCH(int, painted);
    QFETCH(int, other);
    Fixture f(4, 3);
    f.fill(f.map->tileMap(), { 1, 2, 3, 4, 5, 6, 7, 8 });
    for (int x = 0; x < 4; ++x)
        f.map->tileMap()->setCell(QPoint(x, 2), cell(f.map->tileMap(), 9));
    f.map->addAnimation(placement(QRect(0, 0, 1, 1)));
    f.map->sprites().append(placed(8, 8));
    const QList<quint32> keys = TileKeys::of(f.tiles);
    const Map::State before = f.map->state();
    const QList<AnimationProperties::State> placements = before.animations;
    QList<Map::PlacedSprite> sprites = before.sprites;

    // The step: a cell painted, a block placed, a sprite placed.
    f.map->tileMap()->setCell(QPoint(1, 1), cell(f.map->tileMap(), 2));
    f.map->addAnimation(placement(QRect(3, 1, 1, 1)));
    f.map->sprites().append(placed(16, 16, "step"));
    const Map::State after = f.map->state();

    const QStringList words = later.split(' ');
    if (later == "paint other") {
        f.map->tileMap()->setCell(QPoint(0, 0), cell(f.map->tileMap(), 6));
    } else if (later == "paint same") {
        f.map->tileMap()->setCell(QPoint(1, 1), cell(f.map->tileMap(), 5));
    } else if (words.at(0) == "insert") {
        f.tiles->insertTile(words.at(1).toInt());
    } else if (words.at(0) == "delete") {
        f.tiles->deleteTile(words.at(1).toInt());
    } else if (later == "placement removed") {
        Map::State without = f.map->state();
        without.animations.removeLast();
        f.map->restore(without);
    } else if (later == "sprite") {
        sprites << placed(20, 20, "later");
        f.map->sprites().append(sprites.last());
    }

    f.map->apply(before, after);

    const auto keyAt = [&](const QPoint& at) {
        return f.tiles->tile(f.map->tileMap()->numberAt(at.x(), at.y()))->key();
    };
    // Tile 0 after a delete is the first tile left.
    QCOMPARE(keyAt(QPoint(1, 1)), painted == 0 ? f.tiles->tile(0)->key() : keys.at(painted));
    QCOMPARE(keyAt(QPoint(0, 0)), keys.at(other));
    QCOMPARE(keyAt(QPoint(3, 2)), keys.at(9));
    QCOMPARE(f.map->state().animations, placements);
    QCOMPARE(f.map->sprites(), sprites);
    if (later == "nothing") {
        QVERIFY(f.map->state() == before);
        QVERIFY(f.map->state().tiles.at(1).isSharedWith(before.tiles.at(1)));
        QVERIFY(f.map->state().tiles.at(2).isSharedWith(before.tiles.at(2)));
    }
    // Redone, the step's own changes come back over what changed since.
    f.map->apply(after, before);
    QCOMPARE(f.map->state().animations.size(), placements.size() + 1);
    QCOMPARE(f.map->sprites().size(), sprites.size() + 1);
}

void TestMap::resize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QList<int>>("spriteXs");

    // A 10x10 map with placements at columns 3 and 7 (2x2 each) and sprites
    // at x 40 and 79.
    QTest::newRow("grow right") << QSize(12, 10) << int(Qt::AlignRight)
                                << QList<QRect> { QRect(5, 1, 2, 2), QRect(9, 4, 2, 2) }
                                << QList<int> { 56, 95 };
    QTest::newRow("grow left") << QSize(12, 10) << int(Qt::AlignLeft)
                               << QList<QRect> { QRect(3, 1, 2, 2), QRect(7, 4, 2, 2) }
                               << QList<int> { 40, 79 };
    QTest::newRow("shrink to 9") << QSize(9, 10) << int(Qt::AlignLeft)
                                 << QList<QRect> { QRect(3, 1, 2, 2), QRect(7, 4, 2, 2) }
                                 << QList<int> { 40 };
    QTest::newRow("shrink to 8") << QSize(8, 10) << int(Qt::AlignLeft) << QList<QRect> { QRect(3, 1, 2, 2) }
                                 << QList<int> { 40 };
    QTest::newRow("shrink right") << QSize(6, 10) << int(Qt::AlignRight) << QList<QRect> { QRect(3, 4, 2, 2) }
                                  << QList<int> { 8, 47 };
    QTest::newRow("shrink centred") << QSize(10, 4) << int(Qt::AlignVCenter)
                                    << QList<QRect> { QRect(7, 1, 2, 2) } << QList<int> {};
    QTest::newRow("same size") << QSize(10, 10) << int(Qt::AlignTop)
                               << QList<QRect> { QRect(3, 1, 2, 2), QRect(7, 4, 2, 2) }
                               << QList<int> { 40, 79 };
}

void TestMap::resize()
{
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(QList<QRect>, areas);
    QFETCH(QList<int>, spriteXs);

    Fixture f(10, 10);
    f.map->addAnimation(placement(QRect(3, 1, 2, 2)));
    f.map->addAnimation(placement(QRect(7, 4, 2, 2)));
    f.map->objectMap()->fillRect(QRect(0, 0, 10, 10), false);
    f.map->sprites() << placed(40, 8) << placed(79, 8);

    QSignalSpy resized(f.map, &Map::resized);
    f.map->resize(size, Qt::Alignment(alignment));
    QCOMPARE(resized.size(), 1);
    QCOMPARE(resized[0][0].value<QPointer<Map>>().data(), f.map);
    QCOMPARE(f.map->tileMap()->size(), size);
    QCOMPARE(f.map->objectMap()->size(), size);
    QCOMPARE(::areas(f.map), areas);
    QList<int> xs;
    for (const Map::PlacedSprite& s : f.map->sprites())
        xs.append(s.x);
    QCOMPARE(xs, spriteXs);
}

void TestMap::moveObjects_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<int>("sprites");

    // Placements at (0,0)-(1,1) and (2,2)-(3,3) on a 4x4 map; sprites at
    // (0, 0) and (24, 24).
    QTest::newRow("row added at top") << QPoint(0, 1) << QList<QRect> { QRect(0, 1, 2, 2) } << 1;
    QTest::newRow("column added at left") << QPoint(1, 0) << QList<QRect> { QRect(1, 0, 2, 2) } << 1;
    QTest::newRow("row removed at top") << QPoint(0, -1) << QList<QRect> { QRect(2, 1, 2, 2) } << 1;
    QTest::newRow("column removed at left") << QPoint(-1, 0) << QList<QRect> { QRect(1, 2, 2, 2) } << 1;
    QTest::newRow("nothing moved") << QPoint(0, 0) << QList<QRect> { QRect(0, 0, 2, 2), QRect(2, 2, 2, 2) }
                                   << 2;
}

void TestMap::moveObjects()
{
    QFETCH(QPoint, offset);
    QFETCH(QList<QRect>, areas);
    QFETCH(int, sprites);

    Fixture f(4, 4);
    f.map->addAnimation(placement(QRect(0, 0, 2, 2)));
    f.map->addAnimation(placement(QRect(2, 2, 2, 2)));
    f.map->sprites() << placed(0, 0) << placed(24, 24);

    f.map->moveObjects(offset);
    QCOMPARE(::areas(f.map), areas);
    QCOMPARE(f.map->sprites().size(), sprites);
    for (const Map::PlacedSprite& s : f.map->sprites()) {
        QVERIFY(s.x % 8 == 0 && s.y % 8 == 0);
        QVERIFY(s.x >= 0 && s.y >= 0 && s.x < 32 && s.y < 32);
    }
    // The placements' blocks are in no list: the object layer shows nothing.
    for (const QList<TileMap::TileData>& row : f.map->objectMap()->tiles())
        for (const TileMap::TileData& data : row)
            QCOMPARE(data, cell(f.map->objectMap(), 0, 0, false));
}

void TestMap::findAndRemoveByExactArea()
{
    AnimatedBlocks blocks;
    const QRect area(1, 1, 2, 2);
    auto* first = new AnimationProperties(&blocks);
    first->setArea(area);
    auto* other = new AnimationProperties(&blocks);
    other->setArea(QRect(1, 1, 2, 3));
    auto* second = new AnimationProperties(&blocks);
    second->setArea(area);
    auto* gone = new AnimationProperties(&blocks);
    gone->setArea(area);
    blocks.animations() << gone << first << other << second;
    delete gone;

    QCOMPARE(blocks.find(area).data(), first);
    QCOMPARE(blocks.find(QRect(0, 0, 2, 2)).data(), nullptr);
    blocks.remove(area);
    QCOMPARE(blocks.animations().size(), 2);
    QVERIFY(blocks.animations()[0].isNull());
    QCOMPARE(blocks.animations()[1].data(), other);
}

void TestMap::stateRestoreRoundTrip()
{
    Fixture f(3, 2);
    f.fill(f.map->tileMap(), { 1, 2, 3 });
    f.map->addAnimation(placement(QRect(0, 0, 1, 1)));
    f.map->sprites() << placed(8, 0, QStringLiteral("hero"));
    const Map::State saved = f.map->state();
    QCOMPARE(saved.tiles.size(), 2);
    QCOMPARE(saved.animations.size(), 1);
    QPointer<AnimationProperties> oldPlacement = f.map->animatedBlocks()->animations().first();

    // Change everything, including the size.
    f.map->resize(QSize(5, 5), Qt::AlignCenter);
    f.map->tileMap()->setCell(QPoint(0, 0), cell(f.map->tileMap(), 9));
    f.map->addAnimation(placement(QRect(2, 2, 1, 1)));
    f.map->sprites().first().name = QStringLiteral("villain");
    QVERIFY(f.map->state() != saved);

    QSignalSpy restored(f.map, &Map::restored);
    f.map->restore(saved);
    QCOMPARE(restored.size(), 1);
    QCOMPARE(f.map->state(), saved);
    QCOMPARE(f.map->tileMap()->size(), QSize(3, 2));
    QVERIFY(oldPlacement.isNull()); // placements are new objects
    QCOMPARE(f.map->animatedBlocks()->animations().size(), 1);
    QCOMPARE(f.map->animatedBlocks()->animations().first()->parent(), f.map->animatedBlocks());
}

void TestMap::statesCompareAllFields()
{
    Fixture f(2, 2);
    f.map->addAnimation(placement(QRect(0, 0, 1, 1)));
    f.map->sprites() << placed(0, 0, QStringLiteral("a"));
    const Map::State a = f.map->state();
    QCOMPARE(f.map->state(), a);

    Map::State b = a;
    b.sprites[0].name = QStringLiteral("b");
    QVERIFY(a != b);
    b = a;
    b.animations[0].repeatDelay += 1;
    QVERIFY(a != b);
    b = a;
    b.objects[1][1].mirror = true;
    QVERIFY(a != b);
    b = a;
    b.tiles[0][1].visible = !b.tiles[0][1].visible;
    QVERIFY(a != b);
}

void TestMap::placeAnimationDrawsFirstFrame()
{
    Fixture f(3, 3);
    TileAnimation block(nullptr);
    f.map->placeAnimation(&block, QPoint(0, 0)); // no frames: nothing
    f.map->placeAnimation(nullptr, QPoint(0, 0));
    TileMap blank(3, 3);
    blank.setTileSet(f.tiles);
    QCOMPARE(f.map->objectMap()->tiles(), blank.tiles());

    block.setSize(QSize(2, 2));
    AnimationFrame* frame = block.addFrame();
    frame->setCell(0, 0, frameCell(&block, 4, 2, true, false, false));
    frame->setCell(0, 1, frameCell(&block, 5, 0, false, true, false));
    frame->setCell(1, 0, frameCell(&block, 6, 0, false, false, true));
    frame->setCell(1, 1, frameCell(&block, 7, 1, false, false, false));
    block.addFrame()->setCell(0, 0, frameCell(&block, 9, 0, false, false, false));

    f.map->placeAnimation(&block, QPoint(2, 1)); // right column falls off the map
    const Rows& cells = f.map->objectMap()->tiles();
    // The block's cells as they are: naming what the block names.
    TileMap::TileData expect;
    expect.key = frame->cell(0, 0).key;
    expect.paletteOffset = 2;
    expect.visible = true;
    expect.flip = true;
    QCOMPARE(cells[1][2], expect);
    QCOMPARE(f.map->objectMap()->numberAt(2, 1), 4);
    expect = TileMap::TileData();
    expect.key = frame->cell(1, 0).key;
    expect.visible = true;
    expect.rotate = true;
    QCOMPARE(cells[2][2], expect);
    QCOMPARE(f.map->objectMap()->numberAt(2, 2), 6);
    QCOMPARE(cells[1][1], cell(f.map->objectMap(), 0, 0, false));
    QCOMPARE(f.map->tileMap()->tiles(), blank.tiles()); // the tile layer is left alone
}

void TestMap::placeAnimationClipsToTheLayer_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("inside") << QPoint(0, 0);
    QTest::newRow("above and left") << QPoint(-1, -2);
    QTest::newRow("below and right") << QPoint(2, 3);
    QTest::newRow("wholly left") << QPoint(-3, 0);
    QTest::newRow("wholly below") << QPoint(0, 4);
    QTest::newRow("far off") << QPoint(-(1 << 24), 1 << 24);
}

// Only the cells of the block that fall on the layer are drawn, wherever it
// is placed: checked cell by cell against the layer's own rectangle.
void TestMap::placeAnimationClipsToTheLayer()
{
    QFETCH(QPoint, topLeft);
    Fixture f(3, 4);
    TileAnimation block(nullptr);
    block.setSize(QSize(3, 3));
    AnimationFrame* frame = block.addFrame();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            frame->setCell(r, c, frameCell(&block, 10 + r * 3 + c));

    f.map->placeAnimation(&block, topLeft);
    const Rows& cells = f.map->objectMap()->tiles();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int r = y - topLeft.y();
            const int c = x - topLeft.x();
            const bool covered = r >= 0 && r < 3 && c >= 0 && c < 3;
            QCOMPARE(f.map->objectMap()->numberAt(x, y), covered ? 10 + r * 3 + c : 0);
            QCOMPARE(cells[y][x].visible, covered);
        }
    }
}

void TestMap::placeAnimationsClearsAndRedraws()
{
    ProjectFixture f(QSize(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            f.map->tileMap()->setCell(QPoint(x, y), cell(f.map->tileMap(), 3));
    TileAnimation* block = f.block(QSize(2, 1), 4);
    // As the project reader adds them: the layer is drawn once all is read.
    {
        const QSignalBlocker quiet(f.map->animatedBlocks());
        f.map->animatedBlocks()->animations() << new AnimationProperties(f.map->animatedBlocks())
                                              << new AnimationProperties(f.map->animatedBlocks());
    }
    f.map->animatedBlocks()->animations().at(0)->setState({ block->id(), QRect(0, 0, 2, 1), 0, 0, 0 });
    // Its block is in no list.
    f.map->animatedBlocks()->animations().at(1)->setState(
        { QUuid::createUuid(), QRect(2, 1, 2, 1), 0, 0, 0 });
    f.map->placeAnimations();

    const Rows& tiles = f.map->tileMap()->tiles();
    const TileMap* layer = f.map->tileMap();
    QCOMPARE(tiles[0][0], cell(layer, 0));
    QCOMPARE(tiles[0][1], cell(layer, 0));
    QCOMPARE(tiles[1][2], cell(layer, 0));
    QCOMPARE(tiles[1][3], cell(layer, 0));
    QCOMPARE(tiles[0][2], cell(layer, 3));
    QCOMPARE(f.shown(), QStringList({ "4 5 . .", ". . . ." }));
}

void TestMap::objectLayerFollowsPlacementsAndBlocks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("shown");

    // On a 5x4 map: block A (2x2, tiles 1-4) at (0,0) and at (3,2), block
    // B (1x2, tiles 10-11) at (1,1) over the first A, and at (2,0) a block
    // no list holds.
    const QStringList start { "1 2 . . .", "3 10 . . .", ". 11 . 1 2", ". . . 3 4" };
    QTest::newRow("placed") << "nothing" << start;
    QTest::newRow("placement removed by area")
        << "remove B" << QStringList { "1 2 . . .", "3 4 . . .", ". . . 1 2", ". . . 3 4" };
    QTest::newRow("block deleted") << "delete A"
                                   << QStringList { ". . . . .", ". 10 . . .", ". 11 . . .", ". . . . ." };
    QTest::newRow("block under another deleted")
        << "delete B" << QStringList { "1 2 . . .", "3 4 . . .", ". . . 1 2", ". . . 3 4" };
    QTest::newRow("first frame drawn")
        << "draw A" << QStringList { "7 2 . . .", "3 10 . . .", ". 11 . 7 2", ". . . 3 4" };
    QTest::newRow("other frame drawn") << "draw A frame 1" << start;
    // The fresh frame left shows tile 0 with palette offset 0.
    QTest::newRow("first frame deleted")
        << "delete frame of A" << QStringList { "0? 0? . . .", "0? 10 . . .", ". 11 . 0? 0?", ". . . 0? 0?" };
    QTest::newRow("block made smaller")
        << "shrink A" << QStringList { "1 . . . .", ". 10 . . .", ". 11 . 1 .", ". . . . ." };
    QTest::newRow("block made larger")
        << "grow A" << QStringList { "1 2 0 . .", "3 10 0 . .", "0 11 0 1 2", ". . . 3 4" };
    QTest::newRow("frames put back") << "restore A"
                                     << QStringList { "9 . . . .", "10 10 . . .", ". 11 . 9 .",
                                                      ". . . 10 ." };
    QTest::newRow("state put back") << "restore map"
                                    << QStringList { "1 2 . . .", "3 4 . . .", ". . . . .", ". . . . ." };
    QTest::newRow("state of another size put back")
        << "restore resized" << QStringList { "1 2 . . .", "3 4 . . .", ". . . . .", ". . . . ." };
    QTest::newRow("row added at the top")
        << "add row" << QStringList { ". . . . .", "1 2 . . .", "3 10 . . .", ". 11 . 1 2", ". . . 3 4" };
    QTest::newRow("resized, dropping one")
        << "resize" << QStringList { ". . . .", "10 . . .", "11 . 1 2", ". . 3 4" };
    QTest::newRow("block added under a placed id")
        << "list added" << QStringList { "1 2 12 . .", "3 10 . . .", ". 11 . 1 2", ". . . 3 4" };
    QTest::newRow("tile inserted before the shown tiles")
        << "insert tile" << QStringList { "2 3 . . .", "4 11 . . .", ". 12 . 2 3", ". . . 4 5" };
}

// The object layer shows the first frame of every placed block as it is,
// whatever changed the placements or the blocks: the same as the project
// shows once opened again.
void TestMap::objectLayerFollowsPlacementsAndBlocks()
{
    QFETCH(QString, change);
    QFETCH(QStringList, shown);
    ProjectFixture f(QSize(5, 4));
    TileAnimation* a = f.block(QSize(2, 2), 1);
    TileAnimation* b = f.block(QSize(1, 2), 10);
    const Map::State empty = f.map->state();
    f.place(a, QPoint(0, 0));
    const Map::State oneBlock = f.map->state();
    f.place(a, QPoint(3, 2));
    f.place(b, QPoint(1, 1));
    const QUuid ghost = QUuid::createUuid();
    f.map->addAnimation(AnimationProperties::State { ghost, QRect(2, 0, 1, 1), 0, 0, 0 });
    QCOMPARE(f.shown(), f.expected());

    if (change == "remove B") {
        f.map->animatedBlocks()->remove(QRect(1, 1, 1, 2));
    } else if (change == "delete A") {
        QVERIFY(f.list->removeAnimation(a->id()));
    } else if (change == "delete B") {
        QVERIFY(f.list->removeAnimation(b->id()));
    } else if (change == "draw A") {
        a->frame(0)->writeCell(0, 0, frameCell(a, 7, 1));
    } else if (change == "draw A frame 1") {
        a->frame(1)->writeCell(0, 0, frameCell(a, 7, 1));
    } else if (change == "delete frame of A") {
        a->deleteFrame(0);
        a->deleteFrame(0);
    } else if (change == "shrink A") {
        a->setSize(QSize(1, 1));
    } else if (change == "grow A") {
        a->setSize(QSize(3, 3));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (r == 2 || c == 2)
                    a->frame(0)->writeCell(r, c, frameCell(a, 0, 1));
    } else if (change == "restore A") {
        TileAnimation::State state = a->tileState();
        state.size = QSize(1, 2);
        state.frames.first().cells
            = AnimationFrame::Cells { { frameCell(a, 9, 1) }, { frameCell(a, 10, 1) } };
        a->restoreTileState(state);
    } else if (change == "restore map") {
        f.map->restore(oneBlock);
    } else if (change == "restore resized") {
        f.map->resize(QSize(7, 7), Qt::AlignCenter);
        f.map->restore(oneBlock);
    } else if (change == "add row") {
        f.map->tileMap()->addRow(Quorvane::Begin);
        f.map->objectMap()->addRow(Quorvane::Begin);
        f.map->moveObjects(QPoint(0, 1));
    } else if (change == "resize") {
        f.map->resize(QSize(4, 4), Qt::AlignRight);
    } else if (change == "list added") {
        // A list read or made later holding the block the placement names.
        auto* other = new MapObjects(&f.project);
        auto* found = new TileAnimation(other);
        found->setId(ghost);
        found->addFrame()->setCell(0, 0, frameCell(found, 12, 1));
        other->addAnimation(found);
        f.project.addBlocks(other);
    } else if (change == "insert tile") {
        f.tiles->insertTile(0);
    }
    QCOMPARE(f.shown(), shown);
    QCOMPARE(f.shown(), f.expected());
    // Put back as it was first, the layer is empty again.
    f.map->restore(empty);
    QCOMPARE(
        f.shown(),
        QStringList(f.map->objectMap()->height(), QStringList(f.map->objectMap()->width(), ".").join(' ')));
}

void TestMap::exportData_data()
{
    // Each cell's fields but its tile, and the tile it shows.
    QTest::addColumn<QList<TileMap::TileData>>("cells");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QByteArray>("bytes");

    TileMap::TileData big;
    big.paletteOffset = 3;
    big.visible = true;
    TileMap::TileData plain = big;
    plain.paletteOffset = 0;
    big.mirror = true;
    big.rotate = true;
    QTest::newRow("bit 8 and transforms")
        << QList<TileMap::TileData> { big, plain } << QList<int> { 300, 1 } << QByteArray::fromHex("2c3b0100");
    TileMap::TileData flipped;
    flipped.paletteOffset = 0x0F;
    flipped.flip = true;
    QTest::newRow("hidden, offset 15, flip") << QList<TileMap::TileData> { flipped, TileMap::TileData() }
                                             << QList<int> { 255, 0 } << QByteArray::fromHex("fff40000");
    QTest::newRow("tile 511 and 256")
        << QList<TileMap::TileData> { plain, plain } << QList<int> { 511, 256 } << QByteArray::fromHex("ff010001");
}

void TestMap::exportData()
{
    QFETCH(QList<TileMap::TileData>, cells);
    QFETCH(QList<int>, numbers);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    Fixture f(2, 1, 600);
    TileMap* layer = f.map->tileMap();
    layer->setCell(QPoint(0, 0), layer->withTile(cells[0], numbers[0]));
    layer->setCell(QPoint(1, 0), layer->withTile(cells[1], numbers[1]));
    f.map->objectMap()->setCell(QPoint(0, 0), cell(f.map->objectMap(), 9)); // never written
    const QString name = dir.filePath("level.map");
    QVERIFY(f.map->exportData(name));
    QCOMPARE(fileBytes(name), bytes);
}

void TestMap::exportRefusesCellsTheFileCannotKeep_data()
{
    QTest::addColumn<QList<Cell>>("cells");
    QTest::addColumn<bool>("insertFirstTile");
    QTest::addColumn<QString>("refusal");

    const QString tile = QStringLiteral("Tile %1 at column %2, row %3 does not fit the tile map file, which "
                                        "keeps tiles 1 to 512. Nothing was exported.");
    const QString offset = QStringLiteral("Palette offset %1 at column %2, row %3 does not fit the tile map "
                                          "file, which keeps offsets 0 to 15. Nothing was exported.");
    QTest::newRow("513th tile") << QList<Cell> { { QPoint(1, 1), 512 } } << false << tile.arg(513).arg(1).arg(1);
    QTest::newRow("the first of several, row by row")
        << QList<Cell> { { QPoint(2, 0), 511 }, { QPoint(1, 1), 1030 }, { QPoint(2, 1), 600 },
                         { QPoint(0, 1), 3, 16 } }
        << false << offset.arg(16).arg(0).arg(1);
    QTest::newRow("negative tile") << QList<Cell> { { QPoint(0, 0), -1 } } << false
                                   << tile.arg(0).arg(0).arg(0);
    QTest::newRow("offset 31") << QList<Cell> { { QPoint(2, 1), 4, 31 } } << false
                               << offset.arg(31).arg(2).arg(1);
    QTest::newRow("negative offset") << QList<Cell> { { QPoint(1, 0), 4, -1 } } << false
                                     << offset.arg(-1).arg(1).arg(0);
    // Painted with the last of 512 tiles, then a tile inserted before it:
    // the cell now holds the 513th tile (index 512), named as the tile dock
    // numbers it.
    QTest::newRow("after insert tile") << QList<Cell> { { QPoint(2, 1), 511 } } << true
                                       << tile.arg(513).arg(2).arg(1);
}

void TestMap::exportRefusesCellsTheFileCannotKeep()
{
    QFETCH(QList<Cell>, cells);
    QFETCH(bool, insertFirstTile);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    Fixture f(3, 2, 512);
    for (const Cell& c : cells)
        QVERIFY(f.map->tileMap()->setCell(c.at, cell(f.map->tileMap(), c.number, c.offset)));
    if (insertFirstTile)
        f.tiles->insertTile(0);
    QCOMPARE(f.map->exportRefusal(), refusal);

    // Nothing is made, and an older file stays as it was.
    const QString fresh = dir.filePath("fresh.map");
    QVERIFY(!f.map->exportData(fresh));
    QVERIFY(!QFile::exists(fresh));
    const QString older = dir.filePath("older.map");
    const QByteArray kept(12, 'k');
    QVERIFY(writeBytes(older, kept));
    QVERIFY(!f.map->exportData(older));
    QCOMPARE(fileBytes(older), kept);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "older.map" });
}

void TestMap::exportFailsWithoutLayerOrFolder()
{
    QTemporaryDir dir;
    Map bare(QStringLiteral("bare"), nullptr);
    QVERIFY(!bare.exportData(dir.filePath("bare.map")));
    QVERIFY(!QFile::exists(dir.filePath("bare.map")));

    Fixture f(2, 2);
    QVERIFY(!f.map->exportData(dir.filePath("missing/folder/level.map")));
}

void TestMap::exportReplacesAnExistingFileWhole()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("level.map");
    QVERIFY(writeBytes(name, QByteArray(100, 'x')));
    Fixture f(1, 1);
    f.map->tileMap()->setCell(QPoint(0, 0), cell(f.map->tileMap(), 2));
    QVERIFY(f.map->exportData(name));
    QCOMPARE(fileBytes(name), QByteArray::fromHex("0200"));
}

void TestMap::sizeLimits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fits");
    QTest::newRow("widest") << QSize(4096, 256) << true;
    QTest::newRow("highest") << QSize(256, 4096) << true;
    QTest::newRow("most cells, square") << QSize(1024, 1024) << true;
    QTest::newRow("smallest") << QSize(1, 1) << true;
    QTest::newRow("a column too wide") << QSize(4097, 32) << false;
    QTest::newRow("a row too high") << QSize(32, 4097) << false;
    QTest::newRow("one row of cells too many") << QSize(1025, 1024) << false;
    QTest::newRow("both sides at the limit") << QSize(4096, 4096) << false;
    QTest::newRow("beyond int cells") << QSize(65535, 65535) << false;
}

void TestMap::sizeLimits()
{
    QFETCH(QSize, size);
    QFETCH(bool, fits);
    QCOMPARE(Map::fitsLimits(size), fits);
}

QTEST_GUILESS_MAIN(TestMap)
#include "tst_map.moc"
