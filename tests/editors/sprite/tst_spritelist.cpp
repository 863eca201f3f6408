/*
 * Checks the SpriteList widget from the outside: cell layout, hit testing, clicks, the context
 * menu, drag and drop, clipboard copy and paste, and the hover tint. The tests drive it with
 * simulated mouse and drag events, then look at its signals, its getters, the bank behind it or a
 * grabbed picture. Fixture supplies a shown list over a bank whose sprites are told apart by fill
 * index, and SpriteListGeometry turns indexes into positions to click. Drags go through the
 * replaceable execDrag hook, so no real drag loop runs. The copy and paste tests share the
 * application clipboard, and the paste tests fill it themselves before pasting.
 */
#include "editors/sprite/spritelist.h"
#include "editors/sprite/spritelistgeometry.h"

#include "editors/canvas/canvasclipboard.h"
#include "editors/canvas/payloads.h"
#include "editors/support/editortestsupport.h"

#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using SpriteEditor::SpriteList;

namespace {

// A bank of count sprites, sprite i filled with index 10 + i.
struct Fixture
{
    // Declared first so that it is destroyed last: the bank holds a raw pointer to the palette and
    // the list is given one to the bank, so teardown must run list, bank, palette.
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    SpriteBank bank { Quorvane::EightBit, nullptr };
    SpriteList list { nullptr };

    // Needs a count of at least 1. The chosen depth reaches the bank through the initializer here,
    // which replaces the member's own EightBit default.
    explicit Fixture(int count, int width = 200, Quorvane::Sprite depth = Quorvane::EightBit)
        : bank(depth, nullptr)
    {
        bank.setPalette(palette.get());
        // Starts at 1 because a new bank already holds one sprite; count 5 therefore calls
        // addSprite four times.
        for (int i = 1; i < count; ++i)
            bank.addSprite();
        for (int i = 0; i < count; ++i)
            bank.setImage(i, EditorTest::indexedImage(QSize(16, 16), 10 + i, palette.get()));
        list.resize(width, 300);
        list.setSprites(&bank);
        // Puts the requested width back whatever setSprites did to the size, since column count,
        // margin and the points from centre() all depend on it.
        list.resize(width, 300);
        list.show();
    }

    // Also works for index == count, the add cell, as the geometry knows nothing of the sprite
    // count. At width 200 and zoom 3, index 0 gives (4 + 24, 24) = (28, 24).
    QPoint centre(int index) const
    {
        const SpriteListGeometry geometry(list.width(), list.zoom());
        return geometry.cellOrigin(index) + QPoint(geometry.cell / 2, geometry.cell / 2);
    }
};

} // namespace

// Qt Test runs the private slots in declared order. A slot ending in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class TestSpriteList : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void hits_data();
    void hits();
    void heightWithoutBank();
    void leftClickSelectsOrAdds();
    void rightClickOpensMenuOnSpritesOnly();
    void menuActionsUseThePressedCell();
    void shortMoveSelectsLongMoveDrags();
    void dragFromAddCellStartsNothing();
    void dropsByModifier_data();
    void dropsByModifier();
    void dropRefusesOtherData();
    void copyImageRecordsTypeAndPalette_data();
    void copyImageRecordsTypeAndPalette();
    void pasteCropsOrPads_data();
    void pasteCropsOrPads();
    void pasteWithNothingUsableChangesNothing();
    void hoverOnlyWhileUnderMouse();
};

void TestSpriteList::geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("height");
    QTest::addColumn<QPoint>("origin5"); // top left of the cell of index 5

    // Six cells of 48, the add cell included, in two columns make three rows, so the height is
    // 144. The margin is (100 - 96) / 2 = 2, and index 5 sits in column 1 of row 2 at (2 + 48,
    // 96).
    QTest::newRow("100 wide, 5 sprites") << 100 << 5 << 2 << 2 << 144 << QPoint(50, 96);
    // Narrower than a cell still means one column. The spare width is -1, and halving it in
    // integers gives a margin of 0, not -1.
    QTest::newRow("47 wide") << 47 << 5 << 1 << 0 << 288 << QPoint(0, 240);
    // Here the spare width is -8, so the margin becomes -4 and the single column is cut by 4
    // pixels on both sides.
    QTest::newRow("40 wide starts left of the edge") << 40 << 5 << 1 << -4 << 288 << QPoint(-4, 240);
    // The sprites alone fill the row, so the add cell opens a second one and the height is 96
    // instead of 48.
    QTest::newRow("4 sprites in 4 columns") << 192 << 4 << 4 << 0 << 96 << QPoint(48, 48);
    // Three sprites and the add cell end at index 3, so index 5 lies past the last cell. Its
    // origin is still computed, which shows that cellOrigin does not check against the count.
    QTest::newRow("centred") << 200 << 3 << 4 << 4 << 48 << QPoint(52, 48);
}

