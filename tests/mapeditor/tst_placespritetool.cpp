/*
 * Sends mouse events to a shown map grid in Place Sprite mode and compares the map's sprite list,
 * the undo stack and the grid's signals afterwards; three tests check the pixel arithmetic on
 * plain numbers. A press on a placed sprite grabs it, and the distance to the release decides
 * between a click and one move step. A press on an empty spot adds the current sprite as one step
 * or, with no current sprite, clears the selection. The gesture tests create their signal spies
 * after the set-up, so that only the gesture is counted.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "mapeditor/gridmetrics.h"
#include "mapeditor/maptool.h"
#include "mapeditor/spritegeometry.h"
#include "model/palette.h"
#include "model/spritebank.h"
#include "support/mapfixture.h"

using MapEditor::GridMetrics;
using MapTest::Fixture;

namespace {

// A shown 10 x 8 map: the map area is (160, 112) to (479, 367) at cell 32,
// so a map pixel is 4 x 4 widget pixels.
std::unique_ptr<Fixture> shownFixture()
{
    // The map area is centred in the widget: (640 - 10 * 32) / 2 = 160 and (480 - 8 * 32) / 2 =
    // 112. Tests that use fixed map pixels depend on this size.
    auto f = std::make_unique<Fixture>(QSize(10, 8), 16, QSize(640, 480), true);
    // QVERIFY returns without a value and so cannot stand in a function with a result. The null
    // pointer passes the failure on, and callers must check it with QVERIFY before they use the
    // fixture.
    if (!QTest::qWaitForWindowExposed(f->grid.get()))
        return nullptr;
    // The platform drops a move to where the pointer already is.
    QTest::mouseMove(f->grid.get(), QPoint(3, 477));
    return f;
}

// A sprite bank whose sprite 0 is filled with colour 200 and sprite 1 with
// colour 17, given to the grid.
QPointer<SpriteBank> makeBank(Fixture& f)
{
    QPointer<SpriteBank> bank
        = f.project->createSpriteBank(Quorvane::EightBit, QStringLiteral("bank"), f.palette->id());
    // The order of the values sets the sprite numbers: each turn appends one sprite and fills the
    // last one, so 200 goes to sprite 0 and 17 to sprite 1.
    for (int value : { 200, 17 }) {
        bank->addSprite();
        QImage image(16, 16, QImage::Format_Indexed8);
        image.setColorTable(f.palette->colourTable());
        // For an indexed image the fill value is the index into the colour table, not an RGB
        // colour.
        image.fill(uint(value));
        bank->setImage(bank->spriteCount() - 1, image);
    }
    // The grid gets the bank only after both sprites have their images, so a test can choose
    // either sprite straight away.
    f.grid->setSpriteBanks({ bank });
    return bank;
}

// A single sprite placed as the tool places it: named by key.
Map::PlacedSprite placed(const SpriteBank* bank, int sprite, int x, int y)
{
    // The record comes from the same bank and sprite number as the tool's own, so that whole
    // records can be compared; only the position is filled in here.
    Map::PlacedSprite record = Map::singleSprite(bank, bank->id(), sprite);
    record.x = x;
    record.y = y;
    return record;
}

// The widget point inside a map pixel.
QPoint at(const Fixture& f, const QPoint& pixel)
{
    // One widget pixel in from the corner of the 4 x 4 block, so that the point is not on a border
    // between map pixels. Map pixel (37, 21) gives (160 + 148 + 1, 112 + 84 + 1) = (309, 197).
    return f.grid->metrics().mapPixelToWidget(pixel) + QPoint(1, 1);
}

// The first argument of each recorded emission, in order. Comparing the whole list checks the
// number of signals as well as the sprite index each one carried.
QList<int> indices(const QSignalSpy& spy)
{
    QList<int> result;
    for (const QList<QVariant>& arguments : spy)
        result.append(arguments.at(0).toInt());
    return result;
}

} // namespace

class TestPlaceSpriteTool : public QObject
{
    Q_OBJECT

private slots:
    void mapPixelAt_data();
    void mapPixelAt();
    void snapping_data();
    void snapping();
    void insideMap_data();
    void insideMap();
    void activation();
    void place_data();
    void place();
    void pressWithoutSpriteClearsSelection();
    void hiddenSpriteLayer();
    void clickOrDrag_data();
    void clickOrDrag();
    void dragKeepsGrabOffset_data();
    void dragKeepsGrabOffset();
    void topmostWins();
    void dragEndedByAnotherTool_data();
    void dragEndedByAnotherTool();
    void undoDuringDrag();
    void preview();
};

void TestPlaceSpriteTool::mapPixelAt_data()
{
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("widget");
    QTest::addColumn<QPoint>("pixel");

    QTest::newRow("top-left") << 32 << QPoint(0, 0) << QPoint(160, 112) << QPoint(0, 0);
    // A cell is 8 map pixels wide, so at cell 32 the widget distance is divided by 4: 151 / 4 = 37
    // and 86 / 4 = 21, remainders dropped.
    QTest::newRow("inside a pixel") << 32 << QPoint(0, 0) << QPoint(160 + 151, 112 + 86) << QPoint(37, 21);
    // The scroll position counts cells: 3 columns add 24 map pixels to 37 and 1 row adds 8 to 21.
    QTest::newRow("scrolled") << 32 << QPoint(3, 1) << QPoint(160 + 151, 112 + 86) << QPoint(61, 29);
    QTest::newRow("zoom 1") << 8 << QPoint(0, 0) << QPoint(160 + 37, 112 + 21) << QPoint(37, 21);
    // A cell size that is no multiple of 8 has no whole factor, so the multiplication must come
    // before the division: 13 * 8 / 6 = 17 and 6 * 8 / 6 = 8.
    QTest::newRow("fitted cell 6") << 6 << QPoint(0, 0) << QPoint(160 + 13, 112 + 6) << QPoint(17, 8);
    // Left of and above the area: truncated toward zero.
    QTest::newRow("just outside") << 32 << QPoint(0, 0) << QPoint(157, 109) << QPoint(0, 0);
    // The distances are -10 and -12, which give -10 / 4 = -2 and -12 / 4 = -3. The result is not
    // limited to the map; insideMapPixels is the test for that.
    QTest::newRow("further outside") << 32 << QPoint(0, 0) << QPoint(150, 100) << QPoint(-2, -3);
}

void TestPlaceSpriteTool::mapPixelAt()
{
    QFETCH(int, cellSize);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, widget);
    QFETCH(QPoint, pixel);

    GridMetrics metrics;
    metrics.cellSize = cellSize;
    metrics.scrollPosition = scroll;
    metrics.mapRect = QRect(160, 112, 320, 256);
    QCOMPARE(MapEditor::mapPixelAt(metrics, widget), pixel);
}

void TestPlaceSpriteTool::snapping_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("snap");
    QTest::addColumn<QPoint>("snapped");

    // Snap sizes count cells of 8 pixels, but 1 does not round to 8: like 0 it leaves the pixel
    // alone.
    QTest::newRow("snap 1 keeps") << QPoint(37, 21) << 1 << QPoint(37, 21);
    QTest::newRow("snap 0 keeps") << QPoint(37, 21) << 0 << QPoint(37, 21);
    QTest::newRow("snap 2") << QPoint(37, 21) << 2 << QPoint(32, 16);
    // Steps of 3 * 8 = 24 pixels: 50 goes down to 48, and 23 is still short of the first step and
    // goes to 0.
    QTest::newRow("snap 3") << QPoint(50, 23) << 3 << QPoint(48, 0);
    QTest::newRow("on the grid") << QPoint(48, 16) << 2 << QPoint(48, 16);
    // Negative positions occur when a sprite is dragged off the top or left of the map. In steps
    // of 16, -5 becomes 0 and -20 becomes -16, not -32.
    QTest::newRow("negative toward zero") << QPoint(-5, -20) << 2 << QPoint(0, -16);
    QTest::newRow("negative on the grid") << QPoint(-32, -33) << 2 << QPoint(-32, -32);
}

void TestPlaceSpriteTool::snapping()
{
    QFETCH(QPoint, pixel);
    QFETCH(int, snap);
    QFETCH(QPoint, snapped);
    QCOMPARE(MapEditor::snappedMapPixel(pixel, snap), snapped);
}

void TestPlaceSpriteTool::insideMap_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("inside");

    QTest::newRow("origin") << QPoint(0, 0) << true;
    // 10 x 8 cells of 8 pixels are 80 x 64 map pixels, so 79 and 63 are the last inside and 80 and
    // 64 the first outside.
    QTest::newRow("last pixel") << QPoint(79, 63) << true;
    QTest::newRow("right of the last column") << QPoint(80, 0) << false;
    QTest::newRow("below the last row") << QPoint(0, 64) << false;
    QTest::newRow("left") << QPoint(-1, 5) << false;
    QTest::newRow("above") << QPoint(5, -1) << false;
}

void TestPlaceSpriteTool::insideMap()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, inside);
    QCOMPARE(MapEditor::insideMapPixels(pixel, QSize(10, 8)), inside);
}

void TestPlaceSpriteTool::activation()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    QSignalSpy modes(f->grid.get(), &MapEditor::MapGrid::modeChanged);
    // Choosing a sprite is enough to switch the grid to the tool: no setMode call comes before it,
    // and modeChanged is sent once.
    f->grid->setCurrentSprite(bank->id(), 1);
    QCOMPARE(f->grid->mode(), Quorvane::Ui::PlaceSprite);
    QVERIFY(f->grid->currentTool());
    QCOMPARE(f->grid->currentTool()->toolId(), Quorvane::Ui::PlaceSprite);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(f->grid->cursor().shape(), Qt::CrossCursor);
    QVERIFY(!f->grid->currentTool()->isLayerHidden());
    // The tool in use has to follow the layer's visibility at once, its cursor included, without a
    // mode change or a pointer move in between.
    f->grid->setSpriteVisibility(false);
    QVERIFY(f->grid->currentTool()->isLayerHidden());
    QCOMPARE(f->grid->cursor().shape(), Qt::ForbiddenCursor);
}

void TestPlaceSpriteTool::place_data()
{
    QTest::addColumn<int>("snap");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("snap off") << 1 << QPoint(37, 21) << true << QPoint(37, 21);
    QTest::newRow("snap 2") << 2 << QPoint(37, 21) << true << QPoint(32, 16);
    // Only the pressed pixel has to be inside the map. The 16 x 16 sprite placed at (79, 63)
    // reaches past the right and bottom edges and is kept there unchanged.
    QTest::newRow("last column, past the edge") << 1 << QPoint(79, 63) << true << QPoint(79, 63);
    QTest::newRow("right of the last column") << 1 << QPoint(80, 10) << false << QPoint();
    QTest::newRow("below the last row") << 1 << QPoint(10, 64) << false << QPoint();
}

void TestPlaceSpriteTool::place()
{
    QFETCH(int, snap);
    QFETCH(QPoint, pixel);
    QFETCH(bool, placed);
    QFETCH(QPoint, position);

    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    // The fetched flag hides the helper function of the same name, hence the leading colons. This
    // sprite covers (0, 0) to (15, 15), clear of the pressed pixels, so no row grabs it by
    // accident.
    f->map->sprites().append(::placed(bank, 0, 0, 0));
    f->grid->setCurrentSprite(bank->id(), 1);
    f->grid->setSnapToSize(snap);
    QSignalSpy selected(f->grid.get(), &MapEditor::MapGrid::selectedSpriteChanged);
    QSignalSpy clicked(f->grid.get(), &MapEditor::MapGrid::spriteClicked);

    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, pixel));
    // Placing a sprite is not a click on one, so the signal that opens the properties for a
    // clicked sprite must not go out.
    QCOMPARE(clicked.count(), 0);
    if (!placed) {
        QCOMPARE(f->map->sprites().size(), 1);
        QCOMPARE(f->stack.count(), 0);
        QCOMPARE(selected.count(), 0);
        return;
    }
    QCOMPARE(f->map->sprites().size(), 2);
    // New sprites go to the end of the list, which also puts them on top, so the index of the
    // placed one is 1 and the earlier sprite keeps 0.
    QCOMPARE(f->map->sprites().at(1), ::placed(bank, 1, position.x(), position.y()));
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Place Sprite" });
    QCOMPARE(indices(selected), QList<int> { 1 });
    QCOMPARE(f->grid->selectedSprite(), 1);
    // An edit left open would swallow the following changes into this step, so the depth has to be
    // back at 0 after the release.
    QCOMPARE(f->grid->editDepth(), 0);

    // Undo takes the sprite away again.
    f->stack.undo();
    QCOMPARE(f->map->sprites().size(), 1);
}

void TestPlaceSpriteTool::pressWithoutSpriteClearsSelection()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    f->map->sprites().append(placed(bank, 0, 0, 0));
    // The mode is set directly, without setCurrentSprite, so the tool is active with nothing to
    // place.
    f->grid->setMode(Quorvane::Ui::PlaceSprite);
    f->grid->setSelectedSprite(0);
    QSignalSpy selected(f->grid.get(), &MapEditor::MapGrid::selectedSpriteChanged);

    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(40, 40)));
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(50, 40)));
    // Two presses but one signal: the first takes the selection from 0 to -1, and the second finds
    // it at -1 already.
    QCOMPARE(indices(selected), QList<int> { -1 });
    QCOMPARE(f->map->sprites().size(), 1);
    QCOMPARE(f->stack.count(), 0);
}

void TestPlaceSpriteTool::hiddenSpriteLayer()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    f->map->sprites().append(placed(bank, 0, 8, 8));
    f->grid->setCurrentSprite(bank->id(), 1);
    f->grid->setSpriteVisibility(false);
    QSignalSpy selected(f->grid.get(), &MapEditor::MapGrid::selectedSpriteChanged);
    QSignalSpy clicked(f->grid.get(), &MapEditor::MapGrid::spriteClicked);
    // Neither on the placed sprite nor beside it.
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(10, 10)));
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(40, 40)));
    QCOMPARE(f->map->sprites().size(), 1);
    QCOMPARE(f->stack.count(), 0);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(clicked.count(), 0);
}

void TestPlaceSpriteTool::clickOrDrag_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("click");

    // The distance is read from the application because it is a platform setting. The limit itself
    // counts as a drag, which is why the rows stand at one pixel less and at the exact value.
    const int drag = QApplication::startDragDistance();
    QTest::newRow("no move") << 0 << true;
    QTest::newRow("under the drag distance") << drag - 1 << true;
    QTest::newRow("at the drag distance") << drag << false;
    QTest::newRow("far") << 3 * drag << false;
}

void TestPlaceSpriteTool::clickOrDrag()
{
    QFETCH(int, distance);
    QFETCH(bool, click);

    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    // The pressed sprite is the second in the list, so its index 1 differs from that of the first
    // sprite and from the chosen bank sprite 0.
    f->map->sprites().append(placed(bank, 0, 0, 40));
    f->map->sprites().append(placed(bank, 1, 16, 16));
    f->grid->setCurrentSprite(bank->id(), 0);
    QSignalSpy selected(f->grid.get(), &MapEditor::MapGrid::selectedSpriteChanged);
    QSignalSpy clicked(f->grid.get(), &MapEditor::MapGrid::spriteClicked);

    const QPoint press = at(*f, QPoint(20, 20));
    // The whole distance along x, in widget pixels.
    const QPoint release = press + QPoint(distance, 0);
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, press);
    if (distance > 0)
        QTest::mouseMove(f->grid.get(), release);
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, release);

    // The press selects the sprite and the release does not repeat it, so one signal is expected
    // for clicks and drags alike.
    QCOMPARE(indices(selected), QList<int> { 1 });
    QCOMPARE(f->map->sprites().size(), 2);
    QCOMPARE(f->grid->editDepth(), 0);
    if (click) {
        // The click cannot be reported at the press, since a drag begins with the same press and
        // must report none.
        QCOMPARE(indices(clicked), QList<int> { 1 });
        // Small moves are held back, not just taken back: with a drag distance of 10, a move of 9
        // widget pixels would be 2 map pixels, yet the sprite stays put and no step is recorded.
        QCOMPARE(f->map->sprites().at(1), placed(bank, 1, 16, 16));
        QCOMPARE(f->stack.count(), 0);
    } else {
        QCOMPARE(clicked.count(), 0);
        // A map pixel is 4 widget pixels: moved by distance / 4.
        QCOMPARE(f->map->sprites().at(1), placed(bank, 1, 16 + distance / 4, 16));
        QCOMPARE(MapTest::texts(f->stack), QStringList { "Move Sprite" });
    }
}

void TestPlaceSpriteTool::dragKeepsGrabOffset_data()
{
    QTest::addColumn<int>("snap");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QPoint>("position");

    // Grabbed at map pixel (21, 18) of a sprite at (16, 16): offset (5, 2).
    QTest::newRow("one move") << 1 << QList<QPoint> { QPoint(40, 30) } << QPoint(35, 28);
    QTest::newRow("several moves") << 1 << QList<QPoint> { QPoint(30, 20), QPoint(60, 50), QPoint(45, 33) }
                                   << QPoint(40, 31);
    // The offset comes off first: (40, 30) - (5, 2) = (35, 28), which snaps to (32, 16). Snapping
    // the pointer first would end at (27, 14), off the grid.
    QTest::newRow("snapped after the offset") << 2 << QList<QPoint> { QPoint(40, 30) } << QPoint(32, 16);
    // (2, 1) - (5, 2) = (-3, -1): a drag may leave a sprite partly outside the map, and the
    // position is not clamped.
    QTest::newRow("off the map's top-left") << 1 << QList<QPoint> { QPoint(2, 1) } << QPoint(-3, -1);
}

void TestPlaceSpriteTool::dragKeepsGrabOffset()
{
    QFETCH(int, snap);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, position);

    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    f->map->sprites().append(placed(bank, 0, 16, 16));
    // A different bank sprite is ready to be placed, so a press that failed to grab the placed one
    // would show up as a second record.
    f->grid->setCurrentSprite(bank->id(), 1);
    f->grid->setSnapToSize(snap);
    QSignalSpy clicked(f->grid.get(), &MapEditor::MapGrid::spriteClicked);

    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(21, 18)));
    for (const QPoint& pixel : moves)
        QTest::mouseMove(f->grid.get(), at(*f, pixel));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, moves.last()));

    QCOMPARE(f->map->sprites().size(), 1);
    QCOMPARE(f->map->sprites().at(0), placed(bank, 0, position.x(), position.y()));
    // However many moves the drag had, it is one step, and a single undo has to lead back to (16,
    // 16).
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Move Sprite" });
    QCOMPARE(clicked.count(), 0);
    f->stack.undo();
    QCOMPARE(f->map->sprites().at(0), placed(bank, 0, 16, 16));
}

void TestPlaceSpriteTool::dragEndedByAnotherTool_data()
{
    // The tool button travels as an int, so the enum needs no metatype for the data table; the
    // test casts it back.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("step");
    // A tool chosen by its key while the button is still held gets the
    // release, which closes the drag's edit under its own text.
    QTest::newRow("draw") << int(Quorvane::Ui::Draw) << "Paint";
    QTest::newRow("select") << int(Quorvane::Ui::Select) << "Edit";
}

void TestPlaceSpriteTool::dragEndedByAnotherTool()
{
    QFETCH(int, mode);
    QFETCH(QString, step);

    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    f->map->sprites().append(placed(bank, 0, 16, 16));
    f->grid->setCurrentSprite(bank->id(), 1);

    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(20, 20)));
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(30, 30)));
    // The mode changes between press and release, so the new tool receives a release whose press
    // it never saw, while the edit is still open.
    f->grid->setMode(Quorvane::Ui::ToolButton(mode));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(30, 30)));
    // The grab offset is (20, 20) - (16, 16) = (4, 4), so the move to (30, 30) leaves the sprite
    // at (26, 26), and the change of tool keeps it there.
    QCOMPARE(f->map->sprites().at(0), placed(bank, 0, 26, 26));
    QCOMPARE(MapTest::texts(f->stack), QStringList { step });

    // Back in Place Sprite, moving the pointer without a button moves nothing.
    f->grid->setMode(Quorvane::Ui::PlaceSprite);
    // A drag state that outlived the tool change would pull the sprite along here and open another
    // edit.
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(60, 50)));
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(70, 40)));
    QCOMPARE(f->map->sprites().at(0), placed(bank, 0, 26, 26));
    QCOMPARE(f->grid->editDepth(), 0);
    QCOMPARE(MapTest::texts(f->stack), QStringList { step });
    f->stack.undo();
    QCOMPARE(f->map->sprites().at(0), placed(bank, 0, 16, 16));

    // The next press on an empty spot places a sprite there as usual.
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(60, 50)));
    QCOMPARE(f->map->sprites().size(), 2);
    QCOMPARE(f->map->sprites().at(1), placed(bank, 1, 60, 50));
}

void TestPlaceSpriteTool::undoDuringDrag()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    f->map->sprites().append(placed(bank, 0, 16, 16));
    f->grid->setCurrentSprite(bank->id(), 1);
    // One step that places a second sprite, undone while sprite 0 is dragged.
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(60, 50)));
    QCOMPARE(f->map->sprites().size(), 2);

    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(20, 20)));
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(30, 30)));
    // This undo runs while the drag's edit is open. It shortens the sprite list but leaves index 0
    // valid, so the drag can go on with the same sprite.
    f->stack.undo();
    QCOMPARE(f->map->sprites().size(), 1);
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(34, 30)));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(34, 30)));

    QCOMPARE(f->map->sprites(), QList<Map::PlacedSprite> { placed(bank, 0, 30, 26) });
    // The undone placement is gone from the stack as well, because pushing a step on a QUndoStack
    // drops the steps that could have been redone.
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Move Sprite" });
    // Undoing the move goes back to the map as the undo left it: the undone
    // placement does not come back with it.
    f->stack.undo();
    QCOMPARE(f->map->sprites(), QList<Map::PlacedSprite> { placed(bank, 0, 16, 16) });
}

void TestPlaceSpriteTool::topmostWins()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    f->map->sprites().append(placed(bank, 0, 16, 16));
    f->map->sprites().append(placed(bank, 1, 24, 20));
    // With no current sprite a press can only hit or miss, so this test never adds to the list.
    f->grid->setMode(Quorvane::Ui::PlaceSprite);
    QSignalSpy clicked(f->grid.get(), &MapEditor::MapGrid::spriteClicked);

    // (26, 22) lies on both; (18, 18) only on the first.
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(26, 22)));
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(18, 18)));
    // The extra parentheses are needed: without them the macro would take the comma in the braces
    // as the start of another argument.
    QCOMPARE(indices(clicked), (QList<int> { 1, 0 }));
    QCOMPARE(f->grid->selectedSprite(), 0);

    // A drag over the overlap moves the later one only.
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(26, 22)));
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(46, 22)));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, at(*f, QPoint(46, 22)));
    QCOMPARE(f->map->sprites().at(0), placed(bank, 0, 16, 16));
    // Grabbed at (26, 22) of a sprite at (24, 20), offset (2, 2), and dropped at (46, 22): the
    // result is (44, 20).
    QCOMPARE(f->map->sprites().at(1), placed(bank, 1, 44, 20));
}

void TestPlaceSpriteTool::preview()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    f->map->sprites().append(placed(bank, 1, 48, 8));
    f->grid->setCurrentSprite(bank->id(), 0);
    f->grid->setSnapToSize(2);

    // The map without any preview, then the pointer at map pixel (37, 21):
    // the preview at the snapped (32, 16), drawn at 60 % over the map.
    f->grid->setSpriteVisibility(false);
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(37, 21)));
    const QImage plain = f->grid->grab().toImage();
    f->grid->setSpriteVisibility(true);
    const QImage shown = f->grid->grab().toImage();
    // The sprite has one colour throughout, so a single pixel stands for the whole preview.
    const QRgb sprite = bank->renderSprite(0, 0, false, false, false).pixel(0, 0);
    const auto blended = [&](const QPoint& p) {
        const QRgb under = plain.pixel(p);
        const auto mix = [](int a, int b) {
            // The 0.5 rounds to the nearest integer: 200 over 100 gives 120 + 40 + 0.5, cut to
            // 160. The painter may round differently, so near allows 2 per channel.
            return int(0.6 * a + 0.4 * b + 0.5);
        };
        return qRgb(mix(qRed(sprite), qRed(under)), mix(qGreen(sprite), qGreen(under)),
                    mix(qBlue(sprite), qBlue(under)));
    };
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2
            && qAbs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QPoint topLeft = f->grid->metrics().mapPixelToWidget(QPoint(32, 16));
    // The 16 map pixels of the preview are 64 widget pixels, so the offsets 0 and 63 are its first
    // and last pixel and the next loop's 64 is already outside.
    for (const QPoint& p : { topLeft, topLeft + QPoint(63, 63), topLeft + QPoint(20, 40) })
        QVERIFY2(near(shown.pixel(p), blended(p)), qPrintable(QString::number(shown.pixel(p), 16)));
    // Just outside the preview the map is as it was.
    for (const QPoint& p : { topLeft - QPoint(1, 0), topLeft + QPoint(64, 50), topLeft + QPoint(10, 64) })
        QCOMPARE(shown.pixel(p), plain.pixel(p));

    // Over a placed sprite no preview is drawn.
    QTest::mouseMove(f->grid.get(), at(*f, QPoint(50, 10)));
    QCOMPARE(f->grid->grab().toImage().pixel(topLeft + QPoint(20, 40)),
             plain.pixel(topLeft + QPoint(20, 40)));
}

QTEST_MAIN(TestPlaceSpriteTool)
#include "tst_placespritetool.moc"
#include "widgets/quorvaneui.h"
