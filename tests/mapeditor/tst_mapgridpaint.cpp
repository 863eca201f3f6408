/*
 * Checks what the map grid draws, mostly by grabbing the widget into an image and comparing single
 * pixels with colours worked out from the fixture. Frame choice, sprite rectangles and sprite
 * images are tested by direct calls, without showing a window. The pixel tests rest on a fixed
 * geometry: shownFixture() sets it up, inside() turns a cell into a widget pixel, and cellColour()
 * gives the colour expected there. A blank object layer covers the tile layer in colour 0, so
 * tests that look for tile cells hide it or set a transparent index. A grab shows the state at
 * that moment, so a new one is taken after each change.
 */
#include <QPainter>
#include <QTest>

#include "mapeditor/spriteframe.h"
#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/palette.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "support/mapfixture.h"

using MapEditor::MapGrid;
using MapTest::Fixture;

namespace {

// A shown 10 x 8 map: the map area is (160, 112) to (479, 367) at cell 32.
std::unique_ptr<Fixture> shownFixture(QSize mapSize = QSize(10, 8))
{
    // The grid's size fixes the numbers used below: 10 cells of 32 take 320 of 640 pixels and
    // leave 160 on each side, and 8 cells take 256 of 480 and leave 112 above and below.
    auto f = std::make_unique<Fixture>(mapSize, 16, QSize(640, 480), true);
    if (!QTest::qWaitForWindowExposed(f->grid.get()))
        return nullptr;
    return f;
}

QRgb colour(const Fixture& f, int index)
{
    // Alpha is forced to 255 to match the opaque pixels of a grab; a differing alpha alone would
    // make equal colours compare unequal.
    return f.palette->colourTable().at(index) | 0xFF000000u;
}

// The colour of a tile-layer cell's pixel as the fixture fills it.
QRgb cellColour(const Fixture& f, const QPoint& cell)
{
    const TileMap::TileData data = MapTest::fixtureCell(cell.x(), cell.y(), f.tiles);
    // A cell showing tile 3 with palette offset 2 is expected in colour 3 + 16 * 2 = 35.
    return colour(f, (MapTest::fixtureNumber(cell.x(), cell.y(), 16) % 16) + 16 * data.paletteOffset);
}

// The default offset lies well inside the cell, clear of grid lines and frames at its edges. Cell
// (2, 2) gives (160 + 64 + 16, 112 + 64 + 20) = (240, 196). Valid for the 10 x 8 map at cell size
// 32 and no other geometry.
QPoint inside(const QPoint& cell, const QPoint& offset = QPoint(16, 20))
{
    return QPoint(160, 112) + cell * 32 + offset;
}

// A sprite bank whose sprite 1 is filled with colour 200, sprite 2 with 17.
QPointer<SpriteBank> makeBank(Fixture& f)
{
    // The QPointer does not own the bank; it turns null if the bank is destroyed.
    QPointer<SpriteBank> bank
        = f.project->createSpriteBank(Quorvane::EightBit, QStringLiteral("bank"), f.palette->id());
    // The new bank already holds sprite 0, so the two added here become 1 and 2.
    for (int value : { 200, 17 }) {
        bank->addSprite();
        QImage image(16, 16, QImage::Format_Indexed8);
        image.setColorTable(f.palette->colourTable());
        // On an indexed image fill() takes a colour table index, not an RGB value.
        image.fill(uint(value));
        bank->setImage(bank->spriteCount() - 1, image);
    }
    // The grid draws sprites from the banks it has been given; the "bank not given to the grid"
    // row relies on that.
    f.grid->setSpriteBanks({ bank });
    return bank;
}

} // namespace

class TestMapGridPaint : public QObject
{
    Q_OBJECT

private slots:
    void frameChoice_data();
    void frameChoice();
    void spriteRects_data();
    void spriteRects();
    void spriteImageOfAnAnimation();
    void spriteOnScreen_data();
    void spriteOnScreen();
    void placedSpriteFollowsItsSprite();
    void nothingWithoutAMapOrDisabled();
    void background_data();
    void background();
    void layersAndTransparency_data();
    void layersAndTransparency();
    void gridLines();
    void selectionAndHoveredBlockFrames();
    void blockPreview();
};

