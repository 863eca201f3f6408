/*
 * Drives a real sprite window over a small bank of known pictures, mostly through simulated
 * clicks, strokes and menu actions, and checks that bank, strip, stepper, canvas and undo stack
 * still agree. A fixture builds palette, bank, window and undo stacks; a test picks a sprite,
 * acts, then compares the bank's fills, its logged signals and the canvas picture. Strip and bank
 * count sprites from 0 while the stepper counts from 1, so index 2 is number 3 throughout. Tests
 * that use the mouse first wait until the window is exposed.
 */
#include "editors/sprite/spritewindow.h"

#include "editors/canvas/canvasclipboard.h"
#include "editors/sprite/spritelistgeometry.h"
#include "editors/support/editortestsupport.h"

#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Quorvane::Ui;

namespace {

// Sprite i of a fresh bank is filled with index 10 + i, so "A B C D" are
// the fills 10 11 12 13.
int fillOf(const SpriteBank& bank, int index)
{
    // Pixel (8, 8) is clear of the corner that makeBank marks and of the pixels the strokes draw
    // on, so it keeps telling the fill after small edits.
    return bank.sprite(index).pixelIndex(8, 8);
}

// Lists the fills in bank order, so one comparison covers the count, the order and the content of
// the bank.
QList<int> fills(const SpriteBank& bank)
{
    QList<int> result;
    for (int i = 0; i < bank.spriteCount(); ++i)
        result << fillOf(bank, i);
    return result;
}

// The bank gets no parent, so the returned pointer is its sole owner. The palette stays with the
// caller.
std::unique_ptr<SpriteBank> makeBank(int count, Palette* palette, Quorvane::Sprite depth = Quorvane::EightBit)
{
    auto bank = std::make_unique<SpriteBank>(depth, nullptr);
    // Undo stacks are looked up by this id, so two banks in one test need ids of their own to keep
    // their steps apart.
    bank->setId(QUuid::createUuid());
    bank->setName(QStringLiteral("Heroes"));
    bank->setPalette(palette);
    // Starts at 1 because a new bank already holds one sprite: a count of 5 takes four additions.
    for (int i = 1; i < count; ++i)
        bank->addSprite();
    for (int i = 0; i < count; ++i) {
        // A corner of its own, so that moves change the sprite.
        QImage sprite = EditorTest::indexedImage(QSize(16, 16), 10 + i, palette);
        sprite.setPixel(0, 0, uint(100 + i));
        bank->setImage(i, sprite);
    }
    return bank;
}

// Every structure and sprite signal of a bank, in order, as text.
struct BankLog
{
    // The connections capture this and have no context object, so the log must stay where it is,
    // and alive, while the bank can emit. Tests create it after the selection, so that it holds
    // just the signals of the edit under test.
    QStringList events;
    explicit BankLog(SpriteBank* bank)
    {
        QObject::connect(bank, &SpriteBank::structureAboutToChange, [this] { events << "about"; });
        QObject::connect(bank, &SpriteBank::structureChanged,
                         [this](const QString& t) { events << "changed " + t; });
        QObject::connect(bank, &SpriteBank::spriteSwapped,
                         [this](int a, int b) { events << QStringLiteral("swapped %1 %2").arg(a).arg(b); });
        QObject::connect(bank, &SpriteBank::spriteMoved,
                         [this](int a, int b) { events << QStringLiteral("moved %1 %2").arg(a).arg(b); });
    }
};

// The order of the members matters. The bank is built from the palette, so the palette comes
// first; the window comes after both and is therefore destroyed before the bank it shows and the
// palette.
struct Fixture
{
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    std::unique_ptr<SpriteBank> bank;
    std::unique_ptr<SpriteWindow> window = std::make_unique<SpriteWindow>(nullptr);
    EditorTest::ShellDouble shell;

    explicit Fixture(int count = 5, Quorvane::Sprite depth = Quorvane::EightBit)
        : bank(makeBank(count, palette.get(), depth))
    {
        // With no project open strokes leave no undo step, as providerYieldingNull shows, so tests
        // that count steps depend on this.
        shell.projectOpen = true;
        window->undoStackProvider = shell.undoStackProvider();
        window->resize(420, 900);
        window->show();
        window->setSprites(bank.get());
    }

    Canvas* canvas() const { return window->canvas(); }
    SpriteEditor::SpriteList& list() const { return window->spriteList(); }
    // Reads the id from the bank, so a test that deletes the bank has to fetch the stack
    // beforehand. The stack belongs to the shell and outlives both bank and window.
    QUndoStack* stack() { return shell.stacks.undoStackFor(bank->id()); }

