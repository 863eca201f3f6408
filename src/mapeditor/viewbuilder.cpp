/*
 * Joins the parts of a map view by signals and slots, and creates its resize dialog and sprite
 * popover. wireUp() links the animator, tool palette, scroll bars and map grid to each other and
 * to the view's own methods, and adds the Cancel and Delete actions. The connections outlive the
 * builder, so their lambdas capture the view or its grid and not the builder. A second wireUp() on
 * the same view would connect everything twice.
 */
#include "mapeditor/viewbuilder.h"

#include <QAction>
#include <QKeySequence>
#include <QScrollBar>

#include "mapeditor/spritepopoverplacement.h"
#include "mapeditor/view.h"

namespace MapEditor {

ViewBuilder::ViewBuilder(View* view)
    : _view(view)
{ }

ViewBuilder::~ViewBuilder() = default;

void ViewBuilder::wireUp()
{
    if (!_view)
        return;
    View* v = _view;
    MapGrid* grid = &v->_mapGrid;
    const QPointer<View> guarded(v);

    QObject::connect(&v->_animator, &MapAnimator::framesAdvanced, v, [guarded]() {
        if (!guarded)
            return;
        // The ticks go in before update(), so that the repaint it schedules draws the new frames.
        guarded->_mapGrid.setSpriteTicks(guarded->_animator.ticks());
        guarded->_mapGrid.update();
    });
    // An animation frame written while an edit is open would make the edit's
    // states differ, so that a click which changed nothing left a step.
    v->_animator.setHold([grid]() { return grid->editDepth() > 0; });
    QObject::connect(&v->_toolPalette, &MapToolPalette::actionActivated, v, &View::toolPaletteClicked);

    v->_cancelAction = new QAction(View::tr("Cancel"), v);
    v->_cancelAction->setShortcut(Qt::Key_Escape);
    v->_cancelAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A widget shortcut works only for an action added to the widget; having the view as parent is
    // not enough.
    v->addAction(v->_cancelAction);
    QObject::connect(v->_cancelAction, &QAction::triggered, v, &View::cancel);

    v->_deleteAction = new QAction(View::tr("Delete"), v);
    v->_deleteAction->setShortcuts({ QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace) });
    v->_deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    v->addAction(v->_deleteAction);
    QObject::connect(v->_deleteAction, &QAction::triggered, v, &View::deleteUnderPointer);

    QObject::connect(grid, &MapGrid::scrollDeltaChanged, v, &View::updateScrollValues);
    QObject::connect(grid, &MapGrid::scrollPositionChanged, v, &View::updateScrollBars);
    QObject::connect(grid, &MapGrid::tilePicked, v, &View::setSelectedTile);
    // Slots run in the order they were connected, so the palette has the new mode before the
    // view's modeChanged runs.
    QObject::connect(grid, &MapGrid::modeChanged, &v->_toolPalette, &MapToolPalette::setMode);
    QObject::connect(grid, &MapGrid::modeChanged, v, &View::modeChanged);

    // A moved bar scrolls the grid, whose scrollPositionChanged leads back to updateScrollBars.
    // QScrollBar emits valueChanged only when its value differs, so setting the same value again
    // starts no new round.
    QObject::connect(v->_verticalScrollBar._scrollBar, &QScrollBar::valueChanged, grid,
                     &MapGrid::setVerticalScrollPosition);
    QObject::connect(&v->_verticalScrollBar, &ScrollBar::add, v, &View::addRow);
    QObject::connect(&v->_verticalScrollBar, &ScrollBar::remove, v, &View::removeRow);
    QObject::connect(v->_horizontalScrollBar._scrollBar, &QScrollBar::valueChanged, grid,
                     &MapGrid::setHorizontalScrollPosition);
    QObject::connect(&v->_horizontalScrollBar, &ScrollBar::add, v, &View::addColumn);
    QObject::connect(&v->_horizontalScrollBar, &ScrollBar::remove, v, &View::removeColumn);

    QObject::connect(grid, &MapGrid::selectedSpriteChanged, v, &View::spriteSelectionChanged);
    QObject::connect(grid, &MapGrid::spriteClicked, v, &View::showSpriteProperties);

    // Undo and redo change the map's size too; the size text follows every
    // change, not only those made through the row and column buttons.
    QObject::connect(grid, &MapGrid::mapResized, v, [guarded]() {
        if (guarded)
            guarded->updateSizeLabel();
    });
}

// Needs a live view, unlike wireUp(), which returns on null. Accepting the dialog runs
// View::resizeMap, which reads the new size from its spin boxes.
ResizeMapDialog* ViewBuilder::makeResizeDialog()
{
    auto* dialog = new ResizeMapDialog(_view);
    QObject::connect(dialog, &QDialog::accepted, _view, &View::resizeMap);
    return dialog;
}

// The popover has no parent, so the caller takes ownership. Its keep-open test holds a plain
// pointer to the grid and must not run after the view is gone.
SpritePropertiesPopover* ViewBuilder::makeSpritePopover()
{
    auto* popover = new SpritePropertiesPopover;
    MapGrid* grid = &_view->_mapGrid;
    popover->setKeepOpenAt([grid](const QPoint& global) { return onPlacedSprite(*grid, global); });
    QObject::connect(popover, &SpritePropertiesPopover::spriteEdited, grid, &MapGrid::updateSelectedSprite);
    return popover;
}

} // namespace MapEditor