void TestMapGridPaint::frameChoice_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("initialDelay");
    QTest::addColumn<int>("repeatDelay");
    QTest::addColumn<int>("startFrame");
    QTest::addColumn<QList<int>>("framesByTick");

    // Ticks 0 to 50.
    QList<int> example;
    // Frame 1 holds for the initial delay and its own delay, 10 + 5 = 15 ticks. Frames 2 and 3
    // take 5 ticks each, up to tick 25. Frame 0 then lasts 5 + 20 = 25 ticks with the repeat
    // delay, so frame 1 is back at tick 50.
    for (int tick = 0; tick <= 50; ++tick) {
        if (tick < 15)
            example.append(1);
        else if (tick < 20)
            example.append(2);
        else if (tick < 25)
            example.append(3);
        else if (tick < 50)
            example.append(0);
        else
            example.append(1);
    }
    QTest::newRow("4 frames, delay 5, initial 10, repeat 20, start 1") << 4 << 5 << 10 << 20 << 1 << example;
    // Without a delay the animation stands still: all 51 ticks show frame 2.
    QTest::newRow("delay 0 shows the start frame") << 4 << 0 << 0 << 0 << 2 << QList<int>(51, 2);
    // A start frame out of range is clamped, so 9 becomes 3, the last of 4 frames, and -3 in the
    // next row becomes 0.
    QTest::newRow("start 9 of 4 starts at the last") << 4 << 0 << 0 << 0 << 9 << QList<int>(51, 3);
    QTest::newRow("negative start starts at 0") << 4 << 0 << 0 << 0 << -3 << QList<int>(51, 0);
    // The answer is 0 here too, so a result of 0 does not prove that a frame exists.
    QTest::newRow("no frames") << 0 << 5 << 0 << 0 << 0 << QList<int>(51, 0);
    QList<int> plain;
    // Each frame lasts 10 ticks: tick 25 shows frame 2, and tick 30 is back at frame 0.
    for (int tick = 0; tick <= 50; ++tick)
        plain.append((tick / 10) % 3);
    QTest::newRow("3 frames, delay 10, no delays") << 3 << 10 << 0 << 0 << 0 << plain;
    QList<int> negativeRepeat;
    // Starts at frame 1 and changes every 10 ticks, exactly as a repeat delay of 0 would give.
    for (int tick = 0; tick <= 50; ++tick)
        negativeRepeat.append((tick / 10 + 1) % 2);
    QTest::newRow("negative repeat counts as 0") << 2 << 10 << 0 << -7 << 1 << negativeRepeat;
}

void TestMapGridPaint::frameChoice()
{
    QFETCH(int, frames);
    QFETCH(int, delay);
    QFETCH(int, initialDelay);
    QFETCH(int, repeatDelay);
    QFETCH(int, startFrame);
    QFETCH(QList<int>, framesByTick);

    for (int tick = 0; tick < framesByTick.size(); ++tick)
        QCOMPARE(MapEditor::placedSpriteFrame(frames, delay, initialDelay, repeatDelay, startFrame, tick),
                 framesByTick.at(tick));
    // Far-off ticks stay in range.
    const int late = MapEditor::placedSpriteFrame(frames, delay, initialDelay, repeatDelay, startFrame,
                                                  Q_INT64_C(9000000000000));
    // This tick does not fit in 32 bits, so a calculation cut to int could give a negative or
    // wrong frame. With no frames there is no upper bound to check.
    QVERIFY(late >= 0 && (frames == 0 || late < frames));
}

