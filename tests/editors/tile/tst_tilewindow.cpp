/*
 * Tests a TileWindow from its widgets down to the tile set and the undo stacks. World wires
 * palette, tile set, shell double and window together and turns tile pixels into mouse positions;
 * a test then draws, uses tools or changes the model and compares canvas, tile and stack. A stroke
 * runs from canvas to tile and leaves one undo step, while model changes run back to the canvas.
 * Tile numbers in the window start at 1 and tile set indexes at 0, so setTileIndex(3) shows
 * tile(2). The high half of a pixel is its palette bank, the low half the colour in it.
 */
#include "editors/tile/tilewindow.h"

#include "editors/canvas/canvasclipboard.h"
#include "editors/support/editortestsupport.h"
#include "editors/tile/tilepickergrid.h"
#include "model/project.h"
#include "model/tile.h"
#include "undo/editrecorder.h"
#include "undo/undostackprovider.h"

#include <QAction>
#include <QMenu>
#include <QMetaEnum>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Quorvane::Ui;

namespace {

// Tile i holds bank i % 4 in its high nibbles and a pattern of its own in the
// low ones.
QImage tilePicture(int i, const Palette* palette)
{
    // Pixel (x, y) of tile i has the low half (i + 3x + y) & 0x0F. For tile 2 at (1, 1) that is 6,
    // in bank 2, so 0x26; tile 6 shares the bank but has 0x2A there. The sixteen default tiles all
    // differ, so a wrong tile is noticed.
    QImage image = EditorTest::indexedImage(QSize(8, 8), 0, palette);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, uint(((i % 4) << 4) | ((i + 3 * x + y) & 0x0F)));
    return image;
}

struct World
{
    // The window is declared last and is therefore destroyed first, while the tile set, the
    // palette and the shell it uses still exist.
    EditorTest::ShellDouble shell;
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    std::unique_ptr<TileSet> tiles;
    TileWindow window;

