#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/numbering.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

#include <QMetaMethod>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Every signal a block list and its blocks send, in order.
struct Recorder
{
    QStringList log;

    void watch(MapObjects* list)
    {
        QObject::connect(list, &MapObjects::nameChanged,
                         [this](const QString& n) { log << "nameChanged(" + n + ")"; });
        QObject::connect(list, &MapObjects::animationsChanged, [this] { log << "animationsChanged()"; });
    }
    void watch(Animation* a)
    {
        QObject::connect(a, &Animation::nameChanged, [this](const QString&) { log << "block nameChanged"; });
        QObject::connect(a, &Animation::sizeChanged, [this](QSize) { log << "block sizeChanged"; });
        QObject::connect(a, &Animation::frameChanged, [this](int) { log << "block frameChanged"; });
        QObject::connect(a, &Animation::contentChanged, [this] { log << "block contentChanged"; });
        QObject::connect(a, &Animation::delayChanged, [this](int) { log << "block delayChanged"; });
    }
};

// A block whose single frame holds the given tile numbers in one row.
TileAnimation* block(MapObjects* list, const QList<int>& tiles, int frames = 1)
{
    TileAnimation* b = list->createTileAnimation("b");
    b->setTileSet(list->tileSet());
    b->setSize(QSize(int(tiles.size()), 1));
    for (int f = 0; f < frames; ++f) {
        AnimationFrame* frame = b->addFrame();
        for (int i = 0; i < tiles.size(); ++i) {
            AnimationFrame::Cell c;
            c.key = b->keyAt(tiles.at(i));
            c.offset = i + f;
            c.mirror = (i % 2) != 0;
            frame->setCell(0, i, c);
        }
    }
    return b;
}

QList<int> indexes(const TileAnimation* b, int frame = 0)
{
    QList<int> result;
    for (int column = 0; column < b->frame(frame)->size().width(); ++column)
        result << b->frame(frame)->numberAt(0, column);
    return result;
}

} // namespace

class TestMapObjects : public QObject
{
    Q_OBJECT

private slots:
    void newBlockList()
    {
        MapObjects list;
        QCOMPARE(list.name(), QString("Empty"));
        QVERIFY(!list.id().isNull());
        QVERIFY(list.tileSet().isNull());
        QVERIFY(list.animations().isEmpty());
        QVERIFY(MapObjects().id() != list.id());
    }