void TestMapGridPaint::spriteRects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("sprite");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<QRect>("rect");

    QTest::newRow("single sprite") << "single" << 1 << false << QRect(24, 40, 16, 16);
    QTest::newRow("last sprite") << "single" << 2 << true << QRect(24, 40, 16, 16);
    // The bank holds sprites 0 to 2, so 3 is the first index past the end.
    QTest::newRow("index past the sheet") << "single" << 3 << false << QRect();
    QTest::newRow("negative index") << "single" << -1 << false << QRect();
    QTest::newRow("bank not given to the grid") << "unknown bank" << 1 << false << QRect();
    // Two sprites of 16 pixels side by side make 32 x 16. Rotation in the next row swaps the sides
    // but keeps the top left corner at (24, 40).
    QTest::newRow("2 x 1 animation") << "animation" << 0 << false << QRect(24, 40, 32, 16);
    QTest::newRow("2 x 1 animation rotated") << "animation" << 0 << true << QRect(24, 40, 16, 32);
    QTest::newRow("animation gone") << "unknown animation" << 0 << false << QRect();
}

void TestMapGridPaint::spriteRects()
{
    QFETCH(QString, kind);
    QFETCH(int, sprite);
    QFETCH(bool, rotate);
    QFETCH(QRect, rect);

    Fixture f;
    const QPointer<SpriteBank> bank = makeBank(f);
    const QPointer<SpriteAnim> animation = bank->createAnimation();
    animation->setSize(QSize(2, 1));
    // A fresh UUID matches no bank of the project, which stands for a bank the grid does not know.
    const QUuid bankId = kind == "unknown bank" ? QUuid::createUuid() : bank->id();
    Map::PlacedSprite placed;
    // Matches both "animation" and "unknown animation"; the latter gets an id that no animation
    // has.
    if (kind.contains("animation")) {
        placed.bank = bankId;
        placed.animation = kind == "animation" ? animation->id() : QUuid::createUuid();
        placed.sprite = sprite;
    } else {
        placed = Map::singleSprite(kind == "unknown bank" ? nullptr : bank.data(), bankId, sprite);
    }
    placed.x = 24;
    placed.y = 40;
    placed.rotate = rotate;
    QCOMPARE(f.grid->placedSpriteRect(placed), rect);
    // Rectangle and image have to agree: no image exactly when the rectangle is empty, and
    // otherwise the same size.
    QCOMPARE(f.grid->placedSpriteImage(placed, 0).isNull(), rect.isEmpty());
    if (!rect.isEmpty())
        QCOMPARE(f.grid->placedSpriteImage(placed, 0).size(), rect.size());
}

void TestMapGridPaint::spriteImageOfAnAnimation()
{
    Fixture f;
    const QPointer<SpriteBank> bank = makeBank(f);
    const QPointer<SpriteAnim> animation = bank->createAnimation();
    animation->setSize(QSize(2, 1));
    animation->setDelay(5);
    // The animation comes with one frame, so a single addFrame() makes frame(1) valid for the loop
    // below.
    animation->addFrame();
    // Frame 0: sprites 1, 2; frame 1: sprites 2, 1.
    for (int frame = 0; frame < 2; ++frame) {
        for (int x = 0; x < 2; ++x) {
            AnimationFrame::Cell cell;
            // A cell refers to its sprite by key, not by position, so the position is translated
            // first. The row comes before the column in setCell().
            cell.key = animation->keyAt((x + frame) % 2 + 1);
            animation->frame(frame)->setCell(0, x, cell);
        }
    }
    Map::PlacedSprite placed;
    placed.bank = bank->id();
    placed.animation = animation->id();
    // The expected colours come from the bank's own rendering, so they hold whatever colours the
    // palette has.
    const QRgb first = bank->renderSprite(1, 0, false, false, false).pixel(0, 0);
    const QRgb second = bank->renderSprite(2, 0, false, false, false).pixel(0, 0);
    // With equal colours the checks below would pass even if the frames were mixed up.
    QVERIFY(first != second);

    const QImage still = f.grid->placedSpriteImage(placed, 0);
    QCOMPARE(still.pixel(0, 0), first);
    QCOMPARE(still.pixel(31, 15), second);
    // With a delay of 5 and no other delays, tick 5 is the first to show frame 1.
    const QImage next = f.grid->placedSpriteImage(placed, 5);
    QCOMPARE(next.pixel(0, 0), second);
    QCOMPARE(next.pixel(31, 15), first);
    // The placed sprite's rotation turns the whole frame.
    placed.rotate = true;
    // A quarter turn clockwise: the left sprite ends up on top and the right one below it.
    const QImage turned = f.grid->placedSpriteImage(placed, 0);
    QCOMPARE(turned.size(), QSize(16, 32));
    QCOMPARE(turned.pixel(0, 0), first);
    QCOMPARE(turned.pixel(0, 31), second);
}