    // Turns an image pixel into the widget point at its middle. With no scroll and a zoom of 20,
    // pixel x = 3 lies 3 * 20 + 10 = 70 to the right of the area's left edge. Height has a factor
    // of its own, as pixels need not be square on screen.
    QPoint at(QPoint pixel) const
    {
        const Canvas* c = canvas();
        return c->area().topLeft()
            + QPoint((pixel.x() - c->scroll().x()) * c->zoom() + c->zoom() / 2,
                     (pixel.y() - c->scroll().y()) * c->pixelHeight() + c->pixelHeight() / 2);
    }
    // The middle of a cell, worked out from the strip's present width and zoom, so it stays right
    // after a resize. An index equal to the sprite count gives the add cell.
    QPoint cell(int index) const
    {
        const SpriteListGeometry g(list().width(), list().zoom());
        return g.cellOrigin(index) + QPoint(g.cell / 2, g.cell / 2);
    }
    // A one-pixel stroke: the tools draw where the pointer moves.
    void stroke(QPoint pixel) const
    {
        QTest::mouseMove(canvas(), at(pixel));
        // Press and release enclose a move to the same point; the whole gesture makes one undo
        // step.
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(pixel));
        QTest::mouseMove(canvas(), at(pixel));
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(pixel));
    }
    // Triggers the action itself, so the test doesn't depend on where the button lies in the tool
    // palette.
    void click(ToolButton tool) const
    {
        QAction* action = window->toolPalette().action(tool);
        action->trigger();
    }
    // Goes through a real click, so the strip's own selection code runs as well. The index must be
    // below the sprite count, or the click lands on the add cell and changes the bank.
    void select(int index) const { QTest::mouseClick(&list(), Qt::LeftButton, Qt::NoModifier, cell(index)); }
    // Chooses an action of the strip's menu for a sprite, as the right click
    // that opens it leaves it.
    void menu(int index, int action) const
    {
        QTest::mouseClick(&list(), Qt::RightButton, Qt::NoModifier, cell(index));
        // On a timeout this macro returns from the helper alone: the test is marked as failed and
        // goes on without the action having been triggered.
        QTRY_VERIFY(list().menu().isVisible());
        list().menu().close();
        list().menu().actions().at(action)->trigger();
    }
    // Compares the whole picture, marked corner included, with what the bank holds now, so a
    // canvas that missed a change is caught even if the stepper is right.
    bool canvasShows(int index) const
    {
        return EditorTest::sameIndexedImage(canvas()->image(), bank->sprite(index));
    }
};

// The values are positions in the strip menu's list of actions, which Fixture::menu passes to
// at(). They must follow the order of that menu.
enum MenuAction { Delete = 0, Clear = 1, CopyImage = 2, PasteImage = 3 };

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot with the suffix _data fills
// the table for the slot of the same name, which then runs once per row with a new fixture.
class TestSpriteWindow : public QObject
{
    Q_OBJECT

private slots:
    void newWindow();
    void showingABank_data();
    void showingABank();
    void addSprite();
    void deleteSprite_data();
    void deleteSprite();
    void showingASpriteWritesNothing_data();
    void showingASpriteWritesNothing();
    void clearSprite();
    void copySprite_data();
    void copySprite();
    void moveSprite_data();
    void moveSprite();
    void dragInTheStripMoves();
    void restoredRefreshes();
    void stripAndStepperAgree();
    void undoKeyNamesBankAndSprite();
    void movesMergePerSprite();
    void applyPaths_data();
    void applyPaths();
    void providerYieldingNull();
    void setSpritesConnectsOnce();
    void deletedBankLeavesThePlaceholder();
    void pasteIntoShownSpriteReachesCanvas();
    void pasteIntoOtherSpriteLeavesCanvas();
    void setSpritePalette();
    void editMenuCut();
    void arrowKeysScrollTheZoomedSprite();
};

