// Tile window: the tile set, the shown tile, its offset and the undo steps of
// its pixel edits.
#include "editors/tile/tilewindow.h"

#include "model/tile.h"
#include "widgets/quorvaneui.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

void TileWindow::setTileSet(const QPointer<TileSet>& tileSet)
{
    if (_tileSet)
        disconnect(_tileSet, nullptr, this, nullptr);
    _tileSet = tileSet;
    showPalette();
    if (!_tileSet) {
        showPlaceholder();
        setWindowTitle(tr("Tile Editor"));
        emit activeStateChanged(false);
    } else {
        _canvas->setTallPixels(_tileSet->hiRes());
        _canvas->update();
        _tileNumber->setMaximum(_tileSet->tileCount());
        updateTile(currentNumber());
        setWindowTitle(_tileSet->name());
        connectTileSet();
        showContent();
        emit activeStateChanged(true);
    }
    _toolPalette->setState(Quorvane::Ui::Draw);
}

void TileWindow::connectTileSet()
{
    connect(_tileSet, &TileSet::nameChanged, this, &TileWindow::setWindowTitle);
    connect(_tileSet, &TileSet::tileDeleted, this, &TileWindow::tileCountChanged);
    connect(_tileSet, &TileSet::tileInserted, this, &TileWindow::tileCountChanged);
    connect(_tileSet, &TileSet::restored, this, [this] { tileCountChanged(0); });
    // Moves, copies, pastes, clears and imports change the tiles under the
    // canvas; the next stroke must not write old pixels over them. A move
    // swaps tiles before the moved one is in place, so the reload waits for
    // the end of the structure change.
    connect(_tileSet, &TileSet::structureChanged, this, &TileWindow::reloadShownTile);
    connect(_tileSet, &TileSet::tileChanged, this, &TileWindow::tileChangedElsewhere);
    connect(_tileSet, &TileSet::paletteChanged, this, &TileWindow::paletteChanged);
}

void TileWindow::showPalette()
{
    _palette = _tileSet ? _tileSet->palette() : QPointer<Palette>();
    _canvas->setPalette(_palette);
    _paletteEditor->setPalette(_palette);
    _colourSelector->setPalette(_palette);
}

void TileWindow::paletteChanged()
{
    // Entry edits reach the parts through the palette itself (and the tiles
    // keep their pixels); another palette has to be handed to them.
    if (_tileSet && _tileSet->palette() != _palette)
        showPalette();
}

int TileWindow::currentNumber() const
{
    return _tileNumber->_value;
}

int TileWindow::currentIndex() const
{
    const int index = currentNumber() - 1;
    return _tileSet && index >= 0 && index < _tileSet->tileCount() ? index : -1;
}

void TileWindow::setTileIndex(int index)
{
    if (index == currentNumber()) {
        updateTile(index);
        return;
    }
    _tileNumber->_value = index;
    _tileNumber->updateEdit();
}

void TileWindow::updateTile(int number)
{
    if (!_tileSet || number < 1 || number > _tileSet->tileCount())
        return;
    const int index = number - 1;
    _canvas->setImage(*_tileSet->tile(index)->image());
    const int offset = _tileSet->tilePaletteOffset(index);
    _paletteOffset->setValue(offset + 1);
    moveIntoBank(offset + 1);
    _tileSheet->setTile(_tileSet->tile(index));
}

void TileWindow::moveIntoBank(int offset)
{
    _colourSelector->setOffset(offset);
    _canvas->remap(offset);
}

void TileWindow::tileCountChanged(int)
{
    _tileNumber->setMaximum(_tileSet ? _tileSet->tileCount() : 0);
    updateTile(currentNumber());
}

void TileWindow::paletteOffsetChanged(int offset)
{
    const int index = currentIndex();
    if (index == -1)
        return;
    _tileSet->tile(index)->setPaletteOffset(offset - 1);
    moveIntoBank(offset);
    writeTile(index, _canvas->image());
}

void TileWindow::imageChanged()
{
    const int index = currentIndex();
    if (index != -1)
        writeTile(index, _canvas->image());
}

void TileWindow::writeTile(int index, const QImage& image)
{
    _writing = true;
    _tileSet->writeTileImage(index, image);
    _writing = false;
}

void TileWindow::tileChangedElsewhere(int index)
{
    if (!_writing && index == currentIndex())
        reloadShownTile();
}

void TileWindow::reloadShownTile()
{
    // Never in the middle of a stroke: the canvas holds the stroke's
    // snapshot, and the tile gets the stroke's pixels as it goes.
    if (_stroke) {
        _reloadPending = true;
        return;
    }
    _reloadPending = false;
    updateTile(currentNumber());
}

bool TileWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _canvas) {
        if (event->type() == QEvent::MouseButtonPress) {
            _stroke = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            _stroke = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            // After the canvas has ended the stroke with this release.
            if (!_stroke && _reloadPending)
                QTimer::singleShot(0, this, [this] {
                    if (_reloadPending)
                        reloadShownTile();
                });
        }
    }
    return DockWidget::eventFilter(watched, event);
}

void TileWindow::pushEdit(const QString& text, const QImage& before, const QImage& after,
                          PixelEditCommand::Kind kind)
{
    const int index = currentIndex();
    if (index == -1 || !undoStackProvider)
        return;
    QUndoStack* stack = undoStackProvider(_tileSet->id());
    if (!stack)
        return;
    const Tile* tile = _tileSet->tile(index);
    if (!tile)
        return;
    const quint32 tileKey = tile->key();
    const QVariant key(QStringLiteral("%1:%2").arg(_tileSet->id().toString()).arg(tileKey));
    PixelEditCommand* command = PixelEditCommand::over(text, before, after, makeApply(tileKey), key, kind);
    command->setOwner(_tileSet->id());
    stack->push(command);
}

// The step names its tile by key (PixelEditCommand::onTile); the tile in the
// editor is written through its canvas.
PixelEditCommand::ApplyOver TileWindow::makeApply(quint32 tileKey)
{
    QPointer<TileSet> tileSet = _tileSet;
    QPointer<TileWindow> window = this;
    return PixelEditCommand::onTile(tileSet, tileKey, [tileSet, window](int index, const QImage& image) {
        if (!window || window->_tileSet != tileSet || window->currentIndex() != index)
            return false;
        window->_canvas->setImage(image);
        return true;
    });
}