void TestMapGridPaint::spriteOnScreen_data()
{
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<int>("size");

    // A 16-pixel sprite covers two cells each way, so cells of 32 make it 64 pixels wide and cells
    // of 6 make it 12.
    QTest::newRow("cell 32: 64 x 64") << false << 64;
    QTest::newRow("cell 6: 12 x 12") << true << 12;
}

void TestMapGridPaint::spriteOnScreen()
{
    QFETCH(bool, fitted);
    QFETCH(int, size);

    auto f = shownFixture(fitted ? QSize(100, 50) : QSize(10, 8));
    QVERIFY(f);
    if (fitted)
        f->grid->fitTo();
    QCOMPARE(f->grid->metrics().cellSize, fitted ? 6 : 32);
    const QPointer<SpriteBank> bank = makeBank(*f);
    Map::PlacedSprite placed = Map::singleSprite(bank, bank->id(), 1);
    placed.x = 12;
    placed.y = 4;
    f->map->sprites().append(placed);
    const QImage image = f->grid->grab().toImage();
    // At cell size 32 a map pixel is 4 screen pixels, so (12, 4) lands at (160 + 48, 112 + 16) =
    // (208, 128).
    const QPoint topLeft = f->grid->metrics().mapPixelToWidget(QPoint(12, 4));
    const QRgb sprite = bank->renderSprite(1, 0, false, false, false).pixel(0, 0);
    QCOMPARE(image.pixel(topLeft), sprite);
    // size - 1 is the last pixel the sprite covers. The checks after it step one pixel past the
    // right, bottom and left edges, so a scaling error of a single pixel is caught.
    QCOMPARE(image.pixel(topLeft + QPoint(size - 1, size - 1)), sprite);
    QVERIFY(image.pixel(topLeft + QPoint(size, size - 1)) != sprite);
    QVERIFY(image.pixel(topLeft + QPoint(size - 1, size)) != sprite);
    QVERIFY(image.pixel(topLeft - QPoint(1, 0)) != sprite);

    // A hidden sprite layer draws none.
    f->grid->setSpriteVisibility(false);
    QVERIFY(f->grid->grab().toImage().pixel(topLeft + QPoint(1, 1)) != sprite);
}

