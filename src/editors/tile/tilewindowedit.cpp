// Tile window: the Edit menu's commands and the canvas's arrow keys.
#include "editors/tile/tilewindow.h"

#include "editors/canvas/canvasclipboard.h"

#include <QKeyEvent>

void TileWindow::cut()
{
    // The copy comes first because the erase takes the selected pixels away.
    _canvas->clipboard()->copyToClipboard();
    _canvas->eraseSelected();
}

void TileWindow::copy()
{
    _canvas->clipboard()->copyToClipboard();
}

void TileWindow::paste()
{
    _canvas->clipboard()->pasteFromClipboard();
}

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
    // ShortcutOverride arrives before a key is matched to a shortcut, so the canvas sees the key
    // first, though only while the scroll area is the page in front.
    if (_stack && _stack->currentWidget() == _scrollArea && e->type() == QEvent::ShortcutOverride)
        _canvas->scrollByKey(static_cast<QKeyEvent*>(e));
    return QDockWidget::event(e);
}