void TestSpriteList::geometry()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, margin);
    QFETCH(int, height);
    QFETCH(QPoint, origin5);
    const SpriteListGeometry geometry(width, 3);
    QCOMPARE(geometry.cell, 48);
    QCOMPARE(geometry.columns, columns);
    QCOMPARE(geometry.margin, margin);
    QCOMPARE(geometry.height(count), height);
    QCOMPARE(geometry.cellOrigin(5), origin5);

    // The widget answers the same for that width.
    Fixture f(count, width);
    // Guards the comparisons below: if the window had been given another width, sizeHint would be
    // checked against the wrong row.
    QCOMPARE(f.list.width(), width);
    QCOMPARE(f.list.heightForWidth(width), height);
    QCOMPARE(f.list.sizeHint(), QSize(width, height));
}

void TestSpriteList::hits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("index");

    // 100 wide, 5 sprites: two columns from x = 2, the add cell is index 5.
    QTest::newRow("first cell") << 100 << QPoint(2, 0) << 0;
    // One pixel left of the first column. Plain integer division would turn (1 - 2) / 48 into
    // column 0, so negative offsets must be rejected separately; the row above the list covers the
    // same case for y.
    QTest::newRow("left margin") << 100 << QPoint(1, 10) << -1;
    QTest::newRow("above") << 100 << QPoint(10, -1) << -1;
    QTest::newRow("second column") << 100 << QPoint(50, 47) << 1;
    // x = 98 is the first pixel past the second column: (98 - 2) / 48 = 2, and only columns 0 and
    // 1 exist.
    QTest::newRow("right margin") << 100 << QPoint(98, 10) << -1;
    QTest::newRow("row 2") << 100 << QPoint(49, 96) << 4;
    QTest::newRow("add cell") << 100 << QPoint(60, 100) << 5;
    // Row 3, column 0 would be index 6, one more than the add cell's 5, so the empty space counts
    // as no cell.
    QTest::newRow("beyond the add cell") << 100 << QPoint(10, 150) << -1;
    // With a margin of -4, x = 0 is already 4 pixels into the column, and y = 50 falls in row 1.
    QTest::newRow("40 wide, inside the cut cell") << 40 << QPoint(0, 50) << 1;
    QTest::newRow("40 wide, right edge") << 40 << QPoint(39, 0) << 0;
}

void TestSpriteList::hits()
{
    QFETCH(int, width);
    QFETCH(QPoint, pos);
    QFETCH(int, index);
    Fixture f(5, width);
    QCOMPARE(f.list.indexAt(pos), index);
    // indexAt and isValidIndex differ on the add cell: with five sprites it is hit as 5, yet 5 is
    // not a valid sprite index.
    QCOMPARE(f.list.isValidIndex(index), index >= 0 && index < 5);
}

void TestSpriteList::heightWithoutBank()
{
    SpriteList list(nullptr);
    // Without a bank there are no cells to count, and the height simply equals the width.
    QCOMPARE(list.heightForWidth(100), 100);
    QCOMPARE(list.heightForWidth(0), 0);
    QVERIFY(list.hasHeightForWidth());
    QCOMPARE(list.indexAt(QPoint(10, 10)), -1);
    QVERIFY(!list.isValidIndex(0));

    Fixture f(5, 100);
    // Bank changes reach the widget's size through this connection. Six sprites and the add cell
    // need four rows of two, 192 high; eight need five rows, 240 high. The width stays at 100.
    connect(&f.bank, &SpriteBank::countChanged, &f.list, &SpriteList::updateSize);
    f.bank.addSprite();
    QCOMPARE(f.list.size(), QSize(100, 192));
    f.bank.addSprite(); // 7 and the add cell: four rows
    f.bank.addSprite();
    QCOMPARE(f.list.size(), QSize(100, 240));
}