void TestSpriteWindow::newWindow()
{
    SpriteWindow window(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Sprite Editor"));
    QCOMPARE(window.objectName(), QStringLiteral("SpriteEditor"));
    QCOMPARE(window._placeholder->text(), QStringLiteral("No sprites selected"));
    // Page 0 of the stack is the placeholder, page 1 the editor; later tests tell by this index
    // which one is up.
    QCOMPARE(window._stack->currentIndex(), 0);
    QCOMPARE(window.spriteNumber()._value, 1);
    QCOMPARE(window.spriteNumber()._maximum, 64);
    QCOMPARE(window.allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QCOMPARE(window.canvas()->image().size(), QSize(16, 16));
    QVERIFY(window.canvas()->gridLinesVisible());
    QCOMPARE(window.canvas()->requestedInk(), 1);
    QCOMPARE(window.canvas()->requestedPaper(), 0);
    QCOMPARE(window.colourPalette().orientation(), Qt::Horizontal);
    QCOMPARE(window.colourPalette().primaryIndex(), 1);
    QCOMPARE(window.colourPalette().secondaryIndex(), 0);
    QVERIFY(!window.sprites());
    QCOMPARE(window.focusPolicy(), Qt::ClickFocus);
    // Canvas and strip hand their focus to the window, so a key pressed after a click in either
    // reaches the window's own key handling. The arrow key test relies on it.
    QCOMPARE(window.canvas()->focusProxy(), &window);
    QCOMPARE(window.spriteList().focusProxy(), &window);
    QCOMPARE(window.listScrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Starts from a plain QWidget pointer, so the interface has to be found at run time through
    // the meta-object, and must be the window's own.
    QCOMPARE(qobject_cast<EditTarget*>(static_cast<QWidget*>(&window)), static_cast<EditTarget*>(&window));

    QList<QToolButton*> buttons = window.toolPalette().findChildren<QToolButton*>();
    QStringList texts;
    for (QToolButton* b : buttons)
        texts << b->defaultAction()->text();
    // The comparison takes in the order as well as the names, so moving a button fails here too.
    QCOMPARE(texts,
             QStringList({ "Draw", "Pick", "Select", "Rotate CW", "Rotate CCW", "Flip", "Mirror", "Fill",
                           "Toggle Grid", "Increase Magnification", "Decrease Magnification", "Move Left",
                           "Move Up", "Move Down", "Move Right", "Cut", "Copy", "Paste" }));
    // Nothing shown: the palette call and canvas writes change nothing.
    auto palette = EditorTest::distinctPalette();
    window.setSpritePalette(palette.get());
    QVERIFY(window.canvas()->imagePalette() != palette.get());
}

void TestSpriteWindow::showingABank_data()
{
    // The depth travels through the table as an int and is cast back when the fixture is built.
    QTest::addColumn<int>("depth");
    QTest::newRow("8-bit") << int(Quorvane::EightBit);
    QTest::newRow("4-bit") << int(Quorvane::FourBit);
}

void TestSpriteWindow::showingABank()
{
    QFETCH(int, depth);
    Fixture f(5, Quorvane::Sprite(depth));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sprites: Heroes"));
    QCOMPARE(f.window->_stack->currentIndex(), 1);
    QCOMPARE(f.window->spriteNumber()._value, 1);
    QCOMPARE(f.window->spriteNumber()._maximum, 5);
    QCOMPARE(f.list().selectedIndex(), 0);
    QCOMPARE(f.list().sprites().data(), f.bank.get());
    QVERIFY(f.canvasShows(0));
    QCOMPARE(f.canvas()->imagePalette().data(), f.palette.get());
    QCOMPARE(f.window->colourPalette().palette().data(), f.palette.get());
    // Only the row of colours narrows for a 4-bit bank; the canvas keeps its full image type at
    // both depths, as the next check shows.
    QCOMPARE(f.window->colourPalette()._sixteenColours, depth == Quorvane::FourBit);
    QCOMPARE(f.canvas()->imageType(), Full256);
    // A later rename shows only when the bank is shown again.
    f.bank->setName(QStringLiteral("Villains"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sprites: Heroes"));
    // Showing null is the way back to the state of a new window: plain title and placeholder page.
    f.window->setSprites(nullptr);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sprite Editor"));
    QCOMPARE(f.window->_stack->currentIndex(), 0);
}

void TestSpriteWindow::addSprite()
{
    Fixture f(5);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(2);
    BankLog log(f.bank.get());
    QTest::mouseClick(&f.list(), Qt::LeftButton, Qt::NoModifier, f.cell(5)); // the add cell
    QCOMPARE(f.bank->spriteCount(), 6);
    QCOMPARE(fillOf(*f.bank, 5), 0);
    QCOMPARE(f.window->spriteNumber()._maximum, 6);
    // Adding doesn't move the choice: index 2 was shown before, so the stepper still says 3, and
    // the canvas still has fill 12.
    QCOMPARE(f.window->spriteNumber()._value, 3);
    QVERIFY(f.canvasShows(2));
    QCOMPARE(fillOf(*f.bank, 2), 12);
    // One edit makes one bracket, an "about" before and a "changed" with the step's text after. A
    // second pair would mean that the edit ran twice.
    QCOMPARE(log.events, QStringList({ "about", "changed Add Sprite" }));
    // The strip has room for the new sprite and the add cell.
    QVERIFY(f.list().height() >= f.list().heightForWidth(f.list().width()));
    // Six sprites take the cells 0 to 5, so the add cell has moved from 5 to 6 and must still be
    // inside the strip.
    QCOMPARE(f.list().indexAt(f.cell(6)), 6);
}

void TestSpriteWindow::deleteSprite_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown"); // 0-based, on the canvas before
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("number"); // the stepper after
    QTest::addColumn<int>("canvasFill");

    // A bank never drops below one sprite here: deleting the only one leaves it in place, filled
    // with index 0.
    QTest::newRow("the only sprite is cleared") << 1 << 0 << 0 << QList<int>({ 0 }) << 1 << 0;
    // Number 5 was shown and four sprites remain, so the stepper falls to 4 and the canvas to fill
    // 13.
    QTest::newRow("last while shown clamps") << 5 << 4 << 4 << QList<int>({ 10, 11, 12, 13 }) << 4 << 13;
    // The number is kept, not the sprite: index 2 held fill 12, and once sprite 0 is gone the same
    // index holds 13.
    QTest::newRow("before the shown one") << 4 << 2 << 0 << QList<int>({ 11, 12, 13 }) << 3 << 13;
    QTest::newRow("after the shown one") << 4 << 1 << 3 << QList<int>({ 10, 11, 12 }) << 2 << 11;
}

void TestSpriteWindow::deleteSprite()
{
    QFETCH(int, count);
    QFETCH(int, shown);
    QFETCH(int, index);
    QFETCH(QList<int>, after);
    QFETCH(int, number);
    QFETCH(int, canvasFill);
    Fixture f(count);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(shown);
    BankLog log(f.bank.get());
    // The right click leaves the choice alone, so a sprite other than the shown one can be deleted
    // without the stepper following it.
    f.menu(index, Delete);
    QCOMPARE(fills(*f.bank), after);
    QCOMPARE(f.window->spriteNumber()._value, number);
    QCOMPARE(f.window->spriteNumber()._maximum, after.size());
    QCOMPARE(f.canvas()->image().pixelIndex(8, 8), canvasFill);
    QVERIFY(f.canvasShows(number - 1));
    QCOMPARE(log.events, QStringList({ "about", "changed Delete Sprite" }));
}

void TestSpriteWindow::showingASpriteWritesNothing_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("change");
    QTest::newRow("another sprite chosen") << 5 << "chosen";
    QTest::newRow("another sprite deleted") << 5 << "deleted";
    QTest::newRow("the last sprite deleted") << 1 << "deleted";
}

// The canvas is given the sprite to show after a choice or a structure edit:
// the bank hears no write of the picture it holds already, which would tell
// every view of the bank that the sprite changed.
void TestSpriteWindow::showingASpriteWritesNothing()
{
    QFETCH(int, count);
    QFETCH(QString, change);
    Fixture f(count);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Set up after the fixture, whose own filling of the bank would otherwise be counted.
    QSignalSpy images(f.bank.get(), &SpriteBank::imageChanged);
    if (change == "chosen")
        f.select(3);
    else
        f.menu(count - 1, Delete);
    // The deletion takes the last sprite while index 0 is shown. With a count of 1 both are the
    // same sprite, so the canvas must then show the cleared picture.
    QVERIFY(f.canvasShows(change == "chosen" ? 3 : 0));
    QCOMPARE(images.count(), 0);
}

void TestSpriteWindow::clearSprite()
{
    Fixture f(4);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(1);
    BankLog log(f.bank.get());
    QSignalSpy images(f.bank.get(), &SpriteBank::imageChanged);
    f.menu(1, Clear);
    QCOMPARE(fills(*f.bank), QList<int>({ 10, 0, 12, 13 }));
    QVERIFY(f.canvasShows(1));
    // The corner held 101 before, so a 0 here shows that the whole picture was cleared and not
    // just the fill.
    QCOMPARE(f.canvas()->image().pixelIndex(0, 0), 0);
    // The first argument of the first signal is the index of the sprite that changed.
    QCOMPARE(images.at(0).at(0).toInt(), 1);
    QCOMPARE(log.events, QStringList({ "about", "changed Clear Sprite" }));
}

void TestSpriteWindow::copySprite_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("dest");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("0 onto 2") << 0 << 2 << QList<int>({ 10, 11, 10, 13 });
    QTest::newRow("3 onto 0") << 3 << 0 << QList<int>({ 13, 11, 12, 13 });
    QTest::newRow("2 onto itself") << 2 << 2 << QList<int>({ 10, 11, 12, 13 });
}

void TestSpriteWindow::copySprite()
{
    QFETCH(int, source);
    QFETCH(int, dest);
    QFETCH(QList<int>, after);
    Fixture f(4);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The target is on the canvas during the copy, so the canvas has to take up the new picture
    // without a new choice.
    f.select(dest);
    BankLog log(f.bank.get());
    // Emits the strip's signal directly: only the window's answer to it is under test, not the
    // gesture behind it.
    emit f.list().copySprite(source, dest);
    QCOMPARE(fills(*f.bank), after);
    QVERIFY(f.canvasShows(dest));
    QCOMPARE(f.window->spriteNumber()._value, dest + 1);
    // Holds for the row that copies a sprite onto itself too: the bracket is sent even if no
    // picture changes.
    QCOMPARE(log.events, QStringList({ "about", "changed Copy Sprite" }));
}

void TestSpriteWindow::moveSprite_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("dest");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("events");
    // Swaps between neighbours carry the sprite along: A B C D becomes B A C D, then B C A D. The
    // closing "swapped 2 0" names the two ends and is no third exchange, which would give A C B D.
    QTest::newRow("0 to 2: B C A D") << 0 << 2 << QList<int>({ 11, 12, 10, 13 })
                                     << QStringList({ "about", "swapped 0 1", "swapped 1 2", "swapped 2 0",
                                                      "moved 0 2", "changed Move Sprite" });
    // The same downwards: A B D C, then A D B C, and the closing signal again runs from the target
    // back to the source.
    QTest::newRow("3 to 1: A D B C") << 3 << 1 << QList<int>({ 10, 13, 11, 12 })
                                     << QStringList({ "about", "swapped 3 2", "swapped 2 1", "swapped 1 3",
                                                      "moved 3 1", "changed Move Sprite" });
    QTest::newRow("1 to 2: neighbours")
        << 1 << 2 << QList<int>({ 10, 12, 11, 13 })
        << QStringList({ "about", "swapped 1 2", "swapped 2 1", "moved 1 2", "changed Move Sprite" });
    QTest::newRow("onto itself: only the bracket")
        << 2 << 2 << QList<int>({ 10, 11, 12, 13 }) << QStringList({ "about", "changed Move Sprite" });
}

void TestSpriteWindow::moveSprite()
{
    QFETCH(int, source);
    QFETCH(int, dest);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, events);
    Fixture f(4);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Index 1 is shown whichever sprite moves. After "0 to 2" it holds fill 12, after "3 to 1"
    // fill 13, so a canvas that isn't refreshed fails.
    f.select(1);
    BankLog log(f.bank.get());
    emit f.list().moveSprite(source, dest);
    QCOMPARE(fills(*f.bank), after);
    QCOMPARE(log.events, events);
    // The canvas keeps the number it showed and shows what now has it.
    QCOMPARE(f.window->spriteNumber()._value, 2);
    QCOMPARE(f.window->spriteNumber()._maximum, 4);
    QVERIFY(f.canvasShows(1));
}