// A placed sprite shows its sprite wherever the bank moves it, and nothing
// (and cannot be hit) while the sprite is deleted, until it is back.
void TestMapGridPaint::placedSpriteFollowsItsSprite()
{
    auto f = shownFixture(QSize(10, 8));
    QVERIFY(f);
    const QPointer<SpriteBank> bank = makeBank(*f);
    Map::PlacedSprite placed = Map::singleSprite(bank, bank->id(), 2);
    placed.x = 12;
    placed.y = 4;
    f->map->sprites().append(placed);
    const QPoint topLeft = f->grid->metrics().mapPixelToWidget(QPoint(12, 4));
    const QRgb sprite = bank->renderSprite(2, 0, false, false, false).pixel(0, 0);
    // Sprite 1 must look different, or drawing the wrong sprite after the renumbering would go
    // unnoticed.
    QVERIFY(bank->renderSprite(1, 0, false, false, false).pixel(0, 0) != sprite);
    QCOMPARE(f->grid->grab().toImage().pixel(topLeft), sprite);

    // The sprite before it deleted: it is sprite 1 now, and still shown.
    bank->deleteSprite(1);
    // Deleting in the bank leaves the map's record untouched. It refers to the sprite by key, so
    // there is no number in it to correct.
    QCOMPARE(f->map->sprites().at(0), placed);
    QCOMPARE(f->grid->grab().toImage().pixel(topLeft), sprite);
    // (14, 6) is in map pixels, inside the sprite's area from (12, 4) to (27, 19). The 0 is the
    // place in the map's sprite list, not the sprite's number in the bank.
    QCOMPARE(f->grid->spriteAt(QPoint(14, 6)), 0);

    // Its own sprite deleted: the map keeps it, hidden.
    const QImage sheet = bank->sheet();
    // Read together with the sheet before the deletion, because restoring needs the pixels and the
    // keys of the same moment.
    const QList<quint32> keys = bank->numbering().keys();
    // Position 1 again, since the first deletion moved this sprite down from 2.
    bank->deleteSprite(1);
    QCOMPARE(f->map->sprites().at(0), placed);
    QVERIFY(f->grid->grab().toImage().pixel(topLeft) != sprite);
    QCOMPARE(f->grid->spriteAt(QPoint(14, 6)), -1);
    QVERIFY(f->grid->placedSpriteRect(placed).isEmpty());

    // Back with its key, as an undo brings it.
    bank->restoreSprites(sheet, keys);
    QCOMPARE(f->grid->grab().toImage().pixel(topLeft), sprite);
    QCOMPARE(f->grid->spriteAt(QPoint(14, 6)), 0);
}

void TestMapGridPaint::nothingWithoutAMapOrDisabled()
{
    Fixture f;
    const QRgb marker = qRgb(1, 2, 3);
    // Fills an image with a marker colour, renders the grid over it and reports whether a sampled
    // pixel changed. Every seventh pixel each way is enough to notice a painted map, though not a
    // tiny mark.
    const auto painted = [&] {
        QImage image(f.grid->size(), QImage::Format_ARGB32);
        image.fill(marker);
        // Empty flags leave out the window background and child widgets, which the default flags
        // would draw. What changes the marker is then the grid's own painting.
        f.grid->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                if (image.pixel(x, y) != marker)
                    return true;
        return false;
    };
    // Shows first that painting is detected at all; otherwise the two negative checks would prove
    // nothing.
    QVERIFY(painted());
    f.grid->setEnabled(false);
    QVERIFY(!painted());
    // Enabled again first, so that the missing map is the one reason left for painting nothing.
    f.grid->setEnabled(true);
    f.grid->setMap(nullptr);
    QVERIFY(!painted());
}

void TestMapGridPaint::background_data()
{
    QTest::addColumn<int>("tile");
    QTest::addColumn<bool>("shown");

    QTest::newRow("tile 5") << 5 << true;
    QTest::newRow("last tile") << 15 << true;
    // The tile set has tiles 0 to 15, so 16 is the first that does not exist. The map area is then
    // expected in black, as with -1.
    QTest::newRow("past the tile set") << 16 << false;
    QTest::newRow("none") << -1 << false;
}

void TestMapGridPaint::background()
{
    QFETCH(int, tile);
    QFETCH(bool, shown);

    auto f = shownFixture();
    QVERIFY(f);
    // Both layers would lie over the background, so they are hidden.
    f->grid->setMapVisibility(false);
    f->grid->setObjectVisibility(false);
    f->grid->setBackgroundTileIndex(tile);
    // The tile's own image, its own colour table, no palette offset.
    const QRgb expected = shown ? f->tiles->tile(tile)->image()->pixel(0, 0) : qRgb(0, 0, 0);
    const QImage image = f->grid->grab().toImage();
    // Takes the first, a middle and the last cell, and in each the first and last pixel, to show
    // that the tile fills the cell and repeats over the whole map.
    for (const QPoint& cell : { QPoint(0, 0), QPoint(3, 5), QPoint(9, 7) }) {
        QCOMPARE(image.pixel(inside(cell, QPoint(0, 0))), expected);
        QCOMPARE(image.pixel(inside(cell, QPoint(31, 31))), expected);
    }
    // Outside the map area, the window colour.
    QCOMPARE(image.pixel(600, 470), f->grid->palette().color(QPalette::Window).rgb());
}

