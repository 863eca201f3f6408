/*
 * Checks that tool shortcuts work in five kinds of editor once the user has clicked into them. For
 * each data row a fixture builds one editor on a recorded project, shows it, waits until its
 * window is active and notes the widget to click and the palette to watch. The test then clicks
 * that widget, sends the keys one by one to whatever holds the focus and reads from the palette's
 * signal which tool each key reached. The window must be active before the click, since Qt gives
 * keyboard focus only within the active window.
 */
#include "editors/block/blockeditorview.h"
#include "editors/image/view.h"
#include "editors/sprite/spriteeditorview.h"
#include "editors/sprite/spritewindow.h"
#include "editors/support/editortestsupport.h"
#include "editors/support/recordedproject.h"
#include "editors/tile/tilewindow.h"
#include "model/spriteanim.h"
#include "model/tile.h"
#include "widgets/toolpalette.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

using namespace Quorvane::Ui;

namespace {

// One editor of each kind that holds a tool palette, on the items of a real
// project, shown and active: the widget a click gives the focus to, and the
// palette whose keys must then work.
struct Editor
{
    // Declared ahead of widget because members are destroyed in reverse order: the editor goes
    // first, while the project and the items it shows still exist.
    EditorTest::RecordedProject recorded;
    EditorTest::ShellDouble shell;
    QPointer<TileSet> tiles;
    QPointer<SpriteBank> bank;
    QPointer<MapObjects> blocks;
    std::unique_ptr<QWidget> widget;
    QWidget* clicked = nullptr;
    ToolPalette* palette = nullptr;

    // All three items are made whatever the kind, then one builder runs. A kind that matches no
    // branch leaves clicked and palette null, which the test checks before it uses either.
    explicit Editor(const QString& kind)
    {
        shell.projectOpen = true;
        tiles = recorded.project().createTileSet(QStringLiteral("Tiles"), recorded.palette()->id(), 16);
        bank = recorded.project().createSpriteBank(Quorvane::EightBit, QStringLiteral("Bank"),
                                                   recorded.palette()->id());
        blocks = recorded.project().createBlockList(QStringLiteral("Blocks"), tiles->id());
        if (kind == "tile editor")
            tileEditor();
        else if (kind == "image editor")
            imageEditor();
        else if (kind == "sprite window")
            spriteWindow();
        else if (kind == "sprite editor view")
            spriteView();
        else if (kind == "block editor")
            blockEditor();
    }

    // The window system activates a window asynchronously, so the wait is needed before a click
    // can move the focus.
    void show(QSize size)
    {
        widget->resize(size);
        widget->show();
        widget->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(widget.get()));
    }

    void tileEditor()
    {
        auto* window = new TileWindow(nullptr);
        // The fixture owns the window from here on; clicked and palette only point at widgets the
        // window hands out.
        widget.reset(window);
        window->undoStackProvider = shell.undoStackProvider();
        window->setTileSet(tiles);
        show(QSize(420, 900));
        clicked = window->canvas();
        palette = window->toolPalette();
    }

    void imageEditor()
    {
        auto* view = new ImageEditor::View;
        widget.reset(view);
        view->canvas()->setPalette(recorded.palette());
        // Built on the palette the canvas was given just above, so the pixel indices and the
        // colours belong together.
        view->canvas()->setImage(EditorTest::indexedImage(QSize(64, 48), 3, recorded.palette()));
        show(QSize(700, 600));
        clicked = view->canvas();
        palette = view->toolPalette();
    }

    void spriteWindow()
    {
        auto* window = new SpriteWindow(nullptr);
        widget.reset(window);
        window->undoStackProvider = shell.undoStackProvider();
        show(QSize(420, 900));
        window->setSprites(bank);
        clicked = window->canvas();
        palette = &window->toolPalette();
    }

    void spriteView()
    {
        // Made before the view, so that the view's list can hold an item for it when choose()
        // looks it up.
        const QPointer<SpriteAnim> walk = bank->createAnimation();
        auto* view = new SpriteEditor::View(bank);
        widget.reset(view);
        show(QSize(900, 600));
        choose(view->animationList(), walk);
        clicked = view->frameEditor();
        palette = view->toolPalette();
    }