void TestSpriteWindow::dragInTheStripMoves()
{
    Fixture f(4);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Stands in for the drag's own event loop, which would wait for a real pointer. It sends the
    // strip enter, move and drop in the order Qt uses, all with the drag's own data, and returns
    // the accepted action as the drag would.
    f.list().execDrag = [&](QDrag* drag, Qt::DropActions) {
        const QPoint at = f.cell(2);
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.list(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.list(), &move);
        QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.list(), &drop);
        return drop.dropAction();
    };
    QTest::mousePress(&f.list(), Qt::LeftButton, Qt::NoModifier, f.cell(0));
    // Moves 20 pixels from the press, beyond Qt's usual start distance of 10, so that the strip
    // takes it as a drag and not a click.
    QTest::mouseMove(&f.list(), f.cell(0) + QPoint(0, 20));
    QCOMPARE(fills(*f.bank), QList<int>({ 11, 12, 10, 13 }));
}

void TestSpriteWindow::restoredRefreshes()
{
    Fixture f(3);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Taken while all three sprites exist, so restoring it brings back the deleted one.
    const SpriteBank::State before = f.bank->state();
    f.select(2);
    f.menu(0, Delete); // two left; the stepper clamps to 2
    QCOMPARE(f.window->spriteNumber()._maximum, 2);
    f.bank->restore(before); // what an undo of the step does
    QCOMPARE(f.window->spriteNumber()._maximum, 3);
    // The restore raises the maximum but doesn't put the number back to 3. Index 1 showed fill 12
    // after the deletion and shows 11 now that sprite 0 is back in front.
    QCOMPARE(f.window->spriteNumber()._value, 2);
    QVERIFY(f.canvasShows(1));
    QCOMPARE(f.canvas()->image().pixelIndex(8, 8), 11);
}