    explicit World(int count = 16, bool paletteFirst = true)
        : tiles(std::make_unique<TileSet>(count, nullptr))
    {
        // Tests that want no undo stack turn this off again after construction.
        shell.projectOpen = true;
        tiles->setName("Forest");
        if (paletteFirst)
            tiles->setPalette(palette.get());
        for (int i = 0; i < count; ++i) {
            tiles->tile(i)->setImage(tilePicture(i, palette.get()));
            // The bank set here matches the high halves of the picture, so showing a tile does not
            // have to rewrite its pixels. A test that wants a mismatch creates it itself.
            tiles->tile(i)->setPaletteOffset(i % 4);
        }
        window.undoStackProvider = shell.undoStackProvider();
        window.setTileSet(tiles.get());
        // The window shows whichever palette the tile set follows, also one
        // given after the window took the set.
        if (!paletteFirst)
            tiles->setPalette(palette.get());
        window.resize(420, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Returns a stack even when nothing has been recorded, so a test can read a count of 0. It
    // needs a living tile set for the id: tests that delete the set keep the stack pointer
    // beforehand.
    QUndoStack* stack() { return shell.stacks.undoStackFor(tiles->id()); }
    Canvas* canvas() { return window.canvas(); }
    QPoint centreOf(QPoint pixel)
    {
        // The middle of the pixel, so rounding at its edges does not matter. At zoom 32 with
        // square pixels, (2, 3) lies 80 across and 112 down from the area's corner. The height is
        // taken separately because tall pixels are higher than wide.
        const QRect area = canvas()->area();
        return area.topLeft()
            + QPoint(pixel.x() * canvas()->zoom() + canvas()->zoom() / 2,
                     pixel.y() * canvas()->pixelHeight() + canvas()->pixelHeight() / 2);
    }
    // The pointer comes to rest over a pixel, as it does before any click.
    void hover(QPoint pixel)
    {
        const QPoint at = centreOf(pixel);
        // Sent straight to the canvas with no button down, so it arrives at once and counts as
        // hovering, not as part of a stroke. The comparison also proves that centreOf hits the
        // intended pixel.
        QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(canvas(), &move);
        QCOMPARE(canvas()->hover(), pixel);
    }
    void click(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        hover(pixel);
        QTest::mouseClick(canvas(), button, {}, centreOf(pixel));
    }
    void draw(QPoint pixel) { click(pixel); }
    void clickTool(ToolButton button)
    {
        // Goes through the visible button instead of triggering the action, so the test also
        // covers the wiring between the two. The button is recognised by its default action.
        QAction* action = window.toolPalette()->action(button);
        QVERIFY(action);
        for (QToolButton* toolButton : window.toolPalette()->findChildren<QToolButton*>())
            if (toolButton->defaultAction() == action) {
                QTest::mouseClick(toolButton, Qt::LeftButton);
                return;
            }
        QFAIL("no button");
    }
    void step(ToolButton button) { clickTool(button); }
    // Returned by value, so a test can hold the result as a picture of an earlier state while the
    // tile changes.
    QImage tileImage(int index) { return *tiles->tile(index)->image(); }
    bool samePixels(int index)
    {
        // Compares palette indexes, not colours, so a tile shown in the wrong bank counts as
        // different even if the colours happened to agree.
        const QImage& shown = canvas()->image();
        const QImage& tile = tileImage(index);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (shown.pixelIndex(x, y) != tile.pixelIndex(x, y))
                    return false;
        return true;
    }
};

// Row by row from the top, so pixel (x, y) of an 8 by 8 tile is entry y * 8 + x. Lists compare by
// content and leave size, palette and other image properties aside.
QList<int> pixelsOf(const QImage& image)
{
    QList<int> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels << image.pixelIndex(x, y);
    return pixels;
}

} // namespace

// Each test builds its own window, and nearly all do so through World, so tools, stacks and tile
// contents start fresh.
class TestTileWindow : public QObject
{
    Q_OBJECT

private slots:
    void newWindow();
    void tileSetAndPaletteInEitherOrder_data();
    void tileSetAndPaletteInEitherOrder();
    void nullTileSetShowsPlaceholder();
    void hiResDrawsTallPixels();
    void steppingLoadsTiles();
    void sameNumberReloads();
    void offsetMovesIntoBank_data();
    void offsetMovesIntoBank();
    void loadingRewritesOnlyOtherBanks();
    void strokeIsOneUndoStep();
    void undoFollowsShownTile_data();
    void undoFollowsShownTile();
    void applyAfterTileSetGoneOrShrunk();
    void movesMerge();
    void pickReturnsToDraw();
    void withoutStackNothingRecorded_data();
    void withoutStackNothingRecorded();
    void numbersOutsideTileSet_data();
    void numbersOutsideTileSet();
    void countAndNameFollowModel();
    void canvasFollowsPickerChanges_data();
    void canvasFollowsPickerChanges();
    void canvasFollowsFontImport();
    void noReloadDuringStroke();
    void switchingTileAbandonsStroke();
    void attributeFormFollowsStructureUndo();
    void selectAllAndNone();
    void editMenuCopiesPastesAndCuts();
    void arrowKeysScrollTheZoomedTile();
};

void TestTileWindow::newWindow()
{
    TileWindow window;
    QCOMPARE(window.objectName(), QString("TileEditor"));
    QCOMPARE(window.windowTitle(), QString("Tile Editor"));
    QCOMPARE(window._placeholder->text(), QString("No tile set selected"));
    QCOMPARE(window._stack->currentIndex(), 0);
    // Without a tile set the number field offers a range up to 512; with one it shows the real
    // tile count.
    QCOMPARE(window.tileNumber()->_edit->placeholderText(), QString("1 / 512"));
    QVERIFY(!window.undoStackProvider);
    // Eight tile pixels at zoom 32 fill the 256 pixel canvas exactly, so a square-pixelled tile
    // needs no scrolling at the start.
    QCOMPARE(window.canvas()->size(), QSize(256, 256));
    QCOMPARE(window.canvas()->zoom(), 32);
    QCOMPARE(window.canvas()->imageType(), Offset16);
    QCOMPARE(window.canvas()->image().size(), QSize(8, 8));
    QVERIFY(window.canvas()->gridLinesVisible());
    QCOMPARE(window.canvas()->requestedInk(), 1);
    QCOMPARE(window.canvas()->requestedPaper(), 0);
    // The box counts from 1 to 16 while a tile's paletteOffset counts from 0 to 15, so the box
    // shows the bank plus one.
    QCOMPARE(window.paletteOffsetBox()->minimum(), 1);
    QCOMPARE(window.paletteOffsetBox()->maximum(), 16);
    QCOMPARE(window.paletteOffsetBox()->value(), 1);
    QCOMPARE(window.focusPolicy(), Qt::ClickFocus);
    // Focus given to the canvas lands on the window, so keys can be handled in one place. The
    // arrow key tests depend on this.
    QCOMPARE(window.canvas()->focusProxy(), &window);

    const QList<ToolButton> buttons { Draw, Pick,   Select,  RotateCW, RotateCCW, Flip,     Mirror,   Fill,
                                      Grid, ZoomIn, ZoomOut, MoveLeft, MoveUp,    MoveDown, MoveRight };
    for (ToolButton button : buttons)
        QVERIFY2(window.toolPalette()->action(button), QMetaEnum::fromType<ToolButton>().valueToKey(button));
    QVERIFY(!window.toolPalette()->action(Open));
    QVERIFY(!window.toolPalette()->action(Save));
    // The count closes the gap left by the loop above: a button beyond the expected ones would
    // pass there but fails here.
    QCOMPARE(window.toolPalette()->findChildren<QToolButton*>().size(), buttons.size());

    // Both sections start closed.
    QStringList headers;
    for (QToolButton* header : window.findChildren<QToolButton*>("expandableHeader")) {
        headers << header->text();
        QVERIFY(!header->isChecked());
    }
    QCOMPARE(headers, QStringList({ "Attributes", "Palette Editor" }));
    QVERIFY(!window.tileSheet()->isVisibleTo(&window));
    QVERIFY(!window.paletteEditor()->isVisibleTo(&window));
    QVERIFY(window.findChild<QWidget*>("tileWidget"));
}

void TestTileWindow::tileSetAndPaletteInEitherOrder_data()
{
    QTest::addColumn<bool>("paletteFirst");
    QTest::newRow("palette before the window") << true;
    QTest::newRow("palette after the window") << false;
}

void TestTileWindow::tileSetAndPaletteInEitherOrder()
{
    QFETCH(bool, paletteFirst);
    // Both rows share the same expectations: it must make no difference whether the tile set had
    // its palette before the window took it or got one later.
    World world(16, paletteFirst);
    QCOMPARE(world.window.windowTitle(), QString("Forest"));
    QCOMPARE(world.window._stack->currentIndex(), 1);
    QCOMPARE(world.canvas()->imagePalette(), QPointer<Palette>(world.palette.get()));
    QCOMPARE(world.window.paletteEditor()->palette(), QPointer<Palette>(world.palette.get()));
    QVERIFY(world.window.paletteEditor()->_grid.isEnabled());
    QCOMPARE(world.window.colourSelector()->palette(), QPointer<Palette>(world.palette.get()));
    QCOMPARE(world.window.tileNumber()->_edit->placeholderText(), QString("1 / 16"));
    QVERIFY(world.samePixels(0));
    QCOMPARE(world.window.tileSheet()->tile(), QPointer<Tile>(world.tiles->tile(0)));
    // Drawing reaches the tile whichever came first.
    world.draw(QPoint(2, 3));
    // Pixel (2, 3) of tile 0 started as 9, so the ink 1 is a real change and has to leave one
    // step.
    QCOMPARE(world.tileImage(0).pixelIndex(2, 3), 1);
    QCOMPARE(world.stack()->count(), 1);
}

void TestTileWindow::nullTileSetShowsPlaceholder()
{
    World world;
    QSignalSpy active(&world.window, &TileWindow::activeStateChanged);
    // A tool other than Draw is chosen first, so that the check below can tell that losing the
    // tile set puts the tool palette back to Draw.
    world.window.toolPalette()->setState(Fill);
    world.window.setTileSet(nullptr);
    QCOMPARE(world.window.windowTitle(), QString("Tile Editor"));
    QCOMPARE(world.window._stack->currentIndex(), 0);
    QCOMPARE(active.count(), 1);
    QCOMPARE(active.at(0).at(0).toBool(), false);
    QVERIFY(world.window.toolPalette()->action(Draw)->isChecked());
    // Nothing reaches the old tile set any more.
    const QImage before = world.tileImage(0);
    // Both calls act behind the user interface, as a late signal would. With no tile set they must
    // stop in the window and not write into the set shown before.
    world.window.paletteOffsetChanged(9);
    world.canvas()->setImage(EditorTest::indexedImage(QSize(8, 8), 5, world.palette.get()));
    QVERIFY(EditorTest::sameIndexedImage(world.tileImage(0), before));
    QCOMPARE(world.tiles->tile(0)->paletteOffset(), 0);

    world.window.setTileSet(world.tiles.get());
    QCOMPARE(active.count(), 2);
    QCOMPARE(active.at(1).at(0).toBool(), true);
    QCOMPARE(world.window._stack->currentIndex(), 1);

    // A deleted tile set is no tile set.
    QUndoStack* stack = world.stack();
    world.tiles.reset();
    world.canvas()->setImage(EditorTest::indexedImage(QSize(8, 8), 2, world.palette.get()));
    world.window.setTileIndex(3);
    world.draw(QPoint(4, 4));
    // The window was not told about the deletion; it must find out by itself, and the calls above
    // must neither write nor record.
    QVERIFY(!world.window.tileSet());
    QCOMPARE(stack->count(), 0);
}

void TestTileWindow::hiResDrawsTallPixels()
{
    World world;
    QVERIFY(!world.canvas()->tallPixels());
    QCOMPARE(world.canvas()->pixelHeight(), 32);
    auto hiRes = std::make_unique<TileSet>(4, nullptr);
    // Set before the window takes the tile set, so the canvas has to pick up the pixel shape while
    // loading.
    hiRes->setHiRes(true);
    world.window.setTileSet(hiRes.get());
    QVERIFY(world.canvas()->tallPixels());
    // Twice the width of 32. Eight such rows are 512 high, which is why this tile has to scroll.
    QCOMPARE(world.canvas()->pixelHeight(), 64);

    // Eight tall rows do not fit: the arrow keys scroll them while the
    // focus is in the dock.
    QApplication::setActiveWindow(&world.window);
    QVERIFY(QTest::qWaitForWindowActive(&world.window));
    world.window.setFocus();
    QTRY_VERIFY(world.window.hasFocus());
    QCOMPARE(world.canvas()->scroll(), QPoint(0, 0));
    QTest::keyClick(&world.window, Qt::Key_Down);
    QCOMPARE(world.canvas()->scroll(), QPoint(0, 1));
    // With a modifier the key is not a scroll key, so the position stays at one row down.
    QTest::keyClick(&world.window, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(world.canvas()->scroll(), QPoint(0, 1));
    QTest::keyClick(&world.window, Qt::Key_Up);
    QCOMPARE(world.canvas()->scroll(), QPoint(0, 0));
    world.window.setTileSet(world.tiles.get());
    QVERIFY(!world.canvas()->tallPixels());
}

void TestTileWindow::steppingLoadsTiles()
{
    World world;
    // The step button has no name to look up, so it is found by its arrow text.
    QPushButton* next = nullptr;
    for (QPushButton* button : world.window.tileNumber()->findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8("\u2192"))
            next = button;
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(world.window.currentNumber(), 3);
    QVERIFY(world.samePixels(2));
    // Two steps from number 1 lead to number 3, which is tile 2 in bank 2, shown as 3 in the box.
    QCOMPARE(world.window.paletteOffsetBox()->value(), 3);
    QCOMPARE(world.window.tileSheet()->tile(), QPointer<Tile>(world.tiles->tile(2)));
    // The colour selector and the canvas colours sit in the tile's bank.
    QCOMPARE(world.window.colourSelector()->foreIndex(), 0x27);
    QCOMPARE(world.window.colourSelector()->backIndex(), 0x20);
    QCOMPARE(world.canvas()->requestedInk(), 0x21);
    QCOMPARE(world.canvas()->requestedPaper(), 0x20);

    // Typing a number, as the picker's double click and the shell do.
    world.window.setTileIndex(9);
    QCOMPARE(world.window.currentNumber(), 9);
    QVERIFY(world.samePixels(8));
    QCOMPARE(world.window.tileNumber()->_edit->placeholderText(), QString("9 / 16"));
}

void TestTileWindow::sameNumberReloads()
{
    World world;
    world.window.setTileIndex(4);
    // Picture 11 lies in bank 3 like tile 3 itself, so the reload has no bank to correct and the
    // tile can be compared with the canvas as it is.
    QImage changed = tilePicture(11, world.palette.get());
    for (int x = 0; x < 8; ++x)
        changed.setPixel(x, 0, uint(0x30 | 0x0E));
    world.tiles->tile(3)->setImage(changed);
    // Setting a tile's image directly does not refresh the canvas. Choosing the number already
    // shown is what brings it up to date, so that call must not be skipped as unchanged.
    QVERIFY(!world.samePixels(3));
    world.window.setTileIndex(4);
    QVERIFY(world.samePixels(3));
}

void TestTileWindow::offsetMovesIntoBank_data()
{
    QTest::addColumn<int>("keys"); // presses of the up arrow from 1
    QTest::addColumn<int>("bank");

    // Every press adds one to the box, so two presses show 3, which is bank 2. In the last row the
    // box stops at 16 after fifteen of the twenty presses.
    QTest::newRow("1 to 3") << 2 << 2;
    QTest::newRow("1 to 2") << 1 << 1;
    QTest::newRow("1 to 16") << 15 << 15;
    QTest::newRow("past 16") << 20 << 15;
}

void TestTileWindow::offsetMovesIntoBank()
{
    QFETCH(int, keys);
    QFETCH(int, bank);

    World world;
    world.window.colourSelector()->setForeIndex(7);
    world.window.colourSelector()->setBackIndex(0);
    // A deep copy, because the pixels of the shown image are about to change.
    const QImage before = world.canvas()->image().copy();
    QSignalSpy changed(world.tiles.get(), &TileSet::tileChanged);
    for (int i = 0; i < keys; ++i)
        QTest::keyClick(world.window.paletteOffsetBox(), Qt::Key_Up);

    QCOMPARE(world.tiles->tile(0)->paletteOffset(), bank);
    QCOMPARE(world.window.colourSelector()->foreIndex(), 7 + bank * 16);
    QCOMPARE(world.window.colourSelector()->backIndex(), bank * 16);
    QList<int> expected;
    // The low half stays and the bank is replaced: with two presses a pixel of 0x09 becomes 0x29,
    // and the foreground 7 becomes 39, which is 0x27.
    for (int p : pixelsOf(before))
        expected << ((p & 0x0F) | (bank << 4));
    QCOMPARE(pixelsOf(world.canvas()->image()), expected);
    QCOMPARE(pixelsOf(world.tileImage(0)), expected);
    // One notice for each press that changes something; presses against the limit of 16 send none.
    QCOMPARE(changed.count(), qMin(keys, 15));
    QCOMPARE(changed.last().at(0).toInt(), 0);
    // No undo step for the offset.
    QCOMPARE(world.stack()->count(), 0);
}

void TestTileWindow::loadingRewritesOnlyOtherBanks()
{
    World world;
    // Tile 5 claims bank 3 while its pixels lie in bank 1.
    world.tiles->tile(5)->setPaletteOffset(3);
    QSignalSpy changed(world.tiles.get(), &TileSet::tileChanged);
    world.window.setTileIndex(6);
    QList<int> expected;
    // Loading makes the pixels agree with the bank the tile claims: its first pixel, 0x15, becomes
    // 0x35. The palette is left out because indexes alone are compared.
    for (int p : pixelsOf(tilePicture(5, nullptr)))
        expected << ((p & 0x0F) | 0x30);
    QCOMPARE(pixelsOf(world.tileImage(5)), expected);
    QCOMPARE(world.window.paletteOffsetBox()->value(), 4);
    // Once by the canvas's load, once by the offset change.
    QCOMPARE(changed.count(), 2);

    // Tile 9 lies in bank 1 while the box shows bank 3: rewritten; tile 13,
    // also in bank 1, then matches the box and is only written back as it is.
    world.window.setTileIndex(10);
    // Tile 9 has moved the box to bank 1 by now, and the notices from that are thrown away. Tile
    // 13 then changes nothing in the box, so a single notice from the canvas is left.
    changed.clear();
    const QImage before = world.tileImage(13).copy();
    world.window.setTileIndex(14);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pixelsOf(world.tileImage(13)), pixelsOf(before));
    QCOMPARE(world.stack()->count(), 0);
}

void TestTileWindow::strokeIsOneUndoStep()
{
    World world;
    world.window.setTileIndex(3);
    const QImage before = world.tileImage(2).copy();
    // The pointer has to rest on the first pixel before the press; the moves that follow then
    // belong to the stroke until the release.
    world.hover(QPoint(1, 1));
    QTest::mousePress(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(1, 1)));
    QTest::mouseMove(world.canvas(), world.centreOf(QPoint(2, 1)));
    QTest::mouseMove(world.canvas(), world.centreOf(QPoint(3, 1)));
    QTest::mouseRelease(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(3, 1)));
    QCOMPARE(world.stack()->count(), 1);
    QCOMPARE(world.stack()->text(0), QString("Draw"));
    // The ink sits in the tile's bank.
    for (int x = 1; x <= 3; ++x)
        QCOMPARE(world.tileImage(2).pixelIndex(x, 1), 0x21);
    auto* command = static_cast<const PixelEditCommand*>(world.stack()->command(0));
    // The tile by its key, which stays with it when tiles are renumbered.
    QCOMPARE(command->key(), QVariant(world.tiles->id().toString() + ":" + QString::number(world.tiles->tile(2)->key())));
    // The step keeps the whole tile before and after the stroke, not just the pixels touched, so
    // undo and redo can replace the picture as a whole.
    QCOMPARE(pixelsOf(command->before()), pixelsOf(before));
    QCOMPARE(pixelsOf(command->after()), pixelsOf(world.tileImage(2)));
}