void TestMapGridPaint::layersAndTransparency_data()
{
    QTest::addColumn<int>("transparency");
    QTest::addColumn<bool>("objectsShown");
    QTest::addColumn<bool>("throughColour0");
    QTest::addColumn<bool>("throughHidden");

    QTest::newRow("transparency 0") << 0 << true << true << true;
    // With no transparent index the object layer hides the tiles completely: even a hidden cell is
    // painted, in colour 0.
    QTest::newRow("transparency off") << -1 << true << false << false;
    QTest::newRow("object layer hidden") << -1 << false << true << true;
}

void TestMapGridPaint::layersAndTransparency()
{
    QFETCH(int, transparency);
    QFETCH(bool, objectsShown);
    QFETCH(bool, throughColour0);
    QFETCH(bool, throughHidden);

    auto f = shownFixture();
    QVERIFY(f);
    // Object cells: (1, 1) tile 0 in bank 1 (colour 16), (2, 2) tile 3
    // (colour 3), (3, 3) a hidden cell; every other cell hidden too.
    TileMap::TileData object;
    object.key = f->tiles->keyFor(0);
    object.paletteOffset = 1;
    object.visible = true;
    // Tile 0 is put in bank 1 to tell two rules apart. It is painted in colour 16, yet index 0
    // makes it transparent, so the index is matched before the palette offset is added.
    f->objects()->setCell(QPoint(1, 1), object);
    object.key = f->tiles->keyFor(3);
    object.paletteOffset = 0;
    f->objects()->setCell(QPoint(2, 2), object);
    f->grid->setTransparencyIndex(transparency);
    f->grid->setObjectVisibility(objectsShown);

    const QImage image = f->grid->grab().toImage();
    QCOMPARE(image.pixel(inside(QPoint(1, 1))),
             throughColour0 ? cellColour(*f, QPoint(1, 1)) : colour(*f, 16));
    // Tile 3 uses index 3, which neither transparency setting affects, so just hiding the layer
    // uncovers the cell below.
    QCOMPARE(image.pixel(inside(QPoint(2, 2))), objectsShown ? colour(*f, 3) : cellColour(*f, QPoint(2, 2)));
    QCOMPARE(image.pixel(inside(QPoint(3, 3))), throughHidden ? cellColour(*f, QPoint(3, 3)) : colour(*f, 0));
}

void TestMapGridPaint::gridLines()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QRgb line = qRgb(64, 64, 64);
    QImage image = f->grid->grab().toImage();
    // Before the grid is switched on this pixel must differ, or finding the line colour later
    // would mean nothing.
    QVERIFY(image.pixel(160, 130) != line);

    f->grid->setGridVisible(true);
    image = f->grid->grab().toImage();
    // y 130 lies between the horizontal lines at 112 and 144, so just vertical lines can be met
    // there. The check one pixel further right shows that a line is one pixel wide.
    for (int k = 0; k < 10; ++k) {
        QCOMPARE(image.pixel(160 + 32 * k, 130), line);
        QVERIFY(image.pixel(160 + 32 * k + 1, 130) != line);
    }
    // x 300 is 12 pixels into the column that starts at 288, clear of the vertical lines.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(image.pixel(300, 112 + 32 * k), line);
    // None on the right and bottom edges of the map area.
    QVERIFY(image.pixel(479, 130) != line);
    QVERIFY(image.pixel(300, 367) != line);
}