    void setName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same") << "Empty" << QStringList {};
        QTest::newRow("other") << "Doors" << QStringList { "nameChanged(Doors)" };
        QTest::newRow("empty") << "" << QStringList { "nameChanged()" };
    }
    void setName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        MapObjects list;
        Recorder recorder;
        recorder.watch(&list);
        list.setName(name);
        QCOMPARE(recorder.log, expected);
        QCOMPARE(list.name(), name);
    }

    void setTileSetRegistersTheList()
    {
        TileSet tiles(8, nullptr);
        auto* list = new MapObjects;
        list->setTileSet(&tiles);
        QCOMPARE(list->tileSet().data(), &tiles);
        QCOMPARE(tiles.blockLists().size(), 1);
        QCOMPARE(tiles.blockLists().value(list->id()).data(), list);

        // A second list on the same tile set sits beside the first.
        MapObjects other;
        other.setTileSet(&tiles);
        QCOMPARE(tiles.blockLists().size(), 2);
        QCOMPARE(tiles.blockLists().value(other.id()).data(), &other);

        // A deleted list leaves a null entry under its id.
        const QUuid id = list->id();
        delete list;
        QVERIFY(tiles.blockLists().contains(id));
        QVERIFY(tiles.blockLists().value(id).isNull());
    }

    void setTileSetKeepsTheReadId()
    {
        TileSet tiles(8, nullptr);
        MapObjects list;
        const QUuid stored = QUuid::createUuid();
        list.setId(stored);
        list.setTileSet(&tiles);
        QCOMPARE(tiles.blockLists().value(stored).data(), &list);
    }

    void nullTileSetRegistersNothing()
    {
        TileSet tiles(8, nullptr);
        MapObjects list;
        TileAnimation* b = block(&list, { 2, 9 });
        list.setTileSet(nullptr);
        QVERIFY(list.tileSet().isNull());
        QVERIFY(tiles.blockLists().isEmpty());
        emit tiles.tileSwapped(2, 9);
        QCOMPARE(indexes(b), (QList<int> { 2, 9 }));
    }

    // Block cells name their tiles by key: two tiles exchanged in place and
    // announced exchange the two numbers in every cell of every frame of
    // every block, keep offsets and transforms, and say nothing.
    void swapTilesRenumbersEveryCell()
    {
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* a = block(&list, { 2, 9, 3, 9, 2 }, 2);
        TileAnimation* b = block(&list, { 9, 0, 2 }, 3);
        TileAnimation* gone = block(&list, { 2 });
        delete gone; // its table entry is now null and is skipped
        const TileAnimation::State before = b->tileState();

        Recorder recorder;
        recorder.watch(&list);
        recorder.watch(a);
        recorder.watch(b);
        tiles.tiles().swapItemsAt(2, 9);
        emit tiles.tileSwapped(2, 9);

        QCOMPARE(recorder.log, QStringList {});
        for (int f = 0; f < 2; ++f)
            QCOMPARE(indexes(a, f), (QList<int> { 9, 2, 3, 2, 9 }));
        for (int f = 0; f < 3; ++f)
            QCOMPARE(indexes(b, f), (QList<int> { 2, 0, 9 }));
        for (int f = 0; f < 3; ++f) {
            for (int i = 0; i < 3; ++i) {
                const AnimationFrame::Cell was = before.frames.at(f).cells.at(0).at(i);
                const AnimationFrame::Cell now = b->frame(f)->cell(0, i);
                QCOMPARE(now.offset, was.offset);
                QCOMPARE(now.mirror, was.mirror);
                QCOMPARE(now.flip, was.flip);
                QCOMPARE(now.rotate, was.rotate);
                QCOMPARE(b->frame(f)->id(), before.frames.at(f).id);
            }
        }
    }

    // The blocks follow a tile move, silently, as they follow a swap: they
    // show the same tiles as before. A list given the tile set twice follows
    // it once.
    void moveTileIsFollowed_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("expected");
        // Cells showing tiles 0..6 in order, and 9, past the set.
        QTest::newRow("5 to 2") << 5 << 2 << QList<int> { 0, 1, 3, 4, 5, 2, 6, 9 };
        QTest::newRow("2 to 5") << 2 << 5 << QList<int> { 0, 1, 5, 2, 3, 4, 6, 9 };
        QTest::newRow("first to last") << 0 << 6 << QList<int> { 6, 0, 1, 2, 3, 4, 5, 9 };
        QTest::newRow("last to first") << 6 << 0 << QList<int> { 1, 2, 3, 4, 5, 6, 0, 9 };
        QTest::newRow("same") << 3 << 3 << QList<int> { 0, 1, 2, 3, 4, 5, 6, 9 };
    }
    void moveTileIsFollowed()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, expected);
        TileSet tiles(7, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 0, 1, 2, 3, 4, 5, 6, 9 }, 2);
        Recorder recorder;
        recorder.watch(&list);
        recorder.watch(b);
        tiles.moveTile(from, to);
        QCOMPARE(indexes(b, 0), expected);
        QCOMPARE(indexes(b, 1), expected);
        QCOMPARE(recorder.log, QStringList {});
    }

    // The list follows a move made in place (the tile picker's) once it is
    // announced, whoever announces it.
    void announcedMoveIsFollowed()
    {
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 2, 9, 12, 3 });
        tiles.tiles().move(12, 2);
        emit tiles.tileMoved(12, 2);
        QCOMPARE(indexes(b), (QList<int> { 3, 10, 2, 4 }));
    }

    // A move writes no frame row: a block's state taken before (an undo
    // step's) shares every row, and the cells show their tiles' numbers of
    // now.
    void moveTileLeavesUntouchedFrameRowsShared()
    {
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = list.createTileAnimation("b");
        b->setSize(QSize(2, 3));
        const QList<QList<int>> frames { { 1, 1, 8, 9, 1, 1 }, { 1, 1, 1, 1, 1, 1 } };
        for (const QList<int>& numbers : frames) {
            AnimationFrame* frame = b->addFrame();
            for (int i = 0; i < numbers.size(); ++i)
                frame->setCell(i / 2, i % 2,
                               AnimationFrame::Cell { i, false, true, false, b->keyAt(numbers.at(i)) });
        }
        const TileAnimation::State before = b->tileState();

        tiles.moveTile(9, 7);
        const TileAnimation::State after = b->tileState();

        const AnimationFrame::Cells& moved = after.frames.at(0).cells;
        QCOMPARE(b->frame(0)->numberAt(1, 0), 9);
        QCOMPARE(b->frame(0)->numberAt(1, 1), 7);
        QCOMPARE(tiles.shownNumberOf(moved.at(1).at(1).key), 7);
        QCOMPARE(moved.at(1).at(1).offset, 3);
        QVERIFY(moved.at(1).isSharedWith(before.frames.at(0).cells.at(1)));
        QVERIFY(moved.at(0).isSharedWith(before.frames.at(0).cells.at(0)));
        QVERIFY(moved.at(2).isSharedWith(before.frames.at(0).cells.at(2)));
        QVERIFY(after.frames.at(1).cells.isSharedWith(before.frames.at(1).cells));
        QCOMPARE(after.frames.at(1).cells, before.frames.at(1).cells);
    }

    // Blocks follow inserts and deletes as map layers do, so that every cell
    // keeps showing its tile; a cell of the deleted tile shows tile 0.
    void insertAndDeleteFollowTiles()
    {
        TileSet tiles(8, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 1, 4, 7 });
        QSignalSpy changed(b, &Animation::contentChanged);
        tiles.insertTile(0);
        QCOMPARE(indexes(b), (QList<int> { 2, 5, 8 }));
        tiles.deleteTile(5);
        QCOMPARE(indexes(b), (QList<int> { 2, 0, 7 }));
        // Silent, as a swap is.
        QCOMPARE(changed.count(), 0);
    }

    // A move renumbers cells showing a deleted tile's stand-in as the
    // stand-in moves, and leaves cells naming another set's tile as written.
    void moveFollowsStandInsAndLeavesOtherSetsCells()
    {
        TileSet tiles(8, nullptr);
        TileSet other(8, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 1, 4, 7 });
        AnimationFrame::Cells cells = b->frame(0)->cells();
        // A cell naming another set's tile, which this set never had, shows
        // tile 0; one naming the key kept for number 30, past the set, shows
        // 30: neither follows this set's steps.
        AnimationFrame::Cell foreign;
        foreign.key = other.tile(3)->key();
        cells[0].append(foreign);
        AnimationFrame::Cell kept;
        kept.key = Numbering::numberKey(30);
        cells[0].append(kept);
        b->setSize(QSize(5, 1));
        b->frame(0)->setCells(cells);
        QCOMPARE(indexes(b), (QList<int> { 1, 4, 7, 0, 30 }));

        tiles.deleteTile(4);
        QCOMPARE(indexes(b), (QList<int> { 1, 0, 6, 0, 30 }));
        tiles.moveTile(0, 5);
        QCOMPARE(indexes(b), (QList<int> { 0, 5, 6, 0, 30 }));
        tiles.moveTile(5, 3);
        QCOMPARE(indexes(b), (QList<int> { 0, 3, 6, 0, 30 }));
        QCOMPARE(b->frame(0)->cell(0, 3).key, other.tile(3)->key());
        QCOMPARE(b->frame(0)->cell(0, 4).key, Numbering::numberKey(30));
    }

    // The undo and redo of a move renumber the blocks before the set says
    // it is restored, and announce those whose numbers changed alone.
    void restoredMoveIsFollowedAndAnnounced()
    {
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* moved = block(&list, { 2, 9, 12, 3 });
        TileAnimation* kept = block(&list, { 0, 1, 14 });
        QSignalSpy movedChanged(moved, &Animation::contentChanged);
        QSignalSpy keptChanged(kept, &Animation::contentChanged);
        QList<int> atRestored;
        connect(&tiles, &TileSet::restored, this, [&] { atRestored = indexes(moved); });

        QVERIFY(tiles.restoreMove(12, 2));
        QCOMPARE(indexes(moved), (QList<int> { 3, 10, 2, 4 }));
        QCOMPARE(atRestored, indexes(moved));
        QCOMPARE(indexes(kept), (QList<int> { 0, 1, 14 }));
        QCOMPARE(movedChanged.count(), 1);
        QCOMPARE(keptChanged.count(), 0);

        QVERIFY(tiles.restoreMove(2, 12));
        QCOMPARE(indexes(moved), (QList<int> { 2, 9, 12, 3 }));
        QCOMPARE(movedChanged.count(), 2);
        QCOMPARE(keptChanged.count(), 0);
    }

    // A block deleted straight, between two steps of the set, is passed by:
    // the others still follow and are announced.
    void blockDeletedBetweenStepsIsPassedBy()
    {
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* moved = block(&list, { 2, 9, 12, 3 });
        TileAnimation* gone = block(&list, { 12, 4 });
        QVERIFY(tiles.restoreMove(12, 2));
        delete gone;
        QSignalSpy movedChanged(moved, &Animation::contentChanged);
        QVERIFY(tiles.restoreMove(2, 12));
        QCOMPARE(indexes(moved), (QList<int> { 2, 9, 12, 3 }));
        QCOMPARE(movedChanged.count(), 1);
    }

    // An undo announces a block whose cells it gives other numbers than
    // they showed right before it: renumbered by a move, a block changes
    // back with the move's undo, whether or not it was read in between.
    void restoredMoveAnnouncesWhatWasShown_data()
    {
        QTest::addColumn<bool>("readBetween");
        QTest::addColumn<int>("announced");
        QTest::newRow("read after the move") << true << 1;
        QTest::newRow("not read since") << false << 1;
    }
    void restoredMoveAnnouncesWhatWasShown()
    {
        QFETCH(bool, readBetween);
        QFETCH(int, announced);
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 2, 9, 12, 3 });
        QSignalSpy changed(b, &Animation::contentChanged);
        tiles.moveTile(12, 2);
        if (readBetween)
            QCOMPARE(indexes(b), (QList<int> { 3, 10, 2, 4 }));
        QCOMPARE(changed.count(), 0);
        QVERIFY(tiles.restoreMove(2, 12));
        QCOMPARE(changed.count(), announced);
        QCOMPARE(indexes(b), (QList<int> { 2, 9, 12, 3 }));
    }

    // An undo or redo announces a block only when its cells show otherwise
    // after it than before it, once all blocks are renumbered: a block
    // written or resized since it was last read, whose numbers the step
    // leaves, says nothing; one it renumbers says so once, its listener
    // reading the final numbers.
    void restoresAnnounceWhatTheyChange_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("move"); // restoreMove, else restoreTiles
        QTest::addColumn<QList<QList<int>>>("announced");
        for (const bool move : { true, false }) {
            const char* restore = move ? "move" : "tiles";
            QTest::addRow("%s: written since read", restore) << "written" << move << QList<QList<int>>();
            QTest::addRow("%s: resized since read", restore) << "resized" << move << QList<QList<int>>();
            QTest::addRow("%s: made, written, not read", restore) << "made" << move << QList<QList<int>>();
        }
        QTest::newRow("move: renumbered") << "renumbered" << true << QList<QList<int>> { { 3, 10 } };
        QTest::newRow("tiles: renumbered") << "renumbered" << false << QList<QList<int>> { { 1, 8 } };
    }
    void restoresAnnounceWhatTheyChange()
    {
        QFETCH(QString, history);
        QFETCH(bool, move);
        QFETCH(QList<QList<int>>, announced);
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 2, 9 });
        QCOMPARE(indexes(b), (QList<int> { 2, 9 }));
        const QList<Tile*> order = tiles.tiles();
        if (history == "written") {
            AnimationFrame::Cells cells = b->frame(0)->cells();
            cells[0][0].key = tiles.keyFor(5);
            b->frame(0)->writeCells(cells);
        } else if (history == "resized") {
            b->setSize(QSize(3, 1));
        } else if (history == "made") {
            b = list.createTileAnimation("made");
            b->setTileSet(&tiles);
            b->setSize(QSize(2, 1));
            AnimationFrame::Cells cells = b->addFrame()->cells();
            cells[0][0].key = tiles.keyFor(4);
            b->frame(0)->writeCells(cells);
        }
        QList<QList<int>> heard;
        connect(b, &Animation::contentChanged, this, [&] { heard << indexes(b); });
        if (history == "renumbered" && move)
            QVERIFY(tiles.restoreMove(12, 2));
        else if (move)
            QVERIFY(tiles.restoreMove(12, 14));
        else if (history == "renumbered")
            tiles.restoreTiles(order.mid(1), {}, 0);
        else
            tiles.restoreTiles(order);
        QCOMPARE(heard, announced);
        for (int column = 0; column < b->width(); ++column)
            QCOMPARE(b->frame(0)->numberAt(0, column), tiles.shownNumberOf(b->frame(0)->cell(0, column).key));
    }

    // Whatever the history of moves, inserts and deletes, their undos and
    // redos, writes of cells, frames and sizes, and reads, an undo or redo
    // announces exactly the blocks whose cells show otherwise right after
    // it than right before it (as the set's numbering gives their keys'
    // numbers, read without a look at the frames), each once, and each
    // listener reads the final numbers. In a large set with short moves
    // most steps renumber none of most blocks' numbers.
    void restoresAnnounceExactlyWhatTheyChange_data()
    {
        QTest::addColumn<int>("tileCount");
        QTest::addColumn<int>("reach"); // how far a move goes at most
        QTest::newRow("60 tiles, any move") << 60 << 60;
        QTest::newRow("1024 tiles, short moves") << 1024 << 24;
    }
    void restoresAnnounceExactlyWhatTheyChange()
    {
        QFETCH(int, tileCount);
        QFETCH(int, reach);
        const auto shownBySet = [](const TileSet& tiles, const TileAnimation* b) {
            QList<QList<int>> shown;
            for (int f = 0; f < b->frameCount(); ++f) {
                QList<int> numbers;
                for (const QList<AnimationFrame::Cell>& row : b->frame(f)->cells()) {
                    for (const AnimationFrame::Cell& cell : row)
                        numbers << tiles.shownNumberOf(cell.key);
                }
                shown << numbers;
            }
            return shown;
        };
        const auto read = [](const TileAnimation* b) {
            QList<QList<int>> shown;
            for (int f = 0; f < b->frameCount(); ++f) {
                QList<int> numbers;
                const AnimationFrame* frame = b->frame(f);
                for (int r = 0; r < frame->cells().size(); ++r) {
                    for (int c = 0; c < frame->cells().at(r).size(); ++c)
                        numbers << frame->numberAt(r, c);
                }
                shown << numbers;
            }
            return shown;
        };
        for (quint32 seed = 1; seed <= 80; ++seed) {
            QRandomGenerator random(seed);
            TileSet tiles(tileCount, nullptr);
            MapObjects list;
            list.setTileSet(&tiles);
            QList<TileAnimation*> blocks;
            for (int n = 0; n < 6; ++n) {
                QList<int> numbers;
                for (int i = 0, count = 1 + random.bounded(3); i < count; ++i)
                    numbers << random.bounded(tileCount + 4);
                blocks << block(&list, numbers, 1 + random.bounded(3));
            }
            QList<QList<Tile*>> orders { tiles.tiles() };
            for (int step = 0; step < 150; ++step) {
                const int count = tiles.tileCount();
                const int from = random.bounded(count);
                const int to = reach >= count
                    ? random.bounded(count)
                    : std::clamp(from - reach + random.bounded(2 * reach + 1), 0, count - 1);
                TileAnimation* b = blocks.at(random.bounded(blocks.size()));
                AnimationFrame* frame = b->frame(random.bounded(b->frameCount()));
                const int column = random.bounded(b->width());
                AnimationFrame::Cell cell = frame->cell(0, column);
                cell.key = tiles.keyFor(random.bounded(count + 2));
                const int what = random.bounded(24);
                if (what < 9) {
                    QList<QList<QList<int>>> before;
                    QList<QList<QList<QList<int>>>> heard(blocks.size());
                    std::vector<QMetaObject::Connection> listening;
                    for (qsizetype i = 0; i < blocks.size(); ++i) {
                        const TileAnimation* each = blocks.at(i);
                        before << shownBySet(tiles, each);
                        listening.push_back(connect(each, &Animation::contentChanged, this,
                                                    [&heard, &read, each, i] { heard[i] << read(each); }));
                    }
                    if (what < 6)
                        tiles.restoreMove(from, to);
                    else
                        tiles.restoreTiles(orders.at(random.bounded(orders.size())));
                    for (const QMetaObject::Connection& connection : listening)
                        disconnect(connection);
                    for (qsizetype i = 0; i < blocks.size(); ++i) {
                        const QList<QList<int>> after = read(blocks.at(i));
                        const QList<QList<QList<int>>> expected = after == before.at(i)
                            ? QList<QList<QList<int>>>()
                            : QList<QList<QList<int>>> { after };
                        if (heard.at(i) != expected || after != shownBySet(tiles, blocks.at(i)))
                            QFAIL(qPrintable(QStringLiteral("seed %1, step %2: block %3 announced %4 times, "
                                                            "%5 expected")
                                                 .arg(seed)
                                                 .arg(step)
                                                 .arg(i)
                                                 .arg(heard.at(i).size())
                                                 .arg(expected.size())));
                    }
                } else if (what < 12) {
                    tiles.moveTile(from, to);
                } else if (what < 13 && count > tileCount / 2) {
                    tiles.deleteTile(from);
                    orders << tiles.tiles();
                } else if (what < 14) {
                    tiles.insertTile(from);
                    orders << tiles.tiles();
                } else if (what < 16) {
                    frame->setCell(0, column, cell);
                } else if (what < 18) {
                    AnimationFrame::Cells cells = frame->cells();
                    cells[0][column] = cell;
                    frame->writeCells(cells);
                } else if (what < 19) {
                    b->setSize(QSize(1 + random.bounded(4), 1));
                } else if (what < 20) {
                    b->addFrame()->setCell(0, column, cell);
                } else if (what < 21) {
                    b->deleteFrame(random.bounded(b->frameCount()));
                } else {
                    read(b);
                }
            }
        }
    }

    // Keys lying far apart (tiles made long after the others) are held in
    // the set's table by key and followed as closely lying ones are.
    void tilesOfFarApartKeysAreFollowed()
    {
        TileSet tiles(8, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 1, 4, 7 });
        for (int i = 0; i < 100000; ++i)
            Numbering::newKey();
        tiles.insertTile(0);
        QCOMPARE(tiles.shownTable().find(tiles.tile(0)->key()), 0);
        QCOMPARE(tiles.shownTable().find(tiles.tile(8)->key()), 8);
        QCOMPARE(indexes(b), (QList<int> { 2, 5, 8 }));
        tiles.moveTile(0, 8);
        QCOMPARE(indexes(b), (QList<int> { 1, 4, 7 }));
        tiles.moveTile(7, 0);
        QCOMPARE(indexes(b), (QList<int> { 2, 5, 0 }));
        QVERIFY(tiles.restoreMove(0, 7));
        QCOMPARE(indexes(b), (QList<int> { 1, 4, 7 }));
        tiles.deleteTile(1);
        QCOMPARE(indexes(b), (QList<int> { 0, 3, 6 }));
    }

    // A set whose keys lie far apart, tiles made elsewhere between its own
    // (other sets, other projects of the run): whatever moves, inserts,
    // deletes and undos of them, read between or not, every map cell and
    // block cell shows the place of its tile, or while that is deleted of
    // the first of its stand-ins in the set, and the set's tables hold
    // every key it knows.
    void farApartKeysReadAsTheirTiles()
    {
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QRandomGenerator random(seed);
            TileSet tiles(24, nullptr);
            MapObjects list;
            list.setTileSet(&tiles);
            TileMap map(10, 6);
            map.setTileSet(&tiles);
            QList<TileAnimation*> blocks;
            const auto makeElsewhere = [&random] {
                for (int i = 0, count = random.bounded(2000, 9000); i < count; ++i)
                    Numbering::newKey();
            };
            const auto writeCells = [&] {
                TileMap::Rows rows = map.tiles();
                for (QList<TileMap::TileData>& row : rows) {
                    for (TileMap::TileData& cell : row) {
                        if (random.bounded(3) == 0)
                            cell = map.withTile(cell, random.bounded(tiles.tileCount()));
                    }
                }
                map.setTiles(rows);
                QList<int> numbers;
                for (int i = 0, count = 1 + random.bounded(5); i < count; ++i)
                    numbers << random.bounded(tiles.tileCount());
                blocks << block(&list, numbers, 1 + random.bounded(2));
            };
            writeCells();
            makeElsewhere();
            tiles.insertTile(random.bounded(tiles.tileCount()));
            writeCells();
            // The place of the key's tile, or of its stand-ins' first in the
            // set, by the order of the tiles alone.
            const auto shown = [&tiles](quint32 key) {
                for (int link = 0; link < 1000 && key != 0; ++link) {
                    for (int number = 0; number < tiles.tileCount(); ++number) {
                        if (tiles.tile(number)->key() == key)
                            return number;
                    }
                    key = tiles.standInOf(key);
                }
                return 0;
            };
            const auto check = [&](const QString& when) {
                const QHash<quint32, int> known = tiles.shownNumbers();
                quint32 least = ~0u;
                quint32 most = 0;
                for (auto it = known.cbegin(); it != known.cend(); ++it) {
                    least = std::min(least, it.key());
                    most = std::max(most, it.key());
                    QVERIFY2(tiles.shownTable().find(it.key()) == shown(it.key()), qPrintable(when));
                    const int place = tiles.tile(shown(it.key()))->key() == it.key() ? shown(it.key()) : -1;
                    QVERIFY2(tiles.placeOf(it.key()) == place, qPrintable(when));
                }
                // The keys do lie apart.
                QVERIFY2(quint64(most - least) > quint64(known.size()) * 4 + 1024, qPrintable(when));
                for (int y = 0; y < map.height(); ++y) {
                    for (int x = 0; x < map.width(); ++x)
                        QVERIFY2(map.numberAt(x, y) == shown(map.tiles().at(y).at(x).key), qPrintable(when));
                }
                for (const TileAnimation* b : std::as_const(blocks)) {
                    for (const QPointer<AnimationFrame>& frame : b->frames()) {
                        const AnimationFrame::Cells& cells = std::as_const(*frame).cells();
                        for (int column = 0; column < cells.at(0).size(); ++column) {
                            QVERIFY2(frame->numberAt(0, column) == shown(cells.at(0).at(column).key),
                                     qPrintable(when));
                        }
                    }
                }
            };
            // The steps taken, for their undo: a move's places, or the
            // tiles before any other step.
            struct Done
            {
                int from = -1;
                int to = -1;
                QList<Tile*> before;
            };
            QList<Done> done;
            for (int step = 0; step < 60; ++step) {
                const int count = tiles.tileCount();
                const QString when = QStringLiteral("seed %1, step %2").arg(seed).arg(step);
                switch (random.bounded(7)) {
                case 0:
                    makeElsewhere();
                    break;
                case 1:
                    done.append({ -1, -1, tiles.tiles() });
                    tiles.insertTile(random.bounded(count));
                    break;
                case 2:
                    if (count > 4) {
                        done.append({ -1, -1, tiles.tiles() });
                        tiles.deleteTile(random.bounded(3) == 0 ? 0 : random.bounded(count));
                    }
                    break;
                case 3:
                case 4: {
                    const int from = random.bounded(count);
                    const int to = random.bounded(count);
                    if (from != to) {
                        tiles.moveTile(from, to);
                        done.append({ from, to, {} });
                    }
                    break;
                }
                case 5:
                    if (!done.isEmpty()) {
                        const Done last = done.takeLast();
                        if (last.from >= 0)
                            QVERIFY(tiles.restoreMove(last.to, last.from));
                        else
                            tiles.restoreTiles(last.before);
                    }
                    break;
                default:
                    writeCells();
                    break;
                }
                if (random.bounded(2) == 0)
                    check(when);
            }
            check(QStringLiteral("seed %1, at the end").arg(seed));
            while (!done.isEmpty()) {
                const Done last = done.takeLast();
                if (last.from >= 0)
                    QVERIFY(tiles.restoreMove(last.to, last.from));
                else
                    tiles.restoreTiles(last.before);
                if (random.bounded(2) == 0)
                    check(QStringLiteral("seed %1, undoing").arg(seed));
            }
            check(QStringLiteral("seed %1, all undone").arg(seed));
        }
    }

    // Whatever order of moves, their undos and redos, inserts and deletes,
    // read between or not, every block cell shows the number its set gives
    // its key: a move that passes a block by renumbered none of its cells.
    void blocksFollowAnyHistoryOfMoves()
    {
        for (quint32 seed = 1; seed <= 60; ++seed) {
            QRandomGenerator random(seed);
            TileSet tiles(300, nullptr);
            MapObjects list;
            list.setTileSet(&tiles);
            QList<TileAnimation*> blocks;
            for (int n = 0; n < 10; ++n) {
                QList<int> numbers;
                // Most blocks on a few nearby tiles, as maps use them; one a
                // number past the set.
                const int around = random.bounded(300);
                for (int i = 0, count = 1 + random.bounded(5); i < count; ++i)
                    numbers << std::clamp(around + random.bounded(-20, 21), 0, 299);
                if (n == 0)
                    numbers << 400;
                blocks << block(&list, numbers, 1 + random.bounded(3));
            }
            const auto check = [&](int step) {
                for (const TileAnimation* b : std::as_const(blocks)) {
                    for (const QPointer<AnimationFrame>& frame : b->frames()) {
                        const AnimationFrame::Cells& cells = std::as_const(*frame).cells();
                        for (int column = 0; column < cells.at(0).size(); ++column) {
                            if (frame->numberAt(0, column) != tiles.shownNumberOf(cells.at(0).at(column).key)) {
                                qWarning("seed %u, step %d", seed, step);
                                return false;
                            }
                        }
                    }
                }
                return true;
            };
            for (int step = 0; step < 200; ++step) {
                const int count = tiles.tileCount();
                const int from = random.bounded(count);
                // Most moves short, as a user drags a tile along the list.
                const int to = random.bounded(4) == 0
                    ? random.bounded(count)
                    : std::clamp(from + random.bounded(-40, 41), 0, count - 1);
                const int what = random.bounded(20);
                if (what < 14)
                    tiles.restoreMove(from, to);
                else if (what < 17)
                    tiles.moveTile(from, to);
                else if (what < 18 && count > 200)
                    tiles.deleteTile(from);
                else if (what < 19)
                    tiles.insertTile(from);
                if (random.bounded(3) == 0)
                    QVERIFY(check(step));
            }
            QVERIFY(check(-1));
        }
    }

    // Whatever the history of moves, their undos and redos, writes of
    // cells and frames and reads, an undo or redo announces every block
    // whose numbers, read right after it, differ from those read right
    // before: what a block keeps of its frames' numbers never outlives a
    // write of them. In a large set with short moves most steps renumber
    // none of most blocks' numbers.
    void restoresAnnounceEveryBlockTheyRenumber_data()
    {
        QTest::addColumn<int>("tileCount");
        QTest::addColumn<int>("reach"); // how far a move goes at most
        QTest::newRow("60 tiles, any move") << 60 << 60;
        QTest::newRow("1024 tiles, short moves") << 1024 << 24;
    }

    void restoresAnnounceEveryBlockTheyRenumber()
    {
        QFETCH(int, tileCount);
        QFETCH(int, reach);
        for (quint32 seed = 1; seed <= 80; ++seed) {
            QRandomGenerator random(seed);
            TileSet tiles(tileCount, nullptr);
            MapObjects list;
            list.setTileSet(&tiles);
            QList<TileAnimation*> blocks;
            for (int n = 0; n < 6; ++n) {
                QList<int> numbers;
                for (int i = 0, count = 1 + random.bounded(3); i < count; ++i)
                    numbers << random.bounded(tileCount);
                blocks << block(&list, numbers, 1 + random.bounded(3));
            }
            const auto shown = [](const TileAnimation* b) {
                QList<QList<int>> numbers;
                for (int f = 0; f < b->frameCount(); ++f)
                    numbers << indexes(b, f);
                return numbers;
            };
            for (int step = 0; step < 150; ++step) {
                const int count = tiles.tileCount();
                const int from = random.bounded(count);
                const int to = reach >= count
                    ? random.bounded(count)
                    : std::clamp(from - reach + random.bounded(2 * reach + 1), 0, count - 1);
                TileAnimation* b = blocks.at(random.bounded(blocks.size()));
                AnimationFrame* frame = b->frame(random.bounded(b->frameCount()));
                const int column = random.bounded(b->width());
                AnimationFrame::Cell cell = frame->cell(0, column);
                cell.key = tiles.keyFor(random.bounded(count));
                const int what = random.bounded(20);
                if (what < 9) {
                    QList<QList<QList<int>>> before;
                    std::vector<std::unique_ptr<QSignalSpy>> announced;
                    for (const TileAnimation* each : std::as_const(blocks)) {
                        before << shown(each);
                        announced.push_back(std::make_unique<QSignalSpy>(each, &Animation::contentChanged));
                    }
                    tiles.restoreMove(from, to);
                    for (qsizetype i = 0; i < blocks.size(); ++i) {
                        if (shown(blocks.at(i)) != before.at(i) && announced.at(size_t(i))->isEmpty())
                            QFAIL(qPrintable(QStringLiteral("seed %1, step %2: block %3 renumbered unannounced")
                                                 .arg(seed)
                                                 .arg(step)
                                                 .arg(i)));
                    }
                } else if (what < 12) {
                    tiles.moveTile(from, to);
                } else if (what < 15) {
                    frame->setCell(0, column, cell);
                } else if (what < 17) {
                    AnimationFrame::Cells cells = std::as_const(*frame).cells();
                    cells[0][column] = cell;
                    frame->setCells(cells);
                } else if (what < 18) {
                    b->addFrame()->setCell(0, column, cell);
                } else if (what < 19) {
                    b->deleteFrame(random.bounded(b->frameCount()));
                } else {
                    shown(b);
                }
            }
        }
    }

    // A block of the list given another set follows that set, not the
    // list's: a cell of it naming a tile of the list's set, which its own
    // set never had, shows tile 0 and keeps its key, also through the list's
    // renumbering of an undone move.
    void blockOfAnotherSetKeepsItsNumbers()
    {
        TileSet tiles(8, nullptr);
        TileSet other(8, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        TileAnimation* b = list.createTileAnimation("b");
        b->setTileSet(&other);
        b->setSize(QSize(3, 1));
        AnimationFrame* frame = b->addFrame();
        AnimationFrame::Cells cells(1, QList<AnimationFrame::Cell>(3));
        cells[0][0].key = other.tile(1)->key();
        cells[0][1].key = other.tile(5)->key();
        const quint32 listTile = tiles.tile(1)->key();
        cells[0][2].key = listTile;
        frame->setCells(cells);
        QCOMPARE(indexes(b), (QList<int> { 1, 5, 0 }));
        tiles.moveTile(1, 5);
        QCOMPARE(indexes(b), (QList<int> { 1, 5, 0 }));
        QVERIFY(tiles.restoreMove(5, 1));
        QCOMPARE(indexes(b), (QList<int> { 1, 5, 0 }));
        other.moveTile(1, 5);
        QCOMPARE(indexes(b), (QList<int> { 5, 4, 0 }));
        QCOMPARE(frame->cell(0, 2).key, listTile);
    }

    void setTileSetTwiceSwapsOnce()
    {
        TileSet tiles(16, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        list.setTileSet(&tiles);
        TileAnimation* b = block(&list, { 2, 9 });
        tiles.tiles().swapItemsAt(2, 9);
        emit tiles.tileSwapped(2, 9);
        QCOMPARE(indexes(b), (QList<int> { 9, 2 }));
        QCOMPARE(tiles.blockLists().size(), 1);
    }

    void createTileAnimation()
    {
        TileSet tiles(8, nullptr);
        MapObjects list;
        list.setTileSet(&tiles);
        Recorder recorder;
        recorder.watch(&list);
        QPointer<TileAnimation> b = list.createTileAnimation("Spikes");
        QCOMPARE(recorder.log, QStringList { "animationsChanged()" });
        QVERIFY(b);
        QCOMPARE(b->name(), QString("Spikes"));
        QCOMPARE(b->frameCount(), 0);
        QVERIFY(b->tileSet().isNull());
        QCOMPARE(b->parent(), &list);
        QCOMPARE(list.animations().size(), 1);
        QCOMPARE(list.animations().value(b->id()), b);
    }

    // The table is shared: editors and readers add, replace and remove
    // blocks directly; lookups skip blocks that are gone.
    void addRemoveAndLookUp()
    {
        MapObjects list;
        QPointer<TileAnimation> first = list.createTileAnimation("one");
        QPointer<TileAnimation> second = list.createTileAnimation("two");
        QCOMPARE(list.animation(first->id()), first.data());
        QCOMPARE(list.animation(second->id()), second.data());
        QCOMPARE(list.animation(QUuid::createUuid()), nullptr);
        QCOMPARE(list.animation(QUuid()), nullptr);

        // A reader's block under an id already listed replaces the entry.
        auto* read = new TileAnimation(&list);
        read->setId(first->id());
        list.animations().insert(read->id(), read);
        QCOMPARE(list.animations().size(), 2);
        QCOMPARE(list.animation(first->id()), read);

        // Taken out by the editor.
        const QUuid secondId = second->id();
        delete list.animations().take(secondId).data();
        QCOMPARE(list.animation(secondId), nullptr);
        QCOMPARE(list.animations().size(), 1);

        // Deleted elsewhere: the entry stays but the lookup gives null.
        const QUuid readId = read->id();
        delete read;
        QVERIFY(list.animations().contains(readId));
        QCOMPARE(list.animation(readId), nullptr);
    }

    void blocksDieWithTheList()
    {
        auto* list = new MapObjects;
        QPointer<TileAnimation> b = list->createTileAnimation("x");
        b->addFrame();
        QPointer<AnimationFrame> frame = b->frame(0);
        delete list;
        QVERIFY(b.isNull());
        QVERIFY(frame.isNull());
    }

    void metaObjectInterface()
    {
        const QMetaObject& meta = MapObjects::staticMetaObject;
        const QByteArrayList expected { "nameChanged(QString)", "animationsChanged()",
                                        "createTileAnimation(QString)", "setName(QString)",
                                        "setTileSet(QPointer<TileSet>)" };
        const QList<QByteArrayList> names { { "name" }, {}, { "name" }, { "name" }, { "tiles" } };
        QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaMethod m = meta.method(meta.methodOffset() + i);
            QCOMPARE(m.methodSignature(), expected.at(i));
            QCOMPARE(m.parameterNames(), names.at(i));
        }
        QCOMPARE(QByteArray(meta.method(meta.methodOffset() + 2).typeName()),
                 QByteArray("QPointer<TileAnimation>"));

        // The tile set travels through a queued call by value.
        MapObjects list;
        TileSet tiles(4, nullptr);
        QVERIFY(QMetaObject::invokeMethod(&list, "setTileSet", Qt::QueuedConnection,
                                          Q_ARG(QPointer<TileSet>, QPointer<TileSet>(&tiles))));
        QCoreApplication::processEvents();
        QCOMPARE(list.tileSet().data(), &tiles);
    }
};

QTEST_MAIN(TestMapObjects)
#include "tst_mapobjects.moc"