void TestTileWindow::undoFollowsShownTile_data()
{
    QTest::addColumn<int>("shownAtUndo");
    // The values are tile numbers. The drawing is made on number 3, so the first row undoes it in
    // view and the second out of view.
    QTest::newRow("same tile shown") << 3;
    QTest::newRow("other tile shown") << 6;
}

void TestTileWindow::undoFollowsShownTile()
{
    QFETCH(int, shownAtUndo);

    World world;
    world.window.setTileIndex(3);
    const QList<int> original = pixelsOf(world.tileImage(2));
    world.draw(QPoint(4, 4));
    const QList<int> drawn = pixelsOf(world.tileImage(2));
    QVERIFY(drawn != original);

    world.window.setTileIndex(shownAtUndo);
    // What the canvas shows just before the undo. If another tile is on show, it must still look
    // like this afterwards.
    const QList<int> shown = pixelsOf(world.canvas()->image());
    QSignalSpy changed(world.tiles.get(), &TileSet::tileChanged);
    world.stack()->undo();
    QCOMPARE(pixelsOf(world.tileImage(2)), original);
    QCOMPARE(changed.count(), 1);
    // The notice carries the index from 0 of the tile that was changed, not of the one on show.
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    if (shownAtUndo == 3)
        QCOMPARE(pixelsOf(world.canvas()->image()), original);
    else
        QCOMPARE(pixelsOf(world.canvas()->image()), shown);
    world.stack()->redo();
    QCOMPARE(pixelsOf(world.tileImage(2)), drawn);
    QCOMPARE(pixelsOf(world.canvas()->image()), shownAtUndo == 3 ? drawn : shown);
}