void TestSpriteWindow::stripAndStepperAgree()
{
    Fixture f(5);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(3);
    QCOMPARE(f.window->spriteNumber()._value, 4);
    QVERIFY(f.canvasShows(3));
    // The stepper's own edit: typing a number and Return.
    QLineEdit* edit = f.window->spriteNumber()._edit;
    edit->setFocus();
    // The digit has to stand alone: joined to the earlier 4 as 42 or 24 it would be past the
    // maximum of 5. Return then makes the number take effect.
    QTest::keyClicks(edit, QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.window->spriteNumber()._value, 2);
    QCOMPARE(f.list().selectedIndex(), 1);
    QVERIFY(f.canvasShows(1));
}

void TestSpriteWindow::undoKeyNamesBankAndSprite()
{
    Fixture f(5);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(4);
    f.stroke(QPoint(3, 3));
    QUndoStack* stack = f.stack();
    QCOMPARE(stack->count(), 1);
    // The cast is unchecked and rests on the count just tested: the one command is the stroke's.
    const auto* command = static_cast<const PixelEditCommand*>(stack->command(0));
    // The sprite by its key, which stays with it when sprites are renumbered.
    QCOMPARE(command->key(),
             QVariant(f.bank->id().toString(QUuid::WithBraces) + ":"
                      + QString::number(f.bank->numbering().keys().at(4))));
    QCOMPARE(command->kind(), PixelEditCommand::NoMerge);
    // Index 1 is the ink a new window starts with; the neighbour below keeps its fill of 14, so
    // the stroke touched no more than one pixel.
    QCOMPARE(f.bank->sprite(4).pixelIndex(3, 3), 1);
    QCOMPARE(f.bank->sprite(4).pixelIndex(4, 3), 14);
}

