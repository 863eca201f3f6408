/*
 * Builds the Edit menu, whose own entries do no editing but emit the menu's matching signal when
 * triggered. addEditAction() makes those five alike, while undo and redo are made elsewhere and
 * come in through setUndoActions().
 */
#include "menus/editmenu.h"

EditMenu::EditMenu(QWidget* parent)
    : QMenu(tr("Edit"), parent)
{
    _cut = addEditAction(tr("Cut"), QKeySequence::Cut, &EditMenu::cut);
    _copy = addEditAction(tr("Copy"), QKeySequence::Copy, &EditMenu::copy);
    _paste = addEditAction(tr("Paste"), QKeySequence::Paste, &EditMenu::paste);
    addSeparator();
    _selectAll = addEditAction(tr("Select All"), QKeySequence::SelectAll, &EditMenu::selectAll);
    _clearSelection = addEditAction(tr("Clear Selection"), QKeySequence::Deselect, &EditMenu::selectNone);
    // A disabled action ignores its shortcut too, so the application-wide keys stay without effect
    // until setActionsEnabled(true).
    setActionsEnabled(false);
}

EditMenu::~EditMenu() = default;

QAction* EditMenu::addEditAction(const QString& text, QKeySequence::StandardKey key,
                                 void (EditMenu::*signal)())
{
    auto* action = new QAction(text, this);
    action->setShortcuts(key);
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, signal);
    addAction(action);
    return action;
}

void EditMenu::setActionsEnabled(bool enabled)
{
    for (const QPointer<QAction>& action : { _cut, _copy, _paste, _selectAll, _clearSelection }) {
        if (action)
            action->setEnabled(enabled);
    }
}

// Call it once, as each call inserts another separator. The order becomes undo, redo, separator,
// Cut.
void EditMenu::setUndoActions(QAction* undo, QAction* redo)
{
    _undo = undo;
    _redo = redo;
    QAction* separator = insertSeparator(_cut);
    insertActions(separator, { undo, redo });
}