void TestTileWindow::applyAfterTileSetGoneOrShrunk()
{
    World world;
    // Number 16 is the last tile, so deleting it later leaves the indexes of the others as they
    // are.
    world.window.setTileIndex(16);
    world.draw(QPoint(1, 0));
    world.window.setTileIndex(2);
    world.draw(QPoint(1, 0));
    QCOMPARE(world.stack()->count(), 2);

    // Another tile set shown: the undo goes into the tile itself.
    auto other = std::make_unique<TileSet>(4, nullptr);
    // The canvas now belongs to another set, so the undo cannot go through it and has to find tile
    // 1 in its own set.
    world.window.setTileSet(other.get());
    world.stack()->undo();
    QCOMPARE(pixelsOf(world.tileImage(1)), pixelsOf(tilePicture(1, nullptr)));

    // The tile of the first step is gone (a structure step kept elsewhere):
    // its undo writes nowhere.
    world.tiles->deleteTile(15);
    // The tile now at the end must not receive the picture meant for the deleted one. The undo
    // still moves the stack to index 0, but writes nothing.
    const QList<int> last = pixelsOf(world.tileImage(14));
    world.stack()->undo();
    QCOMPARE(world.stack()->index(), 0);
    QCOMPARE(world.tiles->tileCount(), 15);
    QCOMPARE(pixelsOf(world.tileImage(14)), last);

    // Without its tile set the step does nothing.
    QUndoStack* stack = world.stack();
    world.tiles.reset();
    stack->redo();
    stack->redo();
    QCOMPARE(stack->index(), 2);
    // The second step was made on tile 1, and the shown set has a tile 1 as well. It must stay
    // blank: a step looks for its own tile set, not for the one in view.
    QCOMPARE(pixelsOf(*other->tile(1)->image()), QList<int>(64, 0));
}

