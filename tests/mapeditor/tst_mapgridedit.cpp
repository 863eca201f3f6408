/*
 * Checks the map grid's editing operations through their visible results: layer cells, placed
 * objects, undo texts, clipboard contents and signals. Each test builds its own Fixture, prepares
 * a selection or a script of steps, drives the grid by direct call, by slot name or through its
 * context menu, then compares the map with cells worked out independently. Functions ending in
 * _data supply the rows for the test of the same name. Tests share no map state, but the clipboard
 * outlives each of them, so a test that reads it has to write it first.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <list>
#include <memory>
#include <vector>

#include "mapeditor/scopedmapedit.h"
#include "model/animatedblocks.h"
#include "model/palette.h"
#include "model/tileset.h"
#include "support/mapfixture.h"
#include "undo/mapeditcommand.h"

using MapEditor::MapGrid;
using MapTest::Fixture;

namespace {

// Gives back an empty array both when the clipboard holds no data and when it holds another
// format, so a missing copy shows up as a failed comparison, not as a null access.
QByteArray clipboardCells()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(TileMap::MimeType)) : QByteArray();
}

// Stores the bytes as plain text, so that the clipboard's text() can read them back. The clipboard
// takes ownership of the QMimeData, which is why nothing deletes it here.
void putOnClipboard(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The cell that Cut and Clear must leave behind: tile 0 with that tile's own palette offset,
// marked visible. It is built separately from the cell that new rows and columns get, which the
// tests take from withTile() on a default cell.
TileMap::TileData clearedCell(const Fixture& f)
{
    TileMap::TileData cell;
    cell.key = f.tiles->keyFor(0);
    cell.paletteOffset = f.tiles->tilePaletteOffset(0);
    cell.visible = true;
    return cell;
}

// Keeps the order of the map's sprite list, so comparisons with the expected lists check the order
// as well as the positions.
QList<QPoint> spritePositions(const Map* map)
{
    QList<QPoint> positions;
    for (const Map::PlacedSprite& sprite : map->sprites())
        positions.append(QPoint(sprite.x, sprite.y));
    return positions;
}

// A placement whose object is gone still yields an entry, a null QRect. The list then differs from
// the expected one instead of silently getting shorter.
QList<QRect> placementAreas(const Map* map)
{
    QList<QRect> areas;
    for (const QPointer<AnimationProperties>& placement : map->animatedBlocks()->animations())
        areas.append(placement ? placement->area() : QRect());
    return areas;
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order of declaration. A table
// function is tied to its test only by the _data suffix, so the two have to be renamed together.
class TestMapGridEdit : public QObject
{
    Q_OBJECT

private slots:
    void transaction_data();
    void transaction();
    void noChangeKeepsTheCleanState();
    void laterEditsCompareWithTheLastState();
    void rowsAndColumns_data();
    void rowsAndColumns();
    void limits_data();
    void limits();
    void resizeBeyondTheLimits_data();
    void resizeBeyondTheLimits();
    void oneCellStepSharesUntouchedRows();
    void copy_data();
    void copy();
    void cut();
    void emptySelectionDoesNothing();
    void fill();
    void clear();
    void copyAsImage_data();
    void copyAsImage();
    void copyAsImageWithoutPalette();
    void copyToNewMap();
    void undoRedo_data();
    void undoRedo();
};

void TestMapGridEdit::transaction_data()
{
    // The script is split at single spaces, so an edit text in it cannot contain a space. The
    // depth column is the edit depth expected once the last step has run.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("depth");

    // b = beginEdit, c = change a cell, e:<text> = endEdit, n = no undo stack,
    // s = the undo stack again, {:<text> = a scoped edit opened, } = the
    // innermost scoped edit closed.
    QTest::newRow("one edit") << "b c e:Paint" << QStringList { "Paint" } << 0;
    // Only the end that closes the outermost edit records a step, and its text is the one kept.
    // Here the depth goes 1, 2, 1, 0, so "second" is recorded and "first" is dropped.
    QTest::newRow("nested keeps the outer text") << "b b c e:first e:second" << QStringList { "second" } << 0;
    QTest::newRow("change in the outer part only") << "b b e:inner c e:outer" << QStringList { "outer" } << 0;
    QTest::newRow("no change, no step") << "b e:Clear" << QStringList {} << 0;
    QTest::newRow("open edit records nothing yet") << "b c" << QStringList {} << 1;
    // An end without a begin must leave the depth at 0, not take it to -1, or the next begin would
    // not open an outermost edit.
    QTest::newRow("end without begin") << "e:Stray" << QStringList {} << 0;
    QTest::newRow("extra end changes nothing") << "b c e:Paint e:Stray" << QStringList { "Paint" } << 0;
    QTest::newRow("no stack, nothing recorded") << "n b c e:Paint" << QStringList {} << 0;
    // The cell changed while there was no stack must not leak into the next edit. That edit
    // changes nothing itself, so "Clear" is not recorded.
    QTest::newRow("no stack, then the next edit starts afresh")
        << "n b c e:Paint s b e:Clear" << QStringList {} << 0;
    QTest::newRow("two edits") << "b c e:one b c e:two" << QStringList { "one", "two" } << 0;
    QTest::newRow("scoped edit") << "{:Paste c }" << QStringList { "Paste" } << 0;
    QTest::newRow("scoped edit, no change") << "{:Paste }" << QStringList {} << 0;
    QTest::newRow("scoped edit still open") << "{:Paste c" << QStringList {} << 1;
    // Scoped and plain edits count towards the same depth, so the scope's "Clear" gives way to the
    // "Cut" of the plain edit around it. The next row has them the other way round.
    QTest::newRow("scoped inside an open edit") << "b {:Clear c } e:Cut" << QStringList { "Cut" } << 0;
    QTest::newRow("open edit inside a scope") << "{:Cut b c e:Clear }" << QStringList { "Cut" } << 0;
    QTest::newRow("nested scopes keep the outer text")
        << "{:Cut {:Clear c } c }" << QStringList { "Cut" } << 0;
    QTest::newRow("scoped edits one after another")
        << "{:Paint c } {:Fill c }" << QStringList { "Paint", "Fill" } << 0;
}

void TestMapGridEdit::transaction()
{
    QFETCH(QString, script);
    QFETCH(QStringList, texts);
    QFETCH(int, depth);

    Fixture f;
    // Counts the "c" steps so that each writes something new: the first passes 10 to withTile()
    // for cell (0, 0), the second 11 for cell (1, 0). Repeating one value in one cell could leave
    // an edit without a change.
    int changes = 0;
    // Kept as long as the edits that hold them.
    std::list<QByteArray> scopedTexts;
    // Used as a stack, with the innermost scope at the back. It is declared after the fixture and
    // the texts, so it is destroyed before them even when a failed QVERIFY returns early.
    std::vector<std::unique_ptr<MapEditor::ScopedMapEdit>> scoped;
    for (const QString& step : script.split(' ')) {
        if (step.startsWith("{:")) {
            scopedTexts.push_back(step.mid(2).toLatin1());
            // The scoped edit gets a bare character pointer. std::list does not move its elements
            // as it grows, so texts handed out earlier stay where they are.
            scoped.push_back(
                std::make_unique<MapEditor::ScopedMapEdit>(f.grid.get(), scopedTexts.back().constData()));
        } else if (step == "}") {
            // Destroying the object is what ends the edit. A script needs an open scope for every
            // "}", since pop_back() on an empty vector is undefined.
            scoped.pop_back();
        } else if (step == "b") {
            f.grid->beginEdit();
        } else if (step == "c") {
            TileMap::TileData cell;
            cell.visible = true;
            QVERIFY(f.layer()->setCell(QPoint(changes % 10, 0), f.layer()->withTile(cell, 10 + changes)));
            ++changes;
        } else if (step.startsWith("e:")) {
            f.grid->endEdit(step.mid(2));
        } else if (step == "n") {
            f.grid->setUndoStack(nullptr);
        } else if (step == "s") {
            f.grid->setUndoStack(&f.stack);
        }
    }
    // Compared before the leftover scopes are closed. For "{:Paste c" the stack must still be
    // empty and the depth 1, while closing the scope would record "Paste".
    QCOMPARE(MapTest::texts(f.stack), texts);
    QCOMPARE(f.grid->editDepth(), depth);
    // Closes any scoped edit the script left open while the grid still lives.
    scoped.clear();
}

void TestMapGridEdit::noChangeKeepsTheCleanState()
{
    Fixture f;
    // Has to record nothing, otherwise the count of 1 checked after the real fill would be 2.
    f.grid->fillSelection(); // nothing selected
    f.grid->setSelection(QRect(0, 0, 2, 2));
    f.grid->setCurrentTileIndex(3);
    f.grid->fillSelection();
    QCOMPARE(f.stack.count(), 1);
    // Marks the stack clean at its current position. A step pushed after this, even one without
    // any effect on the map, would make isClean() false and the map look modified.
    f.stack.setClean();
    // The same fill again changes nothing.
    f.grid->fillSelection();
    f.grid->beginEdit();
    f.grid->endEdit(QStringLiteral("Clear"));
    QCOMPARE(f.stack.count(), 1);
    QVERIFY(f.stack.isClean());
}

void TestMapGridEdit::laterEditsCompareWithTheLastState()
{
    Fixture f;
    TileMap::TileData cell;
    cell.key = f.tiles->keyFor(9);
    cell.visible = true;
    f.grid->beginEdit();
    f.layer()->setCell(QPoint(1, 1), cell);
    f.grid->endEdit(QStringLiteral("Paint"));
    // Kept only for the last check of this test, where the first undo step must lead away from
    // this state.
    const Map::State afterFirst = f.map->state();

    // A change outside any edit (the animator's, the binding's) is taken in
    // by the next edit's own before state, never recorded.
    cell.key = f.tiles->keyFor(11);
    f.layer()->setCell(QPoint(2, 2), cell);
    const Map::State outside = f.map->state();
    f.grid->beginEdit();
    cell.key = f.tiles->keyFor(12);
    f.layer()->setCell(QPoint(3, 3), cell);
    f.grid->endEdit(QStringLiteral("Paint"));
    QCOMPARE(f.stack.count(), 2);
    // Undoing the second edit takes back cell (3, 3) only. The cell at (2, 2), set between the
    // edits, has to survive because it belongs to the second edit's before state.
    f.stack.undo();
    QVERIFY(f.map->state() == outside);
    f.stack.undo();
    // The second undo goes to the state before the first edit. That differs from the state after
    // it, or the first edit would not have been recorded at all.
    QVERIFY(f.map->state() != afterFirst);
}

void TestMapGridEdit::rowsAndColumns_data()
{
    QTest::addColumn<QString>("operation");
    // 0 stands for the top or left side and 1 for the bottom or right side. The test casts the
    // number to Quorvane::Position.
    QTest::addColumn<int>("where");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("shift");
    QTest::addColumn<QList<QRect>>("blocks");
    QTest::addColumn<QList<QPoint>>("sprites");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QStringList>("texts");

    // A 3 x 4 map with a 2 x 2 block at (1, 1) and sprites at (8, 8) and
    // (16, 24); the whole map selected. `shift` is where old cell (0, 0)
    // ends up, (-1, -1) when the kept cells need no check.
    const QRect all(0, 0, 3, 4);
    // Blocks are measured in cells and sprites in pixels, with 8 pixels to a cell. Two new rows at
    // the top move the block from y 1 to 3 and the sprites down by 16, from 8 to 24 and from 24 to
    // 40.
    QTest::newRow("add rows at the top")
        << "addRows" << 0 << 2 << QSize(3, 6) << QPoint(0, 2) << QList<QRect> { QRect(1, 3, 2, 2) }
        << QList<QPoint> { QPoint(8, 24), QPoint(16, 40) } << all << QStringList { "Add Rows" };
    QTest::newRow("add a row at the bottom")
        << "addRows" << 1 << 1 << QSize(3, 5) << QPoint(0, 0) << QList<QRect> { QRect(1, 1, 2, 2) }
        << QList<QPoint> { QPoint(8, 8), QPoint(16, 24) } << all << QStringList { "Add Rows" };
    QTest::newRow("add a column at the left")
        << "addColumns" << 0 << 1 << QSize(4, 4) << QPoint(1, 0) << QList<QRect> { QRect(2, 1, 2, 2) }
        << QList<QPoint> { QPoint(16, 8), QPoint(24, 24) } << all << QStringList { "Add Columns" };
    QTest::newRow("add columns at the right")
        << "addColumns" << 1 << 3 << QSize(6, 4) << QPoint(0, 0) << QList<QRect> { QRect(1, 1, 2, 2) }
        << QList<QPoint> { QPoint(8, 8), QPoint(16, 24) } << all << QStringList { "Add Columns" };
    QTest::newRow("add no rows") << "addRows" << 0 << 0 << QSize(3, 4) << QPoint(0, 0)
                                 << QList<QRect> { QRect(1, 1, 2, 2) }
                                 << QList<QPoint> { QPoint(8, 8), QPoint(16, 24) } << all << QStringList {};
    // One column always stays, so 5 is cut down to 2. Both sprites move left by 16 pixels: the one
    // at x 8 would land at -8 and is dropped, the one at x 16 lands at 0 and stays. The block
    // covered columns 1 and 2, of which only column 2 remains, so it is dropped whole.
    QTest::newRow("remove 5 of 3 columns at the left")
        << "removeColumns" << 0 << 5 << QSize(1, 4) << QPoint(-1, -1) << QList<QRect> {}
        << QList<QPoint> { QPoint(0, 24) } << QRect(0, 0, 1, 4) << QStringList { "Remove Columns" };
    // The two rows left are 16 pixels high, so the sprite at y 24 goes and the one at y 8 stays.
    // The block covers rows 1 and 2 and loses its lower half, which is enough to drop it.
    QTest::newRow("remove 2 rows at the bottom")
        << "removeRows" << 1 << 2 << QSize(3, 2) << QPoint(0, 0) << QList<QRect> {}
        << QList<QPoint> { QPoint(8, 8) } << QRect(0, 0, 3, 2) << QStringList { "Remove Rows" };
    QTest::newRow("remove a row at the top")
        << "removeRows" << 0 << 1 << QSize(3, 3) << QPoint(0, -1) << QList<QRect> { QRect(1, 0, 2, 2) }
        << QList<QPoint> { QPoint(8, 0), QPoint(16, 16) } << QRect(0, 0, 3, 3)
        << QStringList { "Remove Rows" };
    QTest::newRow("remove no columns")
        << "removeColumns" << 1 << 0 << QSize(3, 4) << QPoint(0, 0) << QList<QRect> { QRect(1, 1, 2, 2) }
        << QList<QPoint> { QPoint(8, 8), QPoint(16, 24) } << all << QStringList {};
    // A negative count acts like 0: nothing is removed and, above all, nothing is added.
    QTest::newRow("remove a negative count")
        << "removeRows" << 1 << -3 << QSize(3, 4) << QPoint(0, 0) << QList<QRect> { QRect(1, 1, 2, 2) }
        << QList<QPoint> { QPoint(8, 8), QPoint(16, 24) } << all << QStringList {};
}

void TestMapGridEdit::rowsAndColumns()
{
    QFETCH(QString, operation);
    QFETCH(int, where);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(QPoint, shift);
    QFETCH(QList<QRect>, blocks);
    QFETCH(QList<QPoint>, sprites);
    QFETCH(QRect, selection);
    QFETCH(QStringList, texts);

    Fixture f(QSize(3, 4));
    AnimationProperties::State placement;
    placement.id = QUuid::createUuid();
    placement.area = QRect(1, 1, 2, 2);
    f.map->addAnimation(placement);
    f.addSprite(8, 8);
    f.addSprite(16, 24);
    f.grid->setSelection(QRect(0, 0, 3, 4));
    // Holds the cells as they were before the operation, which is what the kept cells are compared
    // with further down.
    const TileMap::Rows oldCells = f.layer()->tiles();

    QSignalSpy resized(f.grid.get(), &MapGrid::mapResized);
    // Calling by name lets one test cover all four operations. The call returns false when no slot
    // has this name and these exact argument types, so a renamed slot or a changed signature fails
    // here at run time, not when compiling.
    QVERIFY(QMetaObject::invokeMethod(f.grid.get(), operation.toLatin1().constData(),
                                      Q_ARG(Quorvane::Position, Quorvane::Position(where)),
                                      Q_ARG(int, count)));

    QCOMPARE(f.layer()->size(), size);
    QCOMPARE(f.objects()->size(), size);
    QCOMPARE(placementAreas(f.map), blocks);
    QCOMPARE(spritePositions(f.map), sprites);
    QCOMPARE(f.grid->selection(), selection);
    QCOMPARE(MapTest::texts(f.stack), texts);
    // One signal is expected for every row of the table, including those where the size stays the
    // same and nothing is recorded.
    QCOMPARE(resized.size(), 1);
    QCOMPARE(resized.first().at(0).toSize(), size);
    QCOMPARE(f.grid->metrics().mapRect.size(), size * 32);

    if (shift != QPoint(-1, -1)) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Goes back from a new cell to the old one. With a shift of (0, 2), new cell (0,
                // 2) was old cell (0, 0), while new cell (0, 1) gives (0, -1), lies outside the
                // old 3 x 4 map and must therefore be a blank added cell.
                const QPoint old = QPoint(x, y) - shift;
                const bool kept = old.x() >= 0 && old.y() >= 0 && old.x() < 3 && old.y() < 4;
                QCOMPARE(f.layer()->tiles().at(y).at(x),
                         kept ? oldCells.at(old.y()).at(old.x())
                              : f.layer()->withTile(TileMap::TileData(), 0));
                if (!kept)
                    QCOMPARE(f.objects()->tiles().at(y).at(x), f.objects()->withTile(TileMap::TileData(), 0));
            }
        }
    }
}

void TestMapGridEdit::limits_data()
{
    QTest::addColumn<QSize>("mapSize");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("texts");

    // The limit is 4096 x 256 = 1048576 cells. From 250 rows only 6 of the 10 wanted fit, and
    // those 6 are still added; the request is cut down, not refused.
    QTest::newRow("rows up to the cell limit")
        << QSize(4096, 250) << "addRows" << 10 << QSize(4096, 256) << QStringList { "Add Rows" };
    // Here the side is what counts: 4090 + 6 reaches 4096, although 40960 cells are far below the
    // cell limit.
    QTest::newRow("columns up to the side limit")
        << QSize(4090, 10) << "addColumns" << 10 << QSize(4096, 10) << QStringList { "Add Columns" };
    QTest::newRow("columns up to the cell limit")
        << QSize(200, 4096) << "addColumns" << 100 << QSize(256, 4096) << QStringList { "Add Columns" };
    QTest::newRow("a full map takes no row")
        << QSize(4096, 256) << "addRows" << 1 << QSize(4096, 256) << QStringList {};
    // Without columns the map has no cells however many rows it gets, so only the side limit
    // applies and 2 of the 5 rows are added. A row limit found by dividing by the width would
    // divide by zero here.
    QTest::newRow("rows of a map without columns")
        << QSize(0, 4094) << "addRows" << 5 << QSize(0, 4096) << QStringList { "Add Rows" };
    // Adding this count to the 2 existing rows would overflow an int, so the count has to be
    // limited before the sum is formed.
    QTest::newRow("a huge count") << QSize(2, 2) << "addRows" << 2147483647 << QSize(2, 4096)
                                  << QStringList { "Add Rows" };
}

void TestMapGridEdit::limits()
{
    QFETCH(QSize, mapSize);
    QFETCH(QString, operation);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(QStringList, texts);

    Fixture f(mapSize, 16, QSize(64, 64));
    QSignalSpy resized(f.grid.get(), &MapGrid::mapResized);
    QVERIFY(QMetaObject::invokeMethod(f.grid.get(), operation.toLatin1().constData(),
                                      Q_ARG(Quorvane::Position, Quorvane::End), Q_ARG(int, count)));
    QCOMPARE(f.layer()->size(), size);
    QCOMPARE(f.objects()->size(), size);
    QVERIFY(size.width() <= Map::MaxSide && size.height() <= Map::MaxSide);
    // Widened before multiplying, so that an oversized result is reported as too large instead of
    // wrapping round in int.
    QVERIFY(qint64(size.width()) * size.height() <= Map::MaxCells);
    QCOMPARE(MapTest::texts(f.stack), texts);
    QCOMPARE(resized.size(), 1);
}

// Unlike adding rows or columns, a resize beyond the limits is refused as a whole and the map
// keeps its 10 x 8 cells. 4097 is one over the side limit, and 2048 x 1024 is twice the cell limit
// with both sides allowed. The product of 65535 x 65535 does not fit in 32 bits.
void TestMapGridEdit::resizeBeyondTheLimits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("result");

    QTest::newRow("largest side") << QSize(4096, 2) << QSize(4096, 2);
    QTest::newRow("largest map") << QSize(1024, 1024) << QSize(1024, 1024);
    QTest::newRow("side too long") << QSize(4097, 2) << QSize(10, 8);
    QTest::newRow("too many cells") << QSize(2048, 1024) << QSize(10, 8);
    QTest::newRow("the dialog's largest") << QSize(65535, 65535) << QSize(10, 8);
}

void TestMapGridEdit::resizeBeyondTheLimits()
{
    QFETCH(QSize, size);
    QFETCH(QSize, result);

    Fixture f(QSize(10, 8), 16, QSize(64, 64));
    QSignalSpy resized(f.grid.get(), &MapGrid::mapResized);
    f.grid->resizeMap(size, Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(f.layer()->size(), result);
    QCOMPARE(f.objects()->size(), result);
    // A refused resize must leave no undo step, yet the signal checked next is still sent once.
    QCOMPARE(f.stack.count(), result == QSize(10, 8) ? 0 : 1);
    QCOMPARE(resized.size(), 1);
}

// Guards the memory cost of an undo step. Both states hold full sets of rows, which is cheap only
// as long as unchanged rows share their storage.
void TestMapGridEdit::oneCellStepSharesUntouchedRows()
{
    Fixture f(QSize(16, 12));
    f.grid->setSelection(QRect(4, 7, 1, 1));
    f.grid->setCurrentTileIndex(2);
    f.grid->fillSelection();
    QCOMPARE(f.stack.count(), 1);
    // The cast gives null if the stack holds another kind of command, and the check after it stops
    // the test before the pointer is used.
    const auto* command = dynamic_cast<const MapEditCommand*>(f.stack.command(0));
    QVERIFY(command);
    const Map::State& before = command->before();
    const Map::State& after = command->after();
    for (int y = 0; y < 12; ++y) {
        // Compares addresses, not contents: equal pointers mean that both states use the same row
        // data. Only row 7, which holds the filled cell, may have been copied. Any access that
        // detaches a row would break this while all cells still compare equal.
        QCOMPARE(before.tiles.at(y).constData() == after.tiles.at(y).constData(), y != 7);
        QCOMPARE(before.objects.at(y).constData(), after.objects.at(y).constData());
        // The model shares the after state's rows as well.
        QCOMPARE(f.layer()->tiles().at(y).constData(), after.tiles.at(y).constData());
    }
}

void TestMapGridEdit::copy_data()
{
    QTest::addColumn<QRect>("selection");

    QTest::newRow("one cell") << QRect(2, 3, 1, 1);
    QTest::newRow("4 x 2") << QRect(1, 2, 4, 2);
    QTest::newRow("whole map") << QRect(0, 0, 10, 8);
    // Columns 8 to 11 and rows 6 to 8 on a 10 x 8 map. The cells outside are not cut off: the
    // stream still holds all 12 of them, 24 + 12 * 12 = 168 bytes.
    QTest::newRow("reaching out of the map") << QRect(8, 6, 4, 3);
}

void TestMapGridEdit::copy()
{
    QFETCH(QRect, selection);

    Fixture f;
    QSignalSpy modes(f.grid.get(), &MapGrid::modeChanged);
    f.grid->setSelection(selection);
    const Map::State before = f.map->state();
    f.grid->copySelection();

    const QByteArray bytes = clipboardCells();
    QCOMPARE(bytes, MapTest::expectedStream(f.layer(), selection));
    // The fixed 24 bytes are two 32-bit numbers, the height and the width, in front of the cells
    // and the 16-byte tileset id behind them. Each cell takes 12 bytes, so a 4 x 2 selection gives
    // 120.
    QCOMPARE(bytes.size(), 24 + 12 * selection.width() * selection.height());
    QCOMPARE(bytes.right(16), f.tiles->id().toRfc4122());
    QVERIFY(f.map->state() == before);
    QCOMPARE(f.stack.count(), 0);
    // Back to the mode of the last press (Draw, which clears the selection);
    // the paste area keeps the copied block's size and place.
    QCOMPARE(f.grid->mode(), Quorvane::Ui::Draw);
    // The spy was set up before the selection was made, so neither selecting nor copying may
    // announce a change of mode.
    QVERIFY(modes.isEmpty());
    QVERIFY(f.grid->selection().isEmpty());
    QCOMPARE(f.grid->pasteArea(), selection);
}

void TestMapGridEdit::cut()
{
    Fixture f;
    const QRect selection(2, 1, 3, 2);
    f.grid->setSelection(selection);
    // Has to be taken before the cut, which blanks the very cells the stream describes.
    const QByteArray expected = MapTest::expectedStream(f.layer(), selection);
    const TileMap::Rows objects = f.objects()->tiles();
    f.grid->cutSelection();

    QCOMPARE(clipboardCells(), expected);
    // The height comes first in the stream and the width second, both big-endian. The selection is
    // 3 wide and 2 high so that swapped numbers would be noticed.
    QCOMPARE(qFromBigEndian<qint32>(expected.constData()), 2);
    QCOMPARE(qFromBigEndian<qint32>(expected.constData() + 4), 3);
    QCOMPARE(MapTest::texts(f.stack), QStringList { "Cut" });
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const TileMap::TileData cell
                = selection.contains(QPoint(x, y)) ? clearedCell(f) : MapTest::fixtureCell(x, y, f.tiles);
            QCOMPARE(f.layer()->tiles().at(y).at(x), cell);
        }
    }
    QVERIFY(f.objects()->tiles() == objects);
    QVERIFY(f.grid->selection().isEmpty());
    QVERIFY(f.grid->rubberBand()->isHidden());
    QCOMPARE(f.grid->pasteArea(), selection);
    QCOMPARE(f.grid->editDepth(), 0);
}

void TestMapGridEdit::emptySelectionDoesNothing()
{
    Fixture f;
    // Gives the clipboard known contents, so that a copy or cut which wrongly writes an empty
    // block can be told from one that does nothing.
    putOnClipboard("keep me");
    QSignalSpy created(f.grid.get(), &MapGrid::createMapFromSelection);
    const Map::State before = f.map->state();
    f.grid->cutSelection();
    f.grid->copySelection();
    f.grid->fillSelection();
    f.grid->clearSelectedCells();
    f.grid->copyToNewMap();
    QVERIFY(QMetaObject::invokeMethod(f.grid.get(), "copyAsImage"));
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(f.map->state() == before);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
    QVERIFY(created.isEmpty());
    QCOMPARE(f.grid->editDepth(), 0);
}

void TestMapGridEdit::fill()
{
    Fixture f;
    // Covers columns 7 to 11 and rows 5 to 9, of which only 7 to 9 and 5 to 7 exist. Nine cells
    // are filled and the rest is ignored.
    const QRect selection(7, 5, 5, 5); // reaches out of the 10 x 8 map
    f.grid->setSelection(selection);
    // With -1 no tile is chosen, so the fill must do nothing even though cells are selected.
    f.grid->setCurrentTileIndex(-1);
    f.grid->fillSelection();
    QCOMPARE(f.stack.count(), 0);

    f.grid->setCurrentTileIndex(6);
    f.grid->setRotate(true);
    f.grid->setFlip(true);
    f.grid->setMapVisibility(false); // Fill writes a hidden layer too
    // Taken after the tile, the flags and the visibility are set, so the undo at the end is
    // measured against the fill alone.
    const Map::State before = f.map->state();
    f.grid->fillSelection();

    TileMap::TileData filled;
    filled.key = f.tiles->keyFor(6);
    filled.rotate = true;
    filled.flip = true;
    filled.paletteOffset = f.tiles->tilePaletteOffset(6);
    filled.visible = true;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const TileMap::TileData cell
                = selection.contains(QPoint(x, y)) ? filled : MapTest::fixtureCell(x, y, f.tiles);
            QCOMPARE(f.layer()->tiles().at(y).at(x), cell);
        }
    }
    QCOMPARE(MapTest::texts(f.stack), QStringList { "Fill" });
    // The render shows the filled tile in every filled cell.
    const QImage render = f.layer()->renderArea(QRect(0, 0, 10, 8), 8, -1);
    const QImage tile = f.tiles->tileImage(6, true, true, false, filled.paletteOffset);
    // The first and the last filled cell inside the map. Pixels are compared as palette indices,
    // which catches a wrong palette offset even where two colours look alike.
    for (const QPoint& cell : { QPoint(7, 5), QPoint(9, 7) }) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                QCOMPARE(render.pixelIndex(cell.x() * 8 + x, cell.y() * 8 + y), tile.pixelIndex(x, y));
        }
    }
    f.stack.undo();
    QVERIFY(f.map->state() == before);
}

void TestMapGridEdit::clear()
{
    Fixture f;
    TileMap::TileData object;
    object.key = f.tiles->keyFor(4);
    object.visible = true;
    // Set directly on the object layer and outside any edit, so it adds no undo step of its own.
    // The last check needs it to show that Clear leaves objects alone.
    f.objects()->setCell(QPoint(1, 1), object);
    f.grid->setSelection(QRect(0, 0, 3, 3));
    f.grid->clearSelectedCells();
    QCOMPARE(MapTest::texts(f.stack), QStringList { "Clear" });
    QCOMPARE(f.layer()->tiles().at(1).at(1), clearedCell(f));
    // The nearest cell diagonally outside the 3 x 3 selection, which must keep its fixture
    // contents.
    QCOMPARE(f.layer()->tiles().at(3).at(3), MapTest::fixtureCell(3, 3, f.tiles));
    QCOMPARE(f.objects()->tiles().at(1).at(1), object);
}

void TestMapGridEdit::copyAsImage_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("transparency");

    // The selected cells show colours 5 to 10 (low four bits).
    QTest::newRow("zoom 4, none transparent") << 4 << -1;
    QTest::newRow("zoom 7, colour 6 transparent") << 7 << 6;
    QTest::newRow("zoom 1, colour 9 transparent") << 1 << 9;
    QTest::newRow("zoom 2, a colour not shown") << 2 << 0;
}

void TestMapGridEdit::copyAsImage()
{
    QFETCH(int, zoom);
    QFETCH(int, transparency);

    Fixture f;
    f.grid->setZoom(zoom);
    f.grid->setTransparencyIndex(transparency);
    const QRect selection(2, 1, 3, 2);
    f.grid->setSelection(selection);
    QVERIFY(QMetaObject::invokeMethod(f.grid.get(), "copyAsImage"));

    const QImage image = QGuiApplication::clipboard()->image();
    // 3 x 2 cells of 8 pixels each. The size is the same for every zoom in the table, so the image
    // is made at tile size and not as the view shows it.
    QCOMPARE(image.size(), QSize(24, 16));
    QCOMPARE(image.text(QStringLiteral("paletteid")), f.palette->id().toString(QUuid::WithBraces));
    QVERIFY(image.text(QStringLiteral("paletteid")).startsWith('{'));
    const QList<QRgb> colours = f.palette->colourTable();
    bool sawTransparent = false;
    for (int cy = 0; cy < 2; ++cy) {
        for (int cx = 0; cx < 3; ++cx) {
            const QPoint at(selection.x() + cx, selection.y() + cy);
            const TileMap::TileData cell = MapTest::fixtureCell(at.x(), at.y(), f.tiles);
            const QImage tile = f.tiles->tileImage(MapTest::fixtureNumber(at.x(), at.y(), 16), cell.rotate,
                                                   cell.flip, cell.mirror, cell.paletteOffset);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int index = tile.pixelIndex(x, y);
                    const QRgb pixel = image.pixel(cx * 8 + x, cy * 8 + y);
                    // The transparent colour is matched by its low four bits, so it applies in
                    // every group of 16 colours: with 6 chosen, indices 6, 22 and 38 all become
                    // transparent. A setting of -1 matches nothing.
                    if ((index & 15) == transparency) {
                        QCOMPARE(qAlpha(pixel), 0);
                        sawTransparent = true;
                    } else {
                        // The palette's own alpha is not relied on; all other pixels must come out
                        // fully opaque.
                        QCOMPARE(pixel, colours.at(index) | 0xFF000000u);
                    }
                }
            }
        }
    }
    // Shows that the transparent branch was really taken when the colour occurs in the selection,
    // and never for -1 or 0. Without it, a change of the fixture could leave that branch untested.
    QCOMPARE(sawTransparent, transparency >= 5 && transparency <= 10);
    QCOMPARE(f.stack.count(), 0);
}

// A tileset without a palette must still give an image of the full size, tagged with the null id
// in place of a palette's.
void TestMapGridEdit::copyAsImageWithoutPalette()
{
    Fixture f;
    f.tiles->setPalette(nullptr);
    f.grid->setSelection(QRect(0, 0, 2, 2));
    QVERIFY(QMetaObject::invokeMethod(f.grid.get(), "copyAsImage"));
    const QImage image = QGuiApplication::clipboard()->image();
    QCOMPARE(image.size(), QSize(16, 16));
    QCOMPARE(image.text(QStringLiteral("paletteid")), QUuid().toString(QUuid::WithBraces));
}

void TestMapGridEdit::copyToNewMap()
{
    Fixture f;
    QSignalSpy created(f.grid.get(), &MapGrid::createMapFromSelection);
    const QRect selection(1, 1, 4, 3);
    f.grid->setSelection(selection);
    const QByteArray expected = MapTest::expectedStream(f.layer(), selection);
    // The action is picked by its position in the context menu, as in undoRedo(), so inserting or
    // moving a menu entry means changing these numbers.
    f.grid->contextMenu()->actions().at(2)->trigger();
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.first().at(0).toUuid(), f.map->id());
    QCOMPARE(created.first().at(1).toSize(), QSize(4, 3));
    QCOMPARE(clipboardCells(), expected);

    // The private slot does the same.
    f.grid->setSelection(QRect(0, 0, 1, 2));
    QVERIFY(QMetaObject::invokeMethod(f.grid.get(), "mapFromSelection"));
    QCOMPARE(created.size(), 2);
    QCOMPARE(created.last().at(1).toSize(), QSize(1, 2));
}

// The operation is either a slot name, called with Begin and a count of 2, or one of the special
// words that undoRedo() handles itself. After "menu:" comes the position of the action in the
// context menu.
void TestMapGridEdit::undoRedo_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");

    QTest::newRow("add rows") << "addRows"
                              << "Add Rows";
    QTest::newRow("add columns") << "addColumns"
                                 << "Add Columns";
    QTest::newRow("remove rows") << "removeRows"
                                 << "Remove Rows";
    QTest::newRow("remove columns") << "removeColumns"
                                    << "Remove Columns";
    QTest::newRow("resize") << "resize"
                            << "Resize Map";
    QTest::newRow("clear") << "clear"
                           << "Clear";
    QTest::newRow("cut from the menu") << "menu:0"
                                       << "Cut";
    QTest::newRow("fill from the menu") << "menu:4"
                                        << "Fill";
    QTest::newRow("sprite properties") << "sprite"
                                       << "Sprite Properties";
}

void TestMapGridEdit::undoRedo()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);

    // The map gets a placement and two sprites, so that the states compared below cover more than
    // cells. Adding them records no step, which is why exactly one text is expected later.
    Fixture f(QSize(10, 8));
    AnimationProperties::State placement;
    placement.id = QUuid::createUuid();
    placement.area = QRect(0, 0, 2, 2);
    placement.startFrame = 1;
    f.map->addAnimation(placement);
    f.addSprite(8, 8, QStringLiteral("first"));
    f.addSprite(40, 56, QStringLiteral("second"));
    f.grid->setSelection(QRect(1, 2, 4, 3));
    f.grid->setCurrentTileIndex(9);
    const Map::State before = f.map->state();

    if (operation == "resize") {
        // One side shrinks from 10 to 7 while the other grows from 8 to 12, so a single undo has
        // to bring back lost columns and take away new rows.
        f.grid->resizeMap(QSize(7, 12), Qt::AlignRight | Qt::AlignBottom);
    } else if (operation == "clear") {
        f.grid->clearSelectedCells();
    } else if (operation.startsWith("menu:")) {
        f.grid->contextMenu()->actions().at(operation.mid(5).toInt())->trigger();
    } else if (operation == "sprite") {
        f.grid->setSelectedSprite(1);
        // Works on a copy of the second sprite, so the map changes only through
        // updateSelectedSprite() and the state saved before stays valid.
        Map::PlacedSprite sprite = f.map->sprites().at(1);
        sprite.x = 3;
        sprite.rotate = true;
        sprite.name = QStringLiteral("renamed");
        f.grid->updateSelectedSprite(sprite);
        QCOMPARE(f.map->sprites().at(1), sprite);
    } else {
        QVERIFY(QMetaObject::invokeMethod(f.grid.get(), operation.toLatin1().constData(),
                                          Q_ARG(Quorvane::Position, Quorvane::Begin), Q_ARG(int, 2)));
    }
    const Map::State after = f.map->state();
    // Without this check, an operation that did nothing would pass all the comparisons that
    // follow.
    QVERIFY(after != before);
    QCOMPARE(MapTest::texts(f.stack), QStringList { text });

    f.stack.undo();
    QVERIFY(f.map->state() == before);
    f.stack.redo();
    QVERIFY(f.map->state() == after);
    // Undoing once more after the redo shows that running the command in either direction leaves
    // its two stored states intact.
    f.stack.undo();
    QVERIFY(f.map->state() == before);
}

// Creates the application object, which the clipboard and the widgets need, and runs the tests.
// The moc file is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestMapGridEdit)
#include "tst_mapgridedit.moc"
#include "widgets/quorvaneui.h"
