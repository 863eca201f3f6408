/*
 * Runs Qt tests on BlockSelectorWindow, which offers the block lists of a tile set in a combo box
 * and the blocks of the chosen list as named thumbnails. Each test fills a project through
 * Fixture, hands its tile set to the window, then changes the model or the widgets and compares
 * what the window shows with what the model holds. Fixture is declared before the window in each
 * test, so the window is destroyed first, while the project still exists. Tests that click or read
 * thumbnails first show the window and wait until it is exposed.
 */
#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/support/mapfixture.h"
#include "model/mapobjects.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "undo/pixeleditcommand.h"

using MapTest::Fixture;

namespace {

// A cell of the block showing the tile numbered `number` now.
AnimationFrame::Cell showing(const TileAnimation& block, int number)
{
    // Only the key is set, looked up from the number at the time of the call. After a tile move
    // the cell still names the same tile under its new number, which moveRedrawsOnce depends on.
    AnimationFrame::Cell cell;
    cell.key = block.keyAt(number);
    return cell;
}

// A block list of the fixture's tile set holding blocks with these names.
QPointer<MapObjects> makeList(Fixture& f, const QString& name, const QStringList& blocks)
{
    QPointer<MapObjects> list = f.project->createBlockList(name, f.tiles->id());
    for (const QString& block : blocks)
        list->createTileAnimation(block);
    return list;
}

// Names come in row order, so comparing the result checks the sorting as well as the content.
QStringList shown(BlockSelectorWindow& window)
{
    QStringList result;
    QListWidget* list = window.blocks()->list();
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// The expected rows of the window: sorting makes the result independent of the order in which
// animations() yields the blocks.
QStringList sortedNames(const MapObjects& list)
{
    QStringList result;
    for (const QPointer<TileAnimation>& block : list.animations())
        result.append(block->name());
    result.sort();
    return result;
}

// Returns the first match and skips cleared pointers. The callers dereference the result
// unchecked, so the name they pass must exist in the tile set.
MapObjects* listNamed(const TileSet& tiles, const QString& name)
{
    for (const QPointer<MapObjects>& list : tiles.blockLists()) {
        if (list && list->name() == name)
            return list;
    }
    return nullptr;
}

// visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the list
// widget itself. The row must exist and be laid out on screen.
void clickRow(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Qt Test runs the private slots as test functions; moveRedrawsOnce_data supplies the rows for
// which moveRedrawsOnce is repeated.
class TestBlockSelectorWindow : public QObject
{
    Q_OBJECT

private slots:
    void withoutTileSet();
    void twoLists();
    void listAddedAfterwards();
    void choiceAndListSwitch();
    void thumbnailsFollowTileUndo();
    void moveRedrawsOnce_data();
    void moveRedrawsOnce();
};

// Goes from no tile set to one and back. Page 0 of the stack holds the placeholder and page 1 the
// lists, and clearing the tile set must also empty the combo and the rows, not just hide them.
void TestBlockSelectorWindow::withoutTileSet()
{
    Fixture f;
    BlockSelectorWindow window(nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("TileListWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Map Objects"));
    QCOMPARE(window._placeholder->text(), QStringLiteral("No tile active tile set"));
    QCOMPARE(window._stack->currentIndex(), 0);

    window.setTileSet(f.tiles);
    QCOMPARE(window._stack->currentIndex(), 1);
    // The suffix is the name the Fixture constructor gives its tile set.
    QCOMPARE(window.windowTitle(), QStringLiteral("Map Objects: tiles"));

    window.setTileSet(nullptr);
    QCOMPARE(window._stack->currentIndex(), 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Map Objects"));
    QCOMPARE(window.lists()->count(), 0);
    QVERIFY(shown(window).isEmpty());
}

void TestBlockSelectorWindow::twoLists()
{
    Fixture f;
    f.blocks->createTileAnimation(QStringLiteral("zebra"));
    f.blocks->createTileAnimation(QStringLiteral("apple"));
    const QPointer<MapObjects> other = makeList(f, QStringLiteral("other"), { "moss", "fern" });
    BlockSelectorWindow window(nullptr);
    window.setTileSet(f.tiles);

    // The order of blockLists() is not assumed; the combo has to follow it, whatever it is.
    QStringList inTable;
    for (const QPointer<MapObjects>& list : f.tiles->blockLists())
        inTable.append(list->name());
    QStringList inCombo;
    for (int i = 0; i < window.lists()->count(); ++i)
        inCombo.append(window.lists()->itemText(i));
    QCOMPARE(inCombo, inTable);
    QCOMPARE(window.lists()->currentIndex(), 0);
    // Either list may come first, so the one on show is found through the first combo entry and
    // not presumed to be "blocks".
    MapObjects* first = listNamed(*f.tiles, inCombo.at(0));
    QCOMPARE(shown(window), sortedNames(*first));

    // The index is taken before the rename, since the entry must keep its place and change only
    // its text.
    const int otherIndex = inCombo.indexOf(QStringLiteral("other"));
    other->setName(QStringLiteral("renamed"));
    QCOMPARE(window.lists()->itemText(otherIndex), QStringLiteral("renamed"));

    // The list that is not on show gets a block, which must leave the rows alone. The list on show
    // then gets "middle", which must land in sorted place: apple, middle, zebra for one list, or
    // fern, middle, moss for the other.
    MapObjects* hidden = first == other ? f.blocks.data() : other.data();
    hidden->createTileAnimation(QStringLiteral("unseen"));
    QCOMPARE(shown(window), sortedNames(*first));
    first->createTileAnimation(QStringLiteral("middle"));
    QCOMPARE(shown(window), sortedNames(*first));
    QVERIFY(shown(window).contains(QStringLiteral("middle")));

    // After the next setTileSet the old lists no longer reach the window.
    window.setTileSet(nullptr);
    other->setName(QStringLiteral("again"));
    first->createTileAnimation(QStringLiteral("late"));
    QCOMPARE(window.lists()->count(), 0);
    QVERIFY(shown(window).isEmpty());
}

// The combo keeps naming the list whose blocks it shows, also when lists
// added to the tile set later reorder its table.
void TestBlockSelectorWindow::listAddedAfterwards()
{
    Fixture f;
    // Each list holds a single block named after it with "-1" added, so the row text alone tells
    // which list is really on show.
    f.blocks->createTileAnimation(QStringLiteral("blocks-1"));
    for (int i = 0; i < 4; ++i)
        makeList(f, QStringLiteral("list%1").arg(i), { QStringLiteral("list%1-1").arg(i) });
    BlockSelectorWindow window(nullptr);
    window.setTileSet(f.tiles);
    const int listed = window.lists()->count();
    // The fixture's own "blocks" list and the four made above.
    QCOMPARE(listed, 5);

    for (int i = 4; i < 40; ++i)
        makeList(f, QStringLiteral("list%1").arg(i), { QStringLiteral("list%1-1").arg(i) });
    // These 36 further lists do not enter the combo, which keeps the entries it took in
    // setTileSet. Its entries must therefore stay tied to their lists and not to positions in the
    // table.
    QCOMPARE(window.lists()->count(), listed);
    for (int index = 0; index < listed; ++index) {
        // Index 0 is already current after setTileSet, so the first pass checks the rows as the
        // additions left them, and the later passes check real switches.
        window.lists()->setCurrentIndex(index);
        const QString name = window.lists()->itemText(index);
        QCOMPARE(shown(window), QStringList { name + QStringLiteral("-1") });
    }
}

// A click reports the block, and a switch to another list reports a null one, because the block
// chosen before is no longer among the rows.
void TestBlockSelectorWindow::choiceAndListSwitch()
{
    Fixture f;
    makeList(f, QStringLiteral("other"), { "moss" });
    f.blocks->createTileAnimation(QStringLiteral("rock"));
    BlockSelectorWindow window(nullptr);
    window.setTileSet(f.tiles);
    window.resize(300, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The spy starts after the window is filled and shown, so it counts only what the click and
    // the switch emit.
    QSignalSpy chosen(&window, &BlockSelectorWindow::selectedItemChanged);

    QListWidget* list = window.blocks()->list();
    QCOMPARE(list->count(), 1);
    clickRow(list, 0);
    QCOMPARE(chosen.count(), 1);
    const auto block = chosen.at(0).at(0).value<QPointer<TileAnimation>>();
    QVERIFY(block);
    MapObjects* shownList = listNamed(*f.tiles, window.lists()->currentText());
    // Each list has one block here, so the first in the container is the one clicked, whichever
    // list came first.
    QCOMPARE(block.data(), shownList->animations().begin()->data());

    // With two lists, 1 - index turns 0 into 1 and 1 into 0, so this always picks the other list.
    window.lists()->setCurrentIndex(1 - window.lists()->currentIndex());
    QCOMPARE(chosen.count(), 2);
    QVERIFY(chosen.at(1).at(0).value<QPointer<TileAnimation>>().isNull());
    QCOMPARE(list->count(), 1);
}

// The thumbnail of a block follows an edit of a tile it shows, and its undo
// and redo, as the tile editor writes them.
void TestBlockSelectorWindow::thumbnailsFollowTileUndo()
{
    Fixture f;
    const QPointer<TileAnimation> block = f.makeBlock(QSize(1, 1));
    // makeBlock gives the only cell tile 1, so it is pointed at tile 2, the one edited below.
    QVERIFY(block->frame(0)->writeCell(0, 0, showing(*block, 2)));
    BlockSelectorWindow window(nullptr);
    window.setTileSet(f.tiles);
    window.resize(300, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* list = window.blocks()->list();
    QCOMPARE(list->count(), 1);
    const auto icon = [list] {
        return list->item(0)->icon().pixmap(list->iconSize()).toImage();
    };
    // A freshly drawn thumbnail, sent through QPixmap like the icon so that both images compare in
    // the same format.
    const auto drawn = [list, &block] {
        return QPixmap::fromImage(block->thumbnail(list->iconSize())).toImage();
    };
    const QImage before = icon();
    QCOMPARE(before, drawn());

    const QImage old = *f.tiles->tile(2)->image();
    QImage edited = old.copy();
    // The fixture filled tile 2 with value 2, so 7 is a real change of picture.
    edited.fill(7);
    const auto write = [tiles = f.tiles](const QImage& image) {
        tiles->tile(2)->setImage(image);
        tiles->notifyImageChanged(2);
    };
    // The editor writes the tile, then records the step.
    write(edited);
    // QUndoStack::push calls redo() itself, at a time when the tile already holds the edited
    // pixels.
    f.stack.push(new PixelEditCommand(QStringLiteral("Draw"), old, edited, write, QVariant(),
                                      PixelEditCommand::NoMerge));
    QVERIFY(icon() != before);
    QCOMPARE(icon(), drawn());
    f.stack.undo();
    QCOMPARE(icon(), before);
    f.stack.redo();
    QCOMPARE(icon(), drawn());
    QVERIFY(icon() != before);
}

// Covers a long move in each direction and a swap of neighbours. The numbers reach 15, so the
// fixture's tile set needs at least 16 tiles.
void TestBlockSelectorWindow::moveRedrawsOnce_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("first to last") << 0 << 15;
    QTest::newRow("last to first") << 15 << 0;
    QTest::newRow("neighbours") << 2 << 3;
}

// A tile move draws every thumbnail once, however many tiles it shifts, and
// they show what they showed: the blocks follow the tiles.
void TestBlockSelectorWindow::moveRedrawsOnce()
{
    QFETCH(int, from);
    QFETCH(int, to);
    Fixture f;
    // Tiles 0 to 15 get different values, so a block that lost its tile would change its picture.
    // Values repeat from tile 16 on.
    for (int i = 0; i < f.tiles->tileCount(); ++i) {
        QImage image = f.tiles->tile(i)->image()->copy();
        image.fill(uint(i % 16));
        f.tiles->writeTileImage(i, image);
    }
    const QPointer<TileAnimation> first = f.makeBlock(QSize(2, 1));
    const QPointer<TileAnimation> second = f.makeBlock(QSize(1, 1));
    // writeCell takes the row first, then the column, so a block of size 2 by 1 has cells (0, 0)
    // and (0, 1). In the "neighbours" case both blocks show tile 3.
    QVERIFY(first->frame(0)->writeCell(0, 0, showing(*first, from)));
    QVERIFY(first->frame(0)->writeCell(0, 1, showing(*first, 3)));
    QVERIFY(second->frame(0)->writeCell(0, 0, showing(*second, to)));
    BlockSelectorWindow window(nullptr);
    window.setTileSet(f.tiles);
    window.resize(300, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* list = window.blocks()->list();
    QCOMPARE(list->count(), 2);
    const auto icons = [list] {
        QList<QImage> result;
        for (int row = 0; row < list->count(); ++row)
            result.append(list->item(row)->icon().pixmap(list->iconSize()).toImage());
        return result;
    };
    const QList<QImage> before = icons();

    int redrawn = 0;
    // Connected only now, so the drawing done while the window was filled is not counted. Setting
    // an item's icon emits dataChanged with the decoration role.
    connect(list->model(), &QAbstractItemModel::dataChanged, &window,
            [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(Qt::DecorationRole))
                    ++redrawn;
            });
    f.tiles->moveTile(from, to);
    // Two blocks allow two redraws, even when the move from 0 to 15 renumbers 16 tiles.
    QCOMPARE(redrawn, list->count());
    QCOMPARE(icons(), before);
}

// The Q_OBJECT class is declared in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestBlockSelectorWindow)
#include "tst_blockselectorwindow.moc"