void TestTileWindow::movesMerge()
{
    World world;
    world.window.setTileIndex(5);
    // Moves in a row on the same tile grow into a single step, whatever their direction. Another
    // tile starts a new step, and the two flips stay separate, so the count goes 1, 1, 2, 4.
    for (int i = 0; i < 4; ++i)
        world.step(MoveLeft);
    QCOMPARE(world.stack()->count(), 1);
    QCOMPARE(world.stack()->text(0), QString("Scroll"));
    world.step(MoveUp);
    QCOMPARE(world.stack()->count(), 1);
    const QList<int> moved = pixelsOf(world.tileImage(4));
    QVERIFY(moved != pixelsOf(tilePicture(4, nullptr)));
    world.window.setTileIndex(6);
    world.step(MoveRight);
    QCOMPARE(world.stack()->count(), 2);
    world.window.setTileIndex(5);
    world.step(Flip);
    world.step(Flip);
    QCOMPARE(world.stack()->count(), 4);

    // Undoing the merged step brings tile 5 back as it was before the first
    // move, and only tile 5.
    world.stack()->undo();
    world.stack()->undo();
    QCOMPARE(pixelsOf(world.tileImage(4)), moved);
    world.stack()->undo();
    QCOMPARE(pixelsOf(world.tileImage(5)), pixelsOf(tilePicture(5, nullptr)));
    world.stack()->undo();
    QCOMPARE(pixelsOf(world.tileImage(4)), pixelsOf(tilePicture(4, nullptr)));
    QCOMPARE(pixelsOf(world.canvas()->image()), pixelsOf(tilePicture(4, nullptr)));
}

void TestTileWindow::pickReturnsToDraw()
{
    World world;
    world.window.setTileIndex(3);
    // Picking serves for one click: with either button the tool goes back to Draw afterwards.
    world.clickTool(Pick);
    QVERIFY(world.window.toolPalette()->action(Pick)->isChecked());
    QCOMPARE(world.canvas()->mode(), Pick);
    // Tile 2's pixel (1, 1) holds colour 6 of bank 2.
    world.click(QPoint(1, 1));
    QCOMPARE(world.window.colourSelector()->foreIndex(), 0x26);
    QCOMPARE(world.canvas()->requestedInk(), 0x26);
    QVERIFY(world.window.toolPalette()->action(Draw)->isChecked());
    QCOMPARE(world.canvas()->mode(), Draw);

    world.clickTool(Pick);
    world.click(QPoint(4, 2), Qt::RightButton);
    // The sum 2 + 12 + 2 is 16, which wraps to 0, so the right button picks 0x20 as the
    // background.
    QCOMPARE(world.window.colourSelector()->backIndex(), 0x20 | ((2 + 12 + 2) & 0x0F));
    QCOMPARE(world.canvas()->mode(), Draw);
    // The next stroke draws with the picked colour.
    world.draw(QPoint(7, 0));
    // This pixel was 0x27, so 0x26 shows that the picked colour was used and not the canvas's
    // first ink.
    QCOMPARE(world.tileImage(2).pixelIndex(7, 0), 0x26);
}

void TestTileWindow::withoutStackNothingRecorded_data()
{
    QTest::addColumn<bool>("provider");
    // The two ways to be without a stack: the shell's provider is there but no project is open, or
    // the window has no provider at all.
    QTest::newRow("no project open") << true;
    QTest::newRow("no provider") << false;
}

void TestTileWindow::withoutStackNothingRecorded()
{
    QFETCH(bool, provider);
    World world;
    world.shell.projectOpen = false;
    if (!provider)
        world.window.undoStackProvider = nullptr;
    world.window.setTileIndex(2);
    world.draw(QPoint(5, 6));
    // Drawing still works: the pixel was 0x16 and takes the ink of bank 1.
    QCOMPARE(world.tileImage(1).pixelIndex(5, 6), 0x11);
    // Reads the collection itself, because World::stack() would hand out a stack although nothing
    // was recorded.
    QVERIFY(world.shell.stacks.stacks().isEmpty());
}