void TestSpriteList::leftClickSelectsOrAdds()
{
    Fixture f(5, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QSignalSpy index(&f.list, &SpriteList::indexChanged);
    QSignalSpy add(&f.list, &SpriteList::addSprite);

    QTest::mouseClick(&f.list, Qt::LeftButton, Qt::NoModifier, f.centre(3));
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 3);
    QCOMPARE(f.list.selectedIndex(), 3);

    QTest::mouseClick(&f.list, Qt::LeftButton, Qt::NoModifier, f.centre(5));
    QCOMPARE(add.count(), 1);
    // Clicking the add cell only asks for a new sprite: the count of indexChanged stays at 1 and
    // the selection stays on 3.
    QCOMPARE(index.count(), 1);
    QCOMPARE(f.list.selectedIndex(), 3);

    QTest::mouseClick(&f.list, Qt::LeftButton, Qt::NoModifier, QPoint(1, 10)); // margin
    QCOMPARE(add.count(), 1);
    QCOMPARE(index.count(), 1);
}

void TestSpriteList::rightClickOpensMenuOnSpritesOnly()
{
    Fixture f(5, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QSignalSpy index(&f.list, &SpriteList::indexChanged);
    // The add cell comes first, while no menu has been opened yet, so a visible menu at this point
    // could only come from this click.
    QTest::mouseClick(&f.list, Qt::RightButton, Qt::NoModifier, f.centre(5));
    QVERIFY(!f.list.menu().isVisible());
    QTest::mouseClick(&f.list, Qt::RightButton, Qt::NoModifier, f.centre(2));
    QTRY_VERIFY(f.list.menu().isVisible());
    QCOMPARE(f.list.menu().title(), QStringLiteral("Sprite"));
    QStringList texts;
    for (QAction* action : f.list.menu().actions())
        texts << action->text();
    // The order matters beyond this test: the others trigger actions by position, 0 for Delete, 1
    // for Clear, 2 for Copy Image and 3 for Paste Image.
    QCOMPARE(texts, QStringList({ "Delete", "Clear", "Copy Image", "Paste Image" }));
    f.list.menu().close();
    // Opening the menu on sprite 2 must not select it.
    QCOMPARE(index.count(), 0);
}

void TestSpriteList::menuActionsUseThePressedCell()
{
    Fixture f(5, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QSignalSpy deleted(&f.list, &SpriteList::deleteRequested);
    QSignalSpy cleared(&f.list, &SpriteList::clearRequested);
    QTest::mouseClick(&f.list, Qt::RightButton, Qt::NoModifier, f.centre(4));
    QTRY_VERIFY(f.list.menu().isVisible());
    // The menu is closed before its actions are triggered, so the index of the pressed cell has to
    // outlive the menu. Sprite 4 was never selected, which shows that the actions do not use the
    // selection.
    f.list.menu().close();
    f.list.menu().actions().at(0)->trigger();
    f.list.menu().actions().at(1)->trigger();
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toInt(), 4);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(cleared.at(0).at(0).toInt(), 4);
}

void TestSpriteList::shortMoveSelectsLongMoveDrags()
{
    Fixture f(5, 200); // 4 columns from x = 4
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    int drags = 0;
    QByteArray payload;
    Qt::DropActions actions;
    // Stands in for the drag loop and reports it as ignored. The payload is copied out here, while
    // the drag and the mime data it owns still exist.
    f.list.execDrag = [&](QDrag* drag, Qt::DropActions supported) {
        ++drags;
        payload = drag->mimeData()->data(Payloads::SpriteDragMimeType);
        actions = supported;
        return Qt::IgnoreAction;
    };
    QSignalSpy index(&f.list, &SpriteList::indexChanged);
    const int distance = QApplication::startDragDistance();
    // Sprite 2 ends at x = 4 + 3 * 48 - 1; the release lands inside sprite 3.
    const QPoint press(4 + 3 * 48 - 1, 20);
    // One pixel short of the drag distance, so this remains a click. The press is on sprite 2 at x
    // = 147; with a drag distance of 10 the release is at 156, inside sprite 3, which spans 148 to
    // 195. The release position decides the selection.
    const QPoint release = press + QPoint(distance - 1, 0);
    QTest::mousePress(&f.list, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(&f.list, release);
    QTest::mouseRelease(&f.list, Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(drags, 0);
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 3);

    QTest::mousePress(&f.list, Qt::LeftButton, Qt::NoModifier, press);
    // Exactly the drag distance is enough to start a drag. The payload names sprite 2, the pressed
    // one, although the pointer is over sprite 3 by now.
    QTest::mouseMove(&f.list, press + QPoint(distance, 0));
    QCOMPARE(drags, 1);
    QCOMPARE(actions, Qt::DropActions(Qt::MoveAction));
    QCOMPARE(payload, QByteArray::fromHex("00000002"));
    QTest::mouseRelease(&f.list, Qt::LeftButton, Qt::NoModifier, press + QPoint(distance, 0));

    // The sprite with index 5 travels as 00 00 00 05.
    Fixture g(7, 200);
    int gDrags = 0;
    g.list.execDrag = [&](QDrag* drag, Qt::DropActions supported) {
        ++gDrags;
        payload = drag->mimeData()->data(Payloads::SpriteDragMimeType);
        Q_UNUSED(supported);
        return Qt::IgnoreAction;
    };
    QTest::mousePress(&g.list, Qt::LeftButton, Qt::NoModifier, g.centre(5));
    QTest::mouseMove(&g.list, g.centre(5) + QPoint(0, distance + 5));
    QCOMPARE(gDrags, 1);
    QCOMPARE(payload, QByteArray::fromHex("00000005"));
    // Starts at -1 so that a decoder that reports success without writing the index would be
    // noticed.
    qint32 decoded = -1;
    QVERIFY(Payloads::decodeSpriteDrag(payload, decoded));
    QCOMPARE(decoded, 5);
    QTest::mouseRelease(&g.list, Qt::LeftButton);
}

void TestSpriteList::dragFromAddCellStartsNothing()
{
    Fixture f(3, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    int drags = 0;
    f.list.execDrag = [&](QDrag*, Qt::DropActions) {
        ++drags;
        return Qt::IgnoreAction;
    };
    // With three sprites, index 3 is the add cell. The pointer then moves far past the drag
    // distance onto a real sprite, so only the cell of the press can prevent the drag.
    QTest::mousePress(&f.list, Qt::LeftButton, Qt::NoModifier, f.centre(3));
    QTest::mouseMove(&f.list, f.centre(0));
    QTest::mouseRelease(&f.list, Qt::LeftButton, Qt::NoModifier, f.centre(0));
    QTest::mousePress(&f.list, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1)); // margin
    // Same rule for a press outside the cells: ending up over sprite 1 does not make it the
    // dragged one.
    QTest::mouseMove(&f.list, f.centre(1));
    QCOMPARE(drags, 0);
    QTest::mouseRelease(&f.list, Qt::LeftButton, Qt::NoModifier, f.centre(1));
}

void TestSpriteList::dropsByModifier_data()
{
    QTest::addColumn<int>("modifierKey"); // 0 for none
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("expected"); // "move", "copy" or ""

    QTest::newRow("no modifier moves") << 0 << 2 << "move";
    QTest::newRow("shift copies") << int(Qt::Key_Shift) << 2 << "copy";
    QTest::newRow("ctrl does nothing") << int(Qt::Key_Control) << 2 << "";
    // Four sprites put the add cell at index 4. It is still reported as the drop index during the
    // drag, but the drop emits neither signal.
    QTest::newRow("onto the add cell nothing") << 0 << 4 << "";
    // Source and target are both 0, and moveSprite(0, 0) is still emitted; the list does not
    // filter out moves without effect.
    QTest::newRow("onto itself moves in place") << 0 << 0 << "move";
}

void TestSpriteList::dropsByModifier()
{
    QFETCH(int, modifierKey);
    QFETCH(int, target);
    QFETCH(QString, expected);
    Fixture f(4, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    const Qt::KeyboardModifier modifier = modifierKey == Qt::Key_Shift ? Qt::ShiftModifier
        : modifierKey == Qt::Key_Control                               ? Qt::ControlModifier
                                                                       : Qt::NoModifier;
    // -2 is neither a cell nor the -1 for none, so a hook that never ran cannot pass for a real
    // answer.
    int dropIndexDuringDrag = -2;
    bool enterAccepted = false;
    Qt::KeyboardModifiers modifiersSeen;
    // Plays a whole drag inside the mouse move that started it: enter, move, optional key press,
    // drop. Results go into outer variables and are checked afterwards, because a failing QCOMPARE
    // does a plain return, which does not fit a lambda that returns an action.
    f.list.execDrag = [&](QDrag* drag, Qt::DropActions supported) {
        Q_UNUSED(supported);
        const QPoint at = f.centre(target);
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.list, &enter);
        enterAccepted = enter.isAccepted();
        QDragMoveEvent move(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.list, &move);
        dropIndexDuringDrag = f.list.dropIndex();
        // The key is pressed only after the drag has begun, and held during the drop. The
        // simulated press updates the application's keyboard modifiers, so these agree with the
        // modifier carried by the drop event.
        if (modifierKey != 0)
            QTest::keyPress(&f.list, Qt::Key(modifierKey), modifier);
        modifiersSeen = QGuiApplication::keyboardModifiers();
        QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, modifier);
        QApplication::sendEvent(&f.list, &drop);
        if (modifierKey != 0)
            QTest::keyRelease(&f.list, Qt::Key(modifierKey), Qt::NoModifier);
        return drop.dropAction();
    };
    QSignalSpy moved(&f.list, &SpriteList::moveSprite);
    QSignalSpy copied(&f.list, &SpriteList::copySprite);
    QTest::mousePress(&f.list, Qt::LeftButton, Qt::NoModifier, f.centre(0));
    // The 20 pixels must reach the drag distance; otherwise the hook is not called and
    // enterAccepted stays false.
    QTest::mouseMove(&f.list, f.centre(0) + QPoint(0, 20));
    QVERIFY(enterAccepted);
    QCOMPARE(modifiersSeen, Qt::KeyboardModifiers(modifier));
    QCOMPARE(dropIndexDuringDrag, target);
    // The drop must clear the drop index, or the list would keep reporting a target after the drag
    // has ended.
    QCOMPARE(f.list.dropIndex(), -1);
    QCOMPARE(moved.count(), expected == "move" ? 1 : 0);
    QCOMPARE(copied.count(), expected == "copy" ? 1 : 0);
    // For an empty expectation this refers to moved, which has no entry 0, hence the check before
    // at(0). The arguments are the source index, then the target.
    QSignalSpy& fired = expected == "copy" ? copied : moved;
    if (!expected.isEmpty())
        QCOMPARE(fired.at(0), QVariantList({ 0, target }));
    // The list itself never changes the bank for a drop.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(f.bank.sprite(i).pixelIndex(0, 0), 10 + i);
    QTest::mouseRelease(&f.list, Qt::LeftButton, Qt::NoModifier, f.centre(target));
}

void TestSpriteList::dropRefusesOtherData()
{
    Fixture f(4, 200);
    QMimeData mime;
    // The text looks like a sprite index, but it is not in the sprite drag format, so both the
    // enter and the drop must be turned down.
    mime.setText(QStringLiteral("2"));
    const QPoint at = f.centre(1);
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.list, &enter);
    QVERIFY(!enter.isAccepted());
    QSignalSpy moved(&f.list, &SpriteList::moveSprite);
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.list, &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(moved.count(), 0);
}