void TestSpriteWindow::movesMergePerSprite()
{
    Fixture f(3);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QUndoStack* stack = f.stack();
    f.click(MoveLeft);
    f.click(MoveLeft);
    // Two moves of the same sprite in a row are one step, so a single undo takes both back.
    QCOMPARE(stack->count(), 1);
    f.select(1);
    f.click(MoveLeft);
    f.select(0);
    f.click(MoveLeft);
    // QUndoStack offers a new command only to the one on top. The last move of sprite 0 finds the
    // move of sprite 1 there and so becomes a third step instead of joining the first.
    QCOMPARE(stack->count(), 3);
    f.stroke(QPoint(1, 1));
    f.click(MoveLeft);
    // The stroke is the fourth step and the move after it the fifth, as a move doesn't merge with
    // a stroke.
    QCOMPARE(stack->count(), 5);
}

void TestSpriteWindow::applyPaths_data()
{
    // The rows change what is shown or still alive between the stroke and its undo. The step has
    // to reach the bank wherever that exists, and the canvas only if it shows that very sprite.
    QTest::addColumn<QString>("situation");
    QTest::newRow("sprite shown") << "shown";
    QTest::newRow("another sprite shown") << "other sprite";
    QTest::newRow("another bank shown") << "other bank";
    QTest::newRow("placeholder shown") << "placeholder";
    QTest::newRow("window gone") << "window gone";
    QTest::newRow("bank gone") << "bank gone";
}

void TestSpriteWindow::applyPaths()
{
    QFETCH(QString, situation);
    Fixture f(5);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Declared after the fixture, so it is destroyed first; in the "other bank" row that happens
    // while the window still shows it.
    auto other = makeBank(2, f.palette.get());
    f.select(2);
    // An image copy of its own: Qt shares the data until one side writes, so later edits of the
    // bank don't reach it.
    const QImage original = f.bank->sprite(2);
    f.stroke(QPoint(5, 6));
    const QImage drawn = f.bank->sprite(2);
    QCOMPARE(drawn.pixelIndex(5, 6), 1);
    // Fetched while the bank exists, since the "bank gone" row can no longer ask for its id.
    QUndoStack* stack = f.stack();
    QCOMPARE(stack->count(), 1);

    if (situation == "other sprite")
        f.select(4);
    else if (situation == "other bank")
        f.window->setSprites(other.get());
    else if (situation == "placeholder")
        f.window->setSprites(nullptr);
    else if (situation == "window gone")
        f.window.reset();
    // A deep copy taken after the switch, to be held against the canvas once the undo has run. It
    // stays null if the window is gone.
    const QImage canvasBefore = f.window ? f.window->canvas()->image().copy() : QImage();
    // With its bank deleted the step has nothing to write to, so undo and redo must simply pass.
    // The row ends here because the checks below read the bank.
    if (situation == "bank gone") {
        f.bank.reset();
        stack->undo();
        stack->redo();
        QVERIFY(f.canvas()->image().pixelIndex(5, 6) == 1); // the canvas is left alone
        return;
    }

    stack->undo();
    QVERIFY(EditorTest::sameIndexedImage(f.bank->sprite(2), original));
    if (situation == "shown") {
        QVERIFY(f.canvasShows(2));
    } else if (f.window) {
        // Another sprite, another bank or the placeholder is up, so the undo may change the bank
        // but no pixel of the canvas.
        QVERIFY(EditorTest::sameIndexedImage(f.window->canvas()->image(), canvasBefore));
    }
    // Undoing doesn't jump to the sprite it changes: index 4 stays chosen.
    if (situation == "other sprite")
        QCOMPARE(f.window->spriteNumber()._value, 5);
    if (situation == "other bank")
        QCOMPARE(fills(*other), QList<int>({ 10, 11 }));
    stack->redo();
    QVERIFY(EditorTest::sameIndexedImage(f.bank->sprite(2), drawn));
    if (situation == "shown")
        QVERIFY(f.canvasShows(2));
    // Sprite 4 keeps its own fill, so neither undo nor redo wrote to the sprite on view instead of
    // sprite 2.
    QCOMPARE(fillOf(*f.bank, 4), 14);
}

