// Tile window: the Edit menu's commands and the canvas's arrow keys.
#include "editors/tile/tilewindow.h"

#include <QKeyEvent>

void TileWindow::cut() { }

void TileWindow::copy() { }

void TileWindow::paste() { }

void TileWindow::selectAll()
{
    _canvas->selectAll();
}

void TileWindow::selectNone()
{
    _canvas->selectNone();
}

bool TileWindow::event(QEvent* e)
{
    if (_stack && _stack->currentWidget() == _scrollArea && e->type() == QEvent::ShortcutOverride)
        _canvas->scrollByKey(static_cast<QKeyEvent*>(e));
    return QDockWidget::event(e);
}