    void blockEditor()
    {
        const QPointer<TileAnimation> wall = blocks->createTileAnimation(QStringLiteral("Wall"));
        wall->setTileSet(tiles);
        auto* view = new BlockEditor::View(blocks);
        widget.reset(view);
        show(QSize(900, 600));
        choose(&view->list(), wall);
        clicked = &view->editor()->frameEditor();
        palette = &view->editor()->tools();
    }

    // Picks the animation by a real click on its list item. visualItemRect() answers in viewport
    // coordinates, so the click goes to the viewport and not to the list widget. The editor must
    // already be shown, or the item has no laid out place to click.
    void choose(AnimationEditor::AnimationListWidget* list, Animation* animation)
    {
        QListWidgetItem* item = list->itemFor(animation->id());
        QVERIFY(item);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->list()->visualItemRect(item).center());
    }
};

} // namespace

class TestToolKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keysAfterAClick_data();
    void keysAfterAClick();
};

// Fusion is drawn by Qt itself, so the editors do not take on the desktop's native style.
void TestToolKeys::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// keys and tools run in parallel: tools.at(i) is what keys.at(i) must reach, so both lists of a
// row need the same length.
void TestToolKeys::keysAfterAClick_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("tools"); // what each key reaches, in turn

    // G is sent first and last: the palette must still answer it after four other tools were
    // reached, and the second press is judged against the state found just before it.
    const QList<int> pixelKeys { Qt::Key_G, Qt::Key_F, Qt::Key_P, Qt::Key_D, Qt::Key_S, Qt::Key_G };
    const QList<int> pixelTools { Grid, Fill, Pick, Draw, Select, Grid };
    QTest::newRow("tile editor") << "tile editor" << pixelKeys << pixelTools;
    QTest::newRow("sprite window") << "sprite window" << pixelKeys << pixelTools;
    QTest::newRow("image editor") << "image editor"
                                  << QList<int> { Qt::Key_F, Qt::Key_L, Qt::Key_R,     Qt::Key_C,
                                                  Qt::Key_P, Qt::Key_D, Qt::Key_Minus, Qt::Key_Equal }
                                  << QList<int> {
                                         Fill, Line, Rectangle, Circle, Pick, Draw, ZoomOut, ZoomIn
                                     };
    const QList<int> zoomKeys { Qt::Key_Equal, Qt::Key_Minus };
    const QList<int> zoomTools { ZoomIn, ZoomOut };
    QTest::newRow("sprite editor view") << "sprite editor view" << zoomKeys << zoomTools;
    QTest::newRow("block editor") << "block editor" << zoomKeys << zoomTools;
}

// After a click into the editor's canvas, each tool key sent to whatever
// has the focus reaches the palette: a drawing tool becomes the checked one,
// a toggle flips, a one-shot action runs.
void TestToolKeys::keysAfterAClick()
{
    QFETCH(QString, editor);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, tools);
    Editor e(editor);
    QVERIFY(e.palette && e.clicked);
    QVERIFY(e.clicked->isVisible());
    QTest::mouseClick(e.clicked, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY2(e.widget->isAncestorOf(focus) || focus == e.widget.get(), focus->metaObject()->className());
    // Made after the click, so that it records only what the keys cause and entry i belongs to key
    // i.
    QSignalSpy reached(e.palette, &ToolPalette::actionActivated);

    for (int i = 0; i < keys.size(); ++i) {
        const auto tool = ToolButton(tools.at(i));
        QAction* action = e.palette->action(tool);
        QVERIFY(action);
        const bool wasChecked = action->isChecked();
        // The focus is asked for again at each key, because the action of the key before may have
        // moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys.at(i)));
        // Exactly one signal per key: a key that reaches nothing fails here, and so does one that
        // fires twice.
        QVERIFY2(reached.size() == i + 1, qPrintable(QStringLiteral("key %1 reached nothing").arg(i)));
        QCOMPARE(reached.at(i).at(0).value<ToolButton>(), tool);
        // A tool below _end_toggles must end up checked, whatever it was before. A checkable
        // action beyond them must have changed its state; for one that is not checkable the signal
        // is the only proof.
        if (tool < _end_toggles)
            QVERIFY(action->isChecked());
        else if (action->isCheckable())
            QCOMPARE(action->isChecked(), !wasChecked);
    }
}

// Focus and windows need a full QApplication, which this macro creates.
QTEST_MAIN(TestToolKeys)
#include "tst_toolkeys.moc"