void TestSpriteWindow::providerYieldingNull()
{
    Fixture f(2);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.shell.projectOpen = false;
    f.stroke(QPoint(2, 2));
    // The drawing still reaches the bank; what is lost without a stack is only the undo step.
    QCOMPARE(f.bank->sprite(0).pixelIndex(2, 2), 1);
    QCOMPARE(f.stack()->count(), 0);
    // No provider at all: the same.
    f.window->undoStackProvider = nullptr;
    // Opened again, so that the missing provider alone can account for the count staying at 0.
    f.shell.projectOpen = true;
    f.stroke(QPoint(3, 2));
    QCOMPARE(f.bank->sprite(0).pixelIndex(3, 2), 1);
    QCOMPARE(f.stack()->count(), 0);
}

void TestSpriteWindow::deletedBankLeavesThePlaceholder()
{
    Fixture f(3);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QCOMPARE(f.window->_stack->currentIndex(), 1);
    // Deletes the bank while it is shown, without telling the window: the window has to notice by
    // itself and drop its pointer.
    f.bank.reset();
    QVERIFY(!f.window->sprites());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sprite Editor"));
    QCOMPARE(f.window->_stack->currentIndex(), 0);

    // Another bank shown afterwards works as before.
    auto next = makeBank(2, f.palette.get());
    f.window->setSprites(next.get());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Sprites: Heroes"));
    QCOMPARE(f.window->_stack->currentIndex(), 1);
    QCOMPARE(f.window->spriteNumber()._maximum, 2);
}

void TestSpriteWindow::setSpritesConnectsOnce()
{
    Fixture f(3);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Shows the same bank three times in all. If connections piled up, the one click below could
    // add several sprites or log several brackets.
    f.window->setSprites(f.bank.get());
    f.window->setSprites(f.bank.get());
    QCOMPARE(f.window->spriteNumber()._value, 1);
    BankLog log(f.bank.get());
    QTest::mouseClick(&f.list(), Qt::LeftButton, Qt::NoModifier, f.cell(3));
    QCOMPARE(f.bank->spriteCount(), 4);
    QCOMPARE(log.events, QStringList({ "about", "changed Add Sprite" }));

    // The shown bank deleted, then another shown, with or without null first.
    for (bool nullFirst : { true, false }) {
        auto next = makeBank(2, f.palette.get());
        f.window->setSprites(next.get());
        // Goes while shown, so the next bank arrives with the window either just reset by the
        // deletion or set to null once more.
        next.reset();
        if (nullFirst) {
            f.window->setSprites(nullptr);
            QCOMPARE(f.window->windowTitle(), QStringLiteral("Sprite Editor"));
        }
        auto last = makeBank(2, f.palette.get());
        f.window->setSprites(last.get());
        QSignalSpy counts(last.get(), &SpriteBank::countChanged);
        QTest::mouseClick(&f.list(), Qt::LeftButton, Qt::NoModifier, f.cell(2));
        QCOMPARE(last->spriteCount(), 3);
        // One click, one signal: nothing left over from the banks before answers as well.
        QCOMPARE(counts.count(), 1);
        f.select(1);
        QCOMPARE(f.window->spriteNumber()._value, 2);
        // Lets go of the bank before the end of the round destroys it, so the next round starts
        // from the placeholder.
        f.window->setSprites(nullptr);
    }
}