void TestTileWindow::numbersOutsideTileSet_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("number");
    // With no tiles at all even number 1 is outside, so the test leaves the window at its first
    // number.
    QTest::newRow("empty tile set") << 0 << 1;
    QTest::newRow("past the end") << 16 << 17;
    QTest::newRow("far past the end") << 16 << 600;
    QTest::newRow("zero") << 16 << 0;
    QTest::newRow("negative") << 16 << -3;
}

void TestTileWindow::numbersOutsideTileSet()
{
    QFETCH(int, count);
    QFETCH(int, number);

    World world(count);
    if (count > 0)
        world.window.setTileIndex(number);
    // A number outside the set is kept as given and not moved to the nearest tile. The window then
    // shows no editable tile, and edits must go nowhere.
    QCOMPARE(world.window.currentNumber(), count > 0 ? number : 1);
    // Deep copies of all tiles, so an edit that strays into a neighbour is caught as well.
    QList<QImage> before;
    QList<int> offsets;
    for (const Tile* tile : world.tiles->tiles()) {
        before << tile->image()->copy();
        offsets << tile->paletteOffset();
    }
    QSignalSpy changed(world.tiles.get(), &TileSet::tileChanged);
    world.draw(QPoint(1, 1));
    world.step(MoveLeft);
    world.step(RotateCW);
    QTest::keyClick(world.window.paletteOffsetBox(), Qt::Key_Up);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(world.stack()->count(), 0);
    for (int i = 0; i < world.tiles->tileCount(); ++i) {
        QVERIFY(EditorTest::sameIndexedImage(*world.tiles->tile(i)->image(), before.at(i)));
        QCOMPARE(world.tiles->tile(i)->paletteOffset(), offsets.at(i));
    }
    // Back inside, edits reach the tile again.
    if (count > 0) {
        // The last valid number. One stroke must leave one step, which also shows that the earlier
        // attempts left nothing behind.
        world.window.setTileIndex(count);
        world.draw(QPoint(1, 1));
        QCOMPARE(world.stack()->count(), 1);
    }
}

void TestTileWindow::countAndNameFollowModel()
{
    World world;
    world.window.setTileIndex(16);
    world.tiles->deleteTile(3);
    // Number 16 no longer exists among 15 tiles, so the window moves to the last one. This differs
    // from a number outside the set that is asked for directly, which stays.
    QCOMPARE(world.window.tileNumber()->_edit->placeholderText(), QString("15 / 15"));
    QVERIFY(world.samePixels(14));
    world.tiles->insertTile(0);
    world.tiles->insertTile(0);
    QCOMPARE(world.window.tileNumber()->_edit->placeholderText(), QString("15 / 17"));
    // The number stays at 15 while two tiles slide in at the front, so the canvas must change to
    // what used to be tile 12.
    QVERIFY(world.samePixels(14));
    world.tiles->setName("Cave");
    QCOMPARE(world.window.windowTitle(), QString("Cave"));
}

void TestTileWindow::canvasFollowsPickerChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("shown"); // 1-based
    QTest::addColumn<int>("expectedTile"); // the original tile the shown index holds afterwards

    // The numbers in the change are indexes from 0, while the shown number 6 is index 5. Moving 2
    // to 5 puts tile 2 there; moving 5 to 2 pushes tile 4 up into its place; moving 5 to 9 lets
    // tile 6 come down.
    QTest::newRow("move onto shown") << "move 2 5" << 6 << 2;
    QTest::newRow("move shown away") << "move 5 2" << 6 << 4;
    QTest::newRow("move shown") << "move 5 9" << 6 << 6;
    QTest::newRow("copy onto shown") << "copy 3 5" << 6 << 3;
    QTest::newRow("paste onto shown") << "paste 7 5" << 6 << 7;
    // A cleared tile matches no original picture, which -1 stands for.
    QTest::newRow("clear shown") << "clear 5" << 6 << -1;
}