void TestSpriteList::copyImageRecordsTypeAndPalette_data()
{
    // The enums are carried as int, which Qt Test can store and print without extra registration.
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("imageType");
    QTest::newRow("4-bit") << int(Quorvane::FourBit) << int(Quorvane::Ui::Offset16);
    QTest::newRow("8-bit") << int(Quorvane::EightBit) << int(Quorvane::Ui::Full256);
}

void TestSpriteList::copyImageRecordsTypeAndPalette()
{
    QFETCH(int, depth);
    QFETCH(int, imageType);
    Fixture f(3, 200, Quorvane::Sprite(depth));
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QTest::mouseClick(&f.list, Qt::RightButton, Qt::NoModifier, f.centre(1));
    QTRY_VERIFY(f.list.menu().isVisible());
    f.list.menu().close();
    f.list.menu().actions().at(2)->trigger(); // "Copy Image"
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(int(content.imageType), imageType);
    QCOMPARE(content.paletteId, f.palette->id());
    QCOMPARE(content.reserved, 0);
    // The copied picture must keep its palette indexes and not just its colours. In the 4-bit row
    // the fills are 10 to 12, which fit in four bits.
    QVERIFY(EditorTest::sameIndexedImage(content.image, f.bank.sprite(1)));
}

void TestSpriteList::pasteCropsOrPads_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("asRecord");
    QTest::newRow("32x32 picture") << 32 << false;
    QTest::newRow("8x8 picture") << 8 << false;
    QTest::newRow("16x16 picture") << 16 << false;
    QTest::newRow("32x32 canvas record") << 32 << true;
}