void TestSpriteWindow::pasteIntoShownSpriteReachesCanvas()
{
    Fixture f(3);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(1);
    f.stroke(QPoint(0, 0));
    QUndoStack* stack = f.stack();
    QCOMPARE(stack->count(), 1);
    // The picture carries plain colours and no indexes, so the paste has to find each colour in
    // the palette again to arrive at 77.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(f.palette->colour(77));
    QGuiApplication::clipboard()->setImage(picture);
    f.menu(1, PasteImage);
    QCOMPARE(fillOf(*f.bank, 1), 77);
    QVERIFY(f.canvasShows(1));
    QCOMPARE(stack->count(), 1); // the paste itself is no undo step

    // The next canvas change keeps the pasted sprite.
    f.stroke(QPoint(15, 15));
    const QImage sprite = f.bank->sprite(1);
    QCOMPARE(sprite.pixelIndex(15, 15), 1);
    // The earlier stroke had left 1 here, and the sprite's fill was 11. A canvas still holding its
    // old picture would have written those back along with the new pixel.
    QCOMPARE(sprite.pixelIndex(0, 0), 77);
    QCOMPARE(sprite.pixelIndex(8, 8), 77);
    QCOMPARE(stack->count(), 2);
    stack->undo();
    // Back to the pasted 77, not to 11: the step remembers the sprite as it was after the paste.
    QCOMPARE(f.bank->sprite(1).pixelIndex(15, 15), 77);
    QVERIFY(f.canvasShows(1));
}

void TestSpriteWindow::pasteIntoOtherSpriteLeavesCanvas()
{
    Fixture f(3);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(0);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(f.palette->colour(66));
    QGuiApplication::clipboard()->setImage(picture);
    QSignalSpy images(f.bank.get(), &SpriteBank::imageChanged);
    // Pastes into sprite 2 while sprite 0 is on the canvas; the target of the menu is the sprite
    // under the pointer, not the chosen one.
    f.menu(2, PasteImage);
    QCOMPARE(fills(*f.bank), QList<int>({ 10, 11, 66 }));
    QVERIFY(f.canvasShows(0));
    QCOMPARE(images.count(), 1); // no write-back of the shown sprite
}

void TestSpriteWindow::setSpritePalette()
{
    Fixture f(2);
    auto other = EditorTest::distinctPalette();
    // One call has to reach the bank, the canvas and the row of colours, or they would show the
    // same indexes in different colours.
    f.window->setSpritePalette(other.get());
    QCOMPARE(f.bank->palette().data(), other.get());
    QCOMPARE(f.canvas()->imagePalette().data(), other.get());
    QCOMPARE(f.window->colourPalette().palette().data(), other.get());
}

void TestSpriteWindow::editMenuCut()
{
    Fixture f(2);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(1);
    EditorTest::EditMenuDouble menu;
    menu.target = f.window.get();
    // Cut works on the selection, so everything is selected first and the erase covers the whole
    // sprite.
    menu.selectAll();
    QVERIFY(f.canvas()->hasSelection());
    menu.cut();
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.stack()->text(0), QStringLiteral("Erase"));
    QCOMPARE(fills(*f.bank), QList<int>({ 10, 0 }));
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    // The clipboard holds the picture from before the erase, fill 11, while the bank already has
    // 0.
    QCOMPARE(content.image.pixelIndex(8, 8), 11);
    f.stack()->undo();
    QCOMPARE(fills(*f.bank), QList<int>({ 10, 11 }));
}

// Zoomed in past the canvas, the sprite scrolls with the arrow keys pressed
// anywhere in the window; with a modifier they belong to the Move buttons.
void TestSpriteWindow::arrowKeysScrollTheZoomedSprite()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Sixteen pixels at 64 make 1024, wider than the 420 of the window, so there is something to
    // scroll to.
    f.canvas()->setZoomLevel(64);
    f.window->activateWindow();
    f.canvas()->setFocus();
    // Keyboard focus needs an active window, so the keys have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QCOMPARE(f.canvas()->scroll(), QPoint(0, 0));
    QTest::keyClick(f.window.get(), Qt::Key_Right);
    QTest::keyClick(f.window.get(), Qt::Key_Down);
    // Each key moves the view by one image pixel, the unit that Fixture::at subtracts.
    QCOMPARE(f.canvas()->scroll(), QPoint(1, 1));
    QTest::keyClick(f.window.get(), Qt::Key_Up);
    QCOMPARE(f.canvas()->scroll(), QPoint(1, 0));
    // Starts from x = 1, where a plain Left would go back to 0; an unchanged position shows that
    // the key with Shift didn't scroll.
    QTest::keyClick(f.window.get(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(f.canvas()->scroll(), QPoint(1, 0));
}

// Supplies main, which creates the application object and runs the test class. The moc output is
// included after it because the class with Q_OBJECT is declared in a .cpp and not in a header.
QTEST_MAIN(TestSpriteWindow)
#include "tst_spritewindow.moc"
#include "widgets/quorvaneui.h"