void TestTileWindow::canvasFollowsPickerChanges()
{
    QFETCH(QString, change);
    QFETCH(int, shown);
    QFETCH(int, expectedTile);

    World world;
    world.window.setTileIndex(shown);
    TilePickerGrid grid;
    // The grid is a second view on the same tile set. It has no link to the window, so whatever
    // reaches the canvas must have come through the model.
    grid.setTileSet(world.tiles.get());
    grid.resize(200, grid.heightForWidth(200));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto centre = [](int index) {
        return TilePickerGeometry::cellRect(index, 4, 48).center();
    };
    auto choose = [&](int index, const QString& text) {
        // Opens the menu by a right click on the cell and picks the entry by its text. The waits
        // let the menu open and close fully before the next click.
        QTest::mouseClick(&grid, Qt::RightButton, {}, centre(index));
        QTRY_VERIFY(grid.contextMenu().isVisible());
        for (QAction* action : grid.contextMenu().actions())
            if (action->text() == text)
                QTest::mouseClick(&grid.contextMenu(), Qt::LeftButton, {},
                                  grid.contextMenu().actionGeometry(action).center());
        QTRY_VERIFY(!grid.contextMenu().isVisible());
    };
    const QStringList words = change.split(' ');
    const QList<Tile*> original = world.tiles->tiles();
    const QImage expected = expectedTile >= 0 ? tilePicture(expectedTile, nullptr) : QImage();
    if (words[0] == "move" || words[0] == "copy") {
        const int source = words[1].toInt();
        const int target = words[2].toInt();
        QTest::mousePress(&grid, Qt::LeftButton, {}, centre(source));
        // Drag and drop is played by hand with enter, move and drop events, since a real drag
        // would block in its own loop. The events do not own the data, so it is held here until
        // they are all sent.
        std::unique_ptr<QMimeData> data(grid.dragData(source));
        // Shift turns the drag into a copy; without it the tile moves.
        const Qt::KeyboardModifiers modifiers = words[0] == "copy" ? Qt::ShiftModifier : Qt::NoModifier;
        QDragEnterEvent enter(centre(target), Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&grid, &enter);
        QDragMoveEvent move(centre(target), Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&grid, &move);
        QDropEvent drop(centre(target), Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&grid, &drop);
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, centre(target));
    } else if (words[0] == "paste") {
        choose(words[1].toInt(), "Copy Image");
        choose(words[2].toInt(), "Paste Image");
    } else {
        choose(words[1].toInt(), "Clear");
    }

    // The canvas shows what the tile at the shown index now holds, in the
    // tile's bank (a cleared tile's pixels stay in bank 0 until drawn on).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(world.canvas()->image().pixelIndex(x, y),
                     (world.tileImage(shown - 1).pixelIndex(x, y) & 0x0F)
                         | (world.tiles->tilePaletteOffset(shown - 1) << 4));
    if (expectedTile >= 0) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(world.canvas()->image().pixelIndex(x, y) & 0x0F, expected.pixelIndex(x, y) & 0x0F);
    } else {
        // In tile 5 this pixel had the low half 1, so 0 shows that the clearing reached the
        // canvas.
        QCOMPARE(world.canvas()->image().pixelIndex(3, 3) & 0x0F, 0);
    }
    // The next stroke lands on that tile and leaves the others alone.
    QList<QImage> others;
    for (const Tile* tile : world.tiles->tiles())
        others << tile->image()->copy();
    // The canvas must also be bound to the tile now at the index: a stroke that went to the old
    // object, or to the index it moved to, would show up among the others.
    world.draw(QPoint(7, 7));
    for (int i = 0; i < world.tiles->tileCount(); ++i) {
        if (i == shown - 1) {
            QCOMPARE(world.tileImage(i).pixelIndex(7, 7) & 0x0F, 1);
            QCOMPARE(world.tileImage(i).pixelIndex(2, 2) & 0x0F, others.at(i).pixelIndex(2, 2) & 0x0F);
        } else {
            QVERIFY(EditorTest::sameIndexedImage(world.tileImage(i), others.at(i)));
        }
    }
}

void TestTileWindow::canvasFollowsFontImport()
{
    World world;
    world.window.setTileIndex(6);
    QTemporaryFile font;
    QVERIFY(font.open());
    // Two characters: a top bar, then a left column.
    font.write(QByteArray::fromHex("FF00000000000000"
                                   "8080808080808080"));
    // Closing writes the buffered bytes out, so the import can read them by file name. The file
    // itself remains until the object is destroyed.
    font.close();
    QVERIFY(world.tiles->importZXFont(4, 9, 2, 5, font.fileName()));
    // The shown tile took the second character, in bank 5.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(world.canvas()->image().pixelIndex(x, y), x == 0 ? 0x59 : 0x52);
    QCOMPARE(world.window.paletteOffsetBox()->value(), 6);
    world.draw(QPoint(3, 3));
    // Ink 1 in the new bank, while the imported column beside it is untouched.
    QCOMPARE(world.tileImage(5).pixelIndex(3, 3), 0x51);
    QCOMPARE(world.tileImage(5).pixelIndex(0, 3), 0x59);
}

void TestTileWindow::noReloadDuringStroke()
{
    World world;
    world.window.setTileIndex(4);
    world.hover(QPoint(0, 0));
    QTest::mousePress(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(0, 0)));
    // The canvas with the first pixel of the stroke drawn. A reload at this point would wipe out
    // that pixel.
    const QList<int> during = pixelsOf(world.canvas()->image());
    // Another view clears the tile while the button is down.
    world.tiles->clearImage(3);
    QCOMPARE(pixelsOf(world.canvas()->image()), during);
    QTest::mouseMove(world.canvas(), world.centreOf(QPoint(1, 0)));
    QTest::mouseRelease(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(1, 0)));
    QCOMPARE(world.stack()->count(), 1);
    // The step undoes to the tile as it was before the stroke.
    auto* command = static_cast<const PixelEditCommand*>(world.stack()->command(0));
    // The earlier state is the one from the press, not the cleared tile, although the clearing
    // came before the step was recorded.
    QCOMPARE(pixelsOf(command->before()), pixelsOf(tilePicture(3, nullptr)));
    // Once the button is up, canvas and tile have to agree again. The check allows time, as this
    // need not happen within the release itself.
    QTRY_VERIFY(world.samePixels(3));
}

void TestTileWindow::switchingTileAbandonsStroke()
{
    World world;
    world.window.setTileIndex(4);
    world.hover(QPoint(0, 0));
    QTest::mousePress(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(0, 0)));
    QTest::mouseMove(world.canvas(), world.centreOf(QPoint(1, 0)));
    // A shortcut shows another tile while the button is still down.
    world.window.setTileIndex(7);
    // The rest of the old stroke: these moves and the release now happen over tile 6 and must not
    // draw on it.
    QTest::mouseMove(world.canvas(), world.centreOf(QPoint(2, 0)));
    QTest::mouseMove(world.canvas(), world.centreOf(QPoint(3, 0)));
    QTest::mouseRelease(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(3, 0)));
    // Neither tile takes pixels of a stroke that began on the other, and no
    // step could later write one tile's picture over the other.
    QCOMPARE(pixelsOf(world.tileImage(3)), pixelsOf(tilePicture(3, nullptr)));
    QCOMPARE(pixelsOf(world.tileImage(6)), pixelsOf(tilePicture(6, nullptr)));
    QVERIFY(world.samePixels(6));
    QCOMPARE(world.stack()->count(), 0);
    // The next stroke draws and records as usual.
    world.hover(QPoint(5, 5));
    QTest::mousePress(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(5, 5)));
    QTest::mouseRelease(world.canvas(), Qt::LeftButton, {}, world.centreOf(QPoint(5, 5)));
    // The abandoned stroke must not leave the canvas stuck in a half-finished state, so a normal
    // click has to work straight away.
    QCOMPARE(world.stack()->count(), 1);
    QCOMPARE(world.tileImage(6).pixelIndex(5, 5) & 0x0F, 1);
}

