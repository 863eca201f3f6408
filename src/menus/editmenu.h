#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>

// The "Edit" menu: cut, copy, paste, select all and clear selection as
// signals for the editor that last held the focus, with application-wide
// keys so they also reach floating docks. The undo and redo entries of the
// document undo group go at its top.
class EditMenu : public QMenu
{
    Q_OBJECT

public:
    explicit EditMenu(QWidget* parent);
    ~EditMenu() override;

    // Switches the five edit entries together; undo and redo follow their
    // own stacks.
    void setActionsEnabled(bool enabled);

    // Puts the undo and redo entries before "Cut", with a separator between
    // them and "Cut"; the menu only keeps guarded pointers to them.
    void setUndoActions(QAction* undo, QAction* redo);

    QAction* undoAction() const { return _undo; }
    QAction* redoAction() const { return _redo; }
    QAction* cutAction() const { return _cut; }
    QAction* copyAction() const { return _copy; }
    QAction* pasteAction() const { return _paste; }
    QAction* selectAllAction() const { return _selectAll; }
    QAction* clearSelectionAction() const { return _clearSelection; }

signals:
    void cut();
    void copy();
    void paste();
    void selectAll();
    void selectNone();

private:
    QAction* addEditAction(const QString& text, QKeySequence::StandardKey key, void (EditMenu::*signal)());

    QPointer<QAction> _undo;
    QPointer<QAction> _redo;
    QPointer<QAction> _cut;
    QPointer<QAction> _copy;
    QPointer<QAction> _paste;
    QPointer<QAction> _selectAll;
    QPointer<QAction> _clearSelection;
};