void TestSpriteList::pasteCropsOrPads()
{
    QFETCH(int, side);
    QFETCH(bool, asRecord);
    Fixture f(3, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    // Pixel (x, y) of the picture shows palette entry 40 + x + 3 * y.
    const auto entryAt = [](int x, int y) {
        return 40 + x + 3 * y;
    };
    QImage picture(side, side, QImage::Format_Indexed8);
    // The colour table has to be set before the pixels, as setPixel on an indexed image accepts
    // only indexes that the table contains. The largest one is 40 + 31 + 3 * 31 = 164.
    picture.setColorTable(f.palette->colourTable());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, uint(entryAt(x, y)));
    if (asRecord) {
        CanvasClipboard::Content content;
        content.image = picture;
        // Both fields deliberately disagree with the 8-bit bank and its palette, so a paste that
        // used either would show up in the pixels.
        content.imageType = Quorvane::Ui::Offset16; // ignored by the paste
        content.paletteId = QUuid::createUuid(); // ignored too
        CanvasClipboard::writeClipboard(content);
    } else {
        // RGB32 drops the indexes, so the paste has to find them again by colour. The exact
        // comparison below works only if the palette entries involved have different colours.
        QGuiApplication::clipboard()->setImage(picture.convertToFormat(QImage::Format_RGB32));
    }
    // The entry nearest to black, found independently of the paste.
    int nearBlack = 0;
    int best = INT_MAX;
    for (int i = 0; i < Palette::EntryCount; ++i) {
        const QColor c = f.palette->colour(i);
        const int d = c.red() * c.red() + c.green() * c.green() + c.blue() * c.blue();
        // The strict comparison keeps the lowest index when two entries are equally close to
        // black.
        if (d < best) {
            best = d;
            nearBlack = i;
        }
    }
    QSignalSpy changed(&f.bank, &SpriteBank::imageChanged);
    QTest::mouseClick(&f.list, Qt::RightButton, Qt::NoModifier, f.centre(1));
    QTRY_VERIFY(f.list.menu().isVisible());
    f.list.menu().close();
    f.list.menu().actions().at(3)->trigger(); // "Paste Image"
    // One signal for the whole picture, not one per pixel, and it names the pressed sprite.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    const QImage sprite = f.bank.sprite(1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(sprite.pixelIndex(x, y), x < side && y < side ? entryAt(x, y) : nearBlack);
    // The neighbours stay as they were.
    QCOMPARE(f.bank.sprite(0).pixelIndex(0, 0), 10);
    QCOMPARE(f.bank.sprite(2).pixelIndex(15, 15), 12);
}