void TestTileWindow::attributeFormFollowsStructureUndo()
{
    // Uses the real recorder and stacks instead of the World double, because deleting a tile has
    // to become an undo step here.
    UndoStackProvider stacks;
    Project project;
    QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "p");
    QPointer<TileSet> tiles = project.createTileSet("t", palette->id(), 8);
    for (int i = 0; i < 8; ++i)
        tiles->tile(i)->setAttributes((i * 0x37) & 0xFF);
    // Created after the attributes are set, so the stack starts with the deletion.
    EditRecorder recorder(&project, stacks.recorderProvider());
    TileWindow window;
    window.undoStackProvider = [&stacks](const QUuid& id) {
        return stacks.undoStackFor(id);
    };
    window.setTileSet(tiles);
    window.setTileIndex(3);
    tiles->deleteTile(2);
    QCOMPARE(window.tileSheet()->tile(), QPointer<Tile>(tiles->tile(2)));
    // The tile that was at index 3 has moved up, so the form must now show its bits, 0xA5.
    QCOMPARE(tiles->tile(2)->attributes(), (3 * 0x37) & 0xFF);
    QUndoStack* stack = stacks.stacks().value(tiles->id());
    QVERIFY(stack);
    stack->undo();
    // Undo may bring the tile back as another object. The form therefore has to follow the index
    // and must not hold on to an earlier pointer.
    QCOMPARE(window.tileSheet()->tile(), QPointer<Tile>(tiles->tile(2)));
    stack->redo();
    QCOMPARE(window.tileSheet()->tile(), QPointer<Tile>(tiles->tile(2)));
    for (int i = 0; i < tiles->tileCount(); ++i)
        QCOMPARE(tiles->tile(i)->attributes(), ((i < 2 ? i : i + 1) * 0x37) & 0xFF);
}

void TestTileWindow::selectAllAndNone()
{
    World world;
    EditorTest::EditMenuDouble menu;
    // The menu double sends its commands to this window, as an edit menu does to the editor in
    // focus.
    menu.target = &world.window;
    menu.selectAll();
    QVERIFY(world.canvas()->hasSelection());
    // The selection is measured in tile pixels, so the whole tile is 8 by 8 at any zoom.
    QCOMPARE(world.canvas()->selectedRect(), QRect(0, 0, 8, 8));
    menu.selectNone();
    QVERIFY(!world.canvas()->hasSelection());
}

void TestTileWindow::editMenuCopiesPastesAndCuts()
{
    World world;
    EditorTest::EditMenuDouble menu;
    menu.target = &world.window;

    world.window.setTileIndex(3);
    menu.selectAll();
    menu.copy();
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(pixelsOf(content.image), pixelsOf(world.tileImage(2)));
    // Type and palette id travel with the pixels, so a reader of the clipboard can tell what the
    // indexes refer to.
    QCOMPARE(content.imageType, Offset16);
    QCOMPARE(content.paletteId, world.palette->id());

    // Pasted onto tile 7 (the same bank), centred on the pixel clicked.
    world.window.setTileIndex(7);
    menu.paste();
    QCOMPARE(world.canvas()->mode(), Paste);
    // Pasting waits for a click. The image is 8 by 8, so centring it on (4, 4) makes it start at
    // (0, 0) and cover the tile exactly.
    world.click(QPoint(4, 4));
    QCOMPARE(pixelsOf(world.tileImage(6)), pixelsOf(world.tileImage(2)));
    // Copying left no step; the paste is the first.
    QCOMPARE(world.stack()->count(), 1);
    QCOMPARE(world.stack()->text(0), QString("Paste"));

    // Cut takes tile 10's pixels and leaves the paper of its bank.
    world.window.setTileIndex(10);
    const QList<int> before = pixelsOf(world.tileImage(9));
    menu.selectAll();
    menu.cut();
    // Tile 9 lies in bank 1, so the emptied pixels become 0x10 and not a plain 0.
    QCOMPARE(pixelsOf(world.tileImage(9)), QList<int>(64, 0x10));
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(pixelsOf(content.image), before);
    QCOMPARE(world.stack()->count(), 2);
    // The cut is one step, and undoing it has to refresh the shown canvas along with the tile.
    world.stack()->undo();
    QCOMPARE(pixelsOf(world.tileImage(9)), before);
    QCOMPARE(pixelsOf(world.canvas()->image()), before);
}

// Zoomed in past the canvas, the tile scrolls with the arrow keys pressed
// anywhere in the window; with a modifier they belong to the Move buttons.
void TestTileWindow::arrowKeysScrollTheZoomedTile()
{
    World world;
    // At the first zoom the tile fits the canvas exactly, so there is nothing to scroll until it
    // is enlarged.
    world.clickTool(ZoomIn);
    world.clickTool(ZoomIn);
    world.clickTool(ZoomIn);
    world.window.activateWindow();
    // Passes through the focus proxy to the window, which is also where the keys below are sent.
    world.canvas()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&world.window));
    QCOMPARE(world.canvas()->scroll(), QPoint(0, 0));
    QTest::keyClick(&world.window, Qt::Key_Right);
    QTest::keyClick(&world.window, Qt::Key_Down);
    QCOMPARE(world.canvas()->scroll(), QPoint(1, 1));
    QTest::keyClick(&world.window, Qt::Key_Left);
    QCOMPARE(world.canvas()->scroll(), QPoint(0, 1));
    // A plain Up would scroll back to (0, 0), so the unchanged position shows that Shift keeps the
    // key from scrolling.
    QTest::keyClick(&world.window, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(world.canvas()->scroll(), QPoint(0, 1));
}

// Supplies main() and the QApplication for this test program. The moc output has to follow the
// class, because Q_OBJECT is used in a source file.
QTEST_MAIN(TestTileWindow)
#include "tst_tilewindow.moc"
#include "widgets/quorvaneui.h"
