/*
 * Opens one editor by its kind name and leaves it active, with the widget to click, its tool
 * palette and, for pixel editors, its canvas and undo stack filled in. The constructor first
 * creates a tile set, a sprite bank and a block list in the recorded project, then runs the one
 * builder that matches the name. An unknown name leaves widget null. The editor is destroyed
 * before the shell's stacks and the project, since members go in reverse order of declaration.
 */
#include "editors/support/showneditor.h"

#include "editors/block/blockeditorview.h"
#include "editors/image/view.h"
#include "editors/sprite/spriteeditorview.h"
#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilewindow.h"
#include "model/spriteanim.h"
#include "model/tileanimation.h"

#include <QListWidget>
#include <QtTest>

namespace EditorTest {

ShownEditor::ShownEditor(const QString& kind)
{
    // The provider returns null stacks while this is false, so it is set before an editor can ask
    // for one.
    shell.projectOpen = true;
    tiles = recorded.project().createTileSet(QStringLiteral("Tiles"), recorded.palette()->id(), 16);
    bank = recorded.project().createSpriteBank(Quorvane::EightBit, QStringLiteral("Bank"),
                                               recorded.palette()->id());
    blocks = recorded.project().createBlockList(QStringLiteral("Blocks"), tiles->id());
    if (kind == "tile editor" || kind == "hi-res tile editor")
        tileEditor(kind.startsWith("hi-res"));
    else if (kind == "image editor")
        imageEditor();
    else if (kind == "sprite window")
        spriteWindow();
    else if (kind == "sprite editor view")
        spriteView();
    else if (kind == "block editor")
        blockEditor();
}

void ShownEditor::show(QSize size)
{
    widget->resize(size);
    widget->show();
    widget->activateWindow();
    // On failure QVERIFY returns from this helper alone: the failure is recorded, but the builder
    // that called it carries on.
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));
}

void ShownEditor::tileEditor(bool hiRes)
{
    auto* window = new TileWindow(nullptr);
    widget.reset(window);
    tiles->setHiRes(hiRes);
    window->undoStackProvider = shell.undoStackProvider();
    window->setTileSet(tiles);
    show(QSize(420, 900));
    clicked = canvas = window->canvas();
    palette = window->toolPalette();
    stack = shell.stacks.undoStackFor(tiles->id());
}

void ShownEditor::imageEditor()
{
    auto* view = new ImageEditor::View;
    widget.reset(view);
    // The view is handed its stack directly, so a random id will do as the key. The provider keeps
    // the stack, and view and test share it.
    stack = shell.stacks.undoStackFor(QUuid::createUuid());
    view->setUndoStack(stack);
    view->canvas()->setPalette(recorded.palette());
    view->canvas()->setImage(EditorTest::indexedImage(QSize(64, 48), 3, recorded.palette()));
    show(QSize(700, 600));
    clicked = canvas = view->canvas();
    palette = view->toolPalette();
}

void ShownEditor::spriteWindow()
{
    auto* window = new SpriteWindow(nullptr);
    widget.reset(window);
    window->undoStackProvider = shell.undoStackProvider();
    show(QSize(420, 900));
    window->setSprites(bank);
    clicked = canvas = window->canvas();
    palette = &window->toolPalette();
    stack = shell.stacks.undoStackFor(bank->id());
}

void ShownEditor::spriteView()
{
    const QPointer<SpriteAnim> walk = bank->createAnimation();
    auto* view = new SpriteEditor::View(bank);
    widget.reset(view);
    show(QSize(900, 600));
    // Comes after show(), since the click is aimed at the item's laid-out position.
    choose(view->animationList(), walk);
    clicked = view->frameEditor();
    palette = view->toolPalette();
}

void ShownEditor::blockEditor()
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

void ShownEditor::choose(AnimationEditor::AnimationListWidget* list, Animation* animation)
{
    QListWidgetItem* item = list->itemFor(animation->id());
    QVERIFY(item);
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport rather than
    // to the list widget around it.
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->list()->visualItemRect(item).center());
}

} // namespace EditorTest