void TestSpriteList::pasteWithNothingUsableChangesNothing()
{
    Fixture f(2, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    // Replaces whatever an earlier test left on the clipboard, so no picture or canvas record
    // remains to be pasted.
    QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
    QSignalSpy changed(&f.bank, &SpriteBank::imageChanged);
    QTest::mouseClick(&f.list, Qt::RightButton, Qt::NoModifier, f.centre(0));
    QTRY_VERIFY(f.list.menu().isVisible());
    f.list.menu().close();
    f.list.menu().actions().at(3)->trigger();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.bank.sprite(0).pixelIndex(3, 3), 10);
}

void TestSpriteList::hoverOnlyWhileUnderMouse()
{
    Fixture f(2, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QTest::mouseMove(&f.list, f.centre(0)); // the cursor may already rest on sprite 1
    QTest::mouseMove(&f.list, f.centre(1));
    QTRY_COMPARE(f.list.hoverIndex(), 1);
    QTRY_VERIFY(f.list.testAttribute(Qt::WA_UnderMouse));
    // A point 5 pixels inside the cell of sprite 1, at (57, 5). The zoom of 3 must match that of
    // the list.
    const QPoint inside = SpriteListGeometry(200, 3).cellOrigin(1) + QPoint(5, 5);
    // Sprite 1 is filled with index 10 + 1, so this is its colour without the tint.
    const QColor sprite = f.palette->colour(11);
    const QColor tinted = f.list.grab().toImage().pixelColor(inside);
    QVERIFY2(tinted != sprite, qPrintable(tinted.name()));
    // 80 of 255 of (160, 160, 255) over the sprite's own colour.
    const auto blend = [](int under, int over) {
        return (over * 80 + under * 175) / 255;
    };
    QVERIFY(qAbs(tinted.blue() - blend(sprite.blue(), 255)) <= 2);
    QVERIFY(qAbs(tinted.red() - blend(sprite.red(), 160)) <= 2);
    // Sent by hand, as the simulated pointer stays over the widget. Afterwards the same pixel must
    // show the plain sprite colour again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.list, &leave);
    QCOMPARE(f.list.hoverIndex(), -1);
    QCOMPARE(f.list.grab().toImage().pixelColor(inside), sprite);
}

// Provides a main with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSpriteList)
#include "tst_spritelist.moc"
#include "widgets/quorvaneui.h"