void TestMapGridPaint::selectionAndHoveredBlockFrames()
{
    auto f = shownFixture();
    QVERIFY(f);
    // The blank object layer would cover the cells in colour 0.
    f->grid->setObjectVisibility(false);
    f->grid->setSelection(QRect(2, 2, 2, 1));
    const QImage image = f->grid->grab().toImage();
    // The frame's solid outline and its round corner handles.
    const QPoint corner = inside(QPoint(2, 2), QPoint(0, 0));
    // 20 pixels along the top edge is outline alone, beyond the round handle at the corner.
    QVERIFY(image.pixel(corner + QPoint(20, 0)) != cellColour(*f, QPoint(2, 2)));
    QCOMPARE(QColor(image.pixel(corner)).rgb(), QColor(Qt::darkCyan).rgb());
    // The selection is 2 x 1 cells, so its opposite corner is 64 pixels right and 32 down.
    QCOMPARE(QColor(image.pixel(corner + QPoint(64, 32))).rgb(), QColor(Qt::darkCyan).rgb());
    // Well inside the selection the cells show.
    QCOMPARE(image.pixel(corner + QPoint(16, 16)), cellColour(*f, QPoint(2, 2)));

    // A hovered placed block gets the same frame.
    AnimationProperties::State placement;
    placement.area = QRect(5, 4, 2, 3);
    f->map->addAnimation(placement);
    // Two moves to different points, because a move to where the pointer already is would be
    // dropped. At least one of them reaches the grid.
    QTest::mouseMove(f->grid.get(), inside(QPoint(6, 5), QPoint(2, 2)));
    QTest::mouseMove(f->grid.get(), inside(QPoint(6, 5)));
    const QImage hovered = f->grid->grab().toImage();
    const QPoint blockCorner = inside(QPoint(5, 4), QPoint(0, 0));
    QCOMPARE(QColor(hovered.pixel(blockCorner)).rgb(), QColor(Qt::darkCyan).rgb());
    QCOMPARE(QColor(hovered.pixel(blockCorner + QPoint(64, 96))).rgb(), QColor(Qt::darkCyan).rgb());
    // 32 right and 48 down from the corner of cell (5, 4) is one column and one row further, in
    // cell (6, 5). The frame leaves the cells inside it visible.
    QCOMPARE(hovered.pixel(blockCorner + QPoint(32, 48)), cellColour(*f, QPoint(6, 5)));
}

void TestMapGridPaint::blockPreview()
{
    auto f = shownFixture();
    QVERIFY(f);
    const QPointer<TileAnimation> block = f->makeBlock(QSize(2, 1));
    // The preview shows also while the object layer is hidden.
    f->grid->setObjectVisibility(false);
    f->grid->setCurrentTileAnimation(block);
    QTest::mouseMove(f->grid.get(), inside(QPoint(4, 4), QPoint(3, 3)));
    QTest::mouseMove(f->grid.get(), inside(QPoint(4, 4)));
    QCOMPARE(f->grid->hoverCell(), QPoint(4, 4));
    const QImage image = f->grid->grab().toImage();
    // Frame cells: tile 1 and tile 2, both in bank 2.
    QCOMPARE(image.pixel(inside(QPoint(4, 4))), colour(*f, 1 + 32));
    QCOMPARE(image.pixel(inside(QPoint(5, 4))), colour(*f, 2 + 32));
    // The block is two cells wide, so the next cell to the right keeps its own tile.
    QCOMPARE(image.pixel(inside(QPoint(6, 4))), cellColour(*f, QPoint(6, 4)));

    // A block without frames shows no preview.
    f->grid->setCurrentTileAnimation(f->makeBlock(QSize(2, 1), 0));
    // The pointer has not moved, so the plain tile cell shows that the preview itself is gone.
    QCOMPARE(f->grid->grab().toImage().pixel(inside(QPoint(4, 4))), cellColour(*f, QPoint(4, 4)));
}

QTEST_MAIN(TestMapGridPaint)
#include "tst_mapgridpaint.moc"
