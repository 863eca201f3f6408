// Map view: construction, the forwarding slots, the palette dispatch, the
// scroll bars, the size label and the tool bar.
#include "mapeditor/view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include "mapeditor/spritepopoverplacement.h"
#include "mapeditor/toolbar.h"
#include "mapeditor/viewbuilder.h"
#include "model/map.h"
#include "widgets/quorvaneui.h"
#include "widgets/toolcolumn.h"

namespace MapEditor {

// The two lambdas only store how to make the dialog and the popover; they run when get() is first
// called, by which time the view is complete. The order below matters: layout first, then the
// starting states, then the connections.
View::View(QWidget* parent)
    : QSplitter(Qt::Vertical, parent)
    , _mapGrid(this)
    , _toolPalette(nullptr)
    , _horizontalScrollBar(Qt::Horizontal)
    , _verticalScrollBar(Qt::Vertical)
    , _resizeDialog([this] { return ViewBuilder(this).makeResizeDialog(); })
    , _spritePopover([this] { return ViewBuilder(this).makeSpritePopover(); })
{
    // The palette is made outside the view and waits there until its column
    // is made, where the splitter does not take it for a pane and laying out
    // or polishing the view does not make its buttons. Its actions live on
    // this view, whatever the palette's parent.
    _toolPalette.setShortcutScope(this);
    ViewBuilder builder(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Kept as a member because toolColumn() adds the palette's column to this row later.
    _row = new QHBoxLayout;
    _row->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    // The large stretch, against 0 for the tool column, gives the map all the spare width.
    _row->addLayout(grid, 10000);
    grid->addWidget(&_mapGrid, 0, 0);
    grid->addWidget(&_verticalScrollBar, 0, 1);
    grid->addWidget(&_horizontalScrollBar, 1, 0);

    // The starting states are set before wireUp() connects anything to them.
    _toolPalette.setShowGridChecked(false);
    _toolPalette.setMode(Quorvane::Ui::Draw);
    // Focus given to the palette or the grid goes to the view itself.
    _toolPalette.setFocusProxy(this);
    _mapGrid.setFocusProxy(this);

    auto* content = new QWidget;
    content->setContentsMargins(0, 0, 0, 0);
    content->setLayout(_row);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(content);
    addWidget(splitter);

    setFocusPolicy(Qt::ClickFocus);
    builder.wireUp();
    update();
}

View::~View() = default;

// Makes the column on the first call and returns the same one afterwards. The pointer is a
// QPointer, so it turns null if the column is deleted, and the next call would make a new one.
QWidget* View::toolColumn()
{
    if (_toolColumn)
        return _toolColumn;
    // The column of 19 buttons is taller than a laptop's screen leaves for a
    // map: it scrolls when the view is shorter.
    _toolPalette.makeButtons();
    _toolColumn = new ToolColumn(&_toolPalette);
    _row->addWidget(_toolColumn, 0);
    return _toolColumn;
}

// Also runs when the view is shown by its own call; showEvent() covers the case where only a
// parent is shown. Whichever comes first makes the column.
void View::setVisible(bool visible)
{
    // Before the view is polished and laid out, as if made with it.
    if (visible)
        toolColumn();
    QSplitter::setVisible(visible);
}

void View::setTileIndex(int index)
{
    _mapGrid.setCurrentTileIndex(index);
}

void View::setMapObject(QPointer<TileAnimation> anim)
{
    _mapGrid.setCurrentTileAnimation(anim);
}

void View::setSpriteAnimation(QPointer<SpriteAnim> anim)
{
    _mapGrid.setCurrentSpriteAnimation(anim);
}

void View::setSingleSprite(QUuid bankId, int index)
{
    _mapGrid.setCurrentSprite(bankId, index);
}

// Sends a palette click to the grid, the animation clock or a dialog. The checked flag matters
// only for the toggles: grid, rotate, flip, mirror, play and viewport. Buttons without a case here
// do nothing.
void View::toolPaletteClicked(Quorvane::Ui::ToolButton action, bool checked)
{
    using namespace Quorvane::Ui;
    switch (action) {
    case Draw:
    case Select:
    case Pick:
    case PlaceAnim:
    case PlaceSprite:
        _mapGrid.setMode(action);
        break;
    // The choice is stored in the map as well as applied to the grid, and without a map only the
    // grid changes.
    case Grid:
        if (_mapGrid.map())
            _mapGrid.map()->gridVisible = checked;
        _mapGrid.setGridVisible(checked);
        break;
    case ZoomIn:
        _mapGrid.zoomIn();
        break;
    case ZoomOut:
        _mapGrid.zoomOut();
        break;
    case RotateCW:
        _mapGrid.setRotate(checked);
        break;
    case Flip:
        _mapGrid.setFlip(checked);
        break;
    case Mirror:
        _mapGrid.setMirror(checked);
        break;
    // Scroll steps are in cells, with y growing downwards, so moving up is -1.
    case MoveUp:
        _mapGrid.scrollBy(QPoint(0, -1));
        break;
    case MoveDown:
        _mapGrid.scrollBy(QPoint(0, 1));
        break;
    case MoveLeft:
        _mapGrid.scrollBy(QPoint(-1, 0));
        break;
    case MoveRight:
        _mapGrid.scrollBy(QPoint(1, 0));
        break;
    case PaintPalette:
        resetPaletteOffsets();
        break;
    case AnimPlay:
        if (checked)
            _animator.timer().start();
        else
            _animator.timer().stop();
        break;
    case ExpandToFit:
        _mapGrid.fitTo(true);
        break;
    // The size comes from the view, the same one the tool bar's width and height boxes are filled
    // from.
    case ToggleViewport:
        _mapGrid.setViewPort(checked, _viewPortSize);
        break;
    case Resize:
        openResizeDialog();
        break;
    case Save:
        exportMap();
        break;
    default:
        break;
    }
}

// Only the two placing modes are announced; a change to any other mode emits nothing.
void View::modeChanged(Quorvane::Ui::ToolButton mode)
{
    if (mode == Quorvane::Ui::PlaceAnim)
        emit placeAnimModeEnabled();
    else if (mode == Quorvane::Ui::PlaceSprite)
        emit placeSpriteModeEnabled();
}

// Takes the largest scroll position each way as h and v, not the size of the map.
void View::updateScrollValues(int h, int v)
{
    // A page is the cells in view: the handle's length shows how much of
    // the map that is.
    const GridMetrics& metrics = _mapGrid.metrics();
    // A map area 320 pixels wide with 16-pixel cells gives a page of 20. The floor of 1 keeps the
    // page from becoming 0 when less than one cell fits.
    _horizontalScrollBar._scrollBar->setPageStep(qMax(1, metrics.mapRect.width() / metrics.cellSize));
    _verticalScrollBar._scrollBar->setPageStep(qMax(1, metrics.mapRect.height() / metrics.cellSize));
    _horizontalScrollBar._scrollBar->setRange(0, h);
    _verticalScrollBar._scrollBar->setRange(0, v);
}

void View::updateScrollBars(QPoint pos)
{
    _verticalScrollBar._scrollBar->setValue(pos.y());
    _horizontalScrollBar._scrollBar->setValue(pos.x());
}

// Takes over a picked tile whole: its number goes to the grid, its rotate, flip and mirror flags
// go to the palette's buttons, and the number is then passed on to listeners.
void View::setSelectedTile(TileMap::TileData tileData, int number)
{
    _mapGrid.setCurrentTileIndex(number);
    _toolPalette.setActionChecked(Quorvane::Ui::RotateCW, tileData.rotate);
    _toolPalette.setActionChecked(Quorvane::Ui::Flip, tileData.flip);
    _toolPalette.setActionChecked(Quorvane::Ui::Mirror, tileData.mirror);
    emit tilePicked(number);
}

// This slot and the three after it change the map by one line at the given side, then renew the
// size label, which is worked out from the layer and so must come second.
void View::addRow(Quorvane::Position where)
{
    _mapGrid.addRows(where, 1);
    updateSizeLabel();
}

void View::addColumn(Quorvane::Position where)
{
    _mapGrid.addColumns(where, 1);
    updateSizeLabel();
}

void View::removeRow(Quorvane::Position where)
{
    _mapGrid.removeRows(where, 1);
    updateSizeLabel();
}

void View::removeColumn(Quorvane::Position where)
{
    _mapGrid.removeColumns(where, 1);
    updateSizeLabel();
}

// A QTabWidget keeps its pages in an inner stacked widget, so the tabs are the grandparent.
// Outside such a widget, or when the view is not itself a page, the text is dropped.
void View::updateTabText(QString text)
{
    QWidget* stack = parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return;
    const int index = tabs->indexOf(this);
    if (index >= 0)
        tabs->setTabText(index, text);
}

// Counts two bytes for each cell, so a 32x32 layer reads as 2048 bytes; without a map or layer it
// shows zeros. The 64-bit sizes keep the product from overflowing. The text is stored even without
// a tool bar, so that updateToolBar() can show it later.
void View::updateSizeLabel()
{
    const TileMap* layer = _mapGrid.map() ? _mapGrid.map()->tileMap() : nullptr;
    const qint64 width = layer ? layer->width() : 0;
    const qint64 height = layer ? layer->height() : 0;
    _sizeText = tr("%1x%2 (%3 bytes)").arg(width).arg(height).arg(width * height * 2);
    if (_toolBar)
        _toolBar->sizeLabel()->setText(_sizeText);
}

void View::updateToolBar()
{
    if (!_toolBar || !_map)
        return;
    // Silences the tool bar's own signals while its controls are filled from the map. The blocker
    // covers that one object, not its children, and ends with this method.
    const QSignalBlocker blocker(_toolBar.data());
    _toolBar->transparency()->setValue(_map->tileTransparencyIndex);
    _toolBar->background()->setValue(_map->backgroundTileIndex);
    // A missing layer shows as unchecked, the same as a hidden one.
    _toolBar->tilesAction()->setChecked(_map->tileMap() && _map->tileMap()->visible);
    _toolBar->objectsAction()->setChecked(_map->objectMap() && _map->objectMap()->visible);
    _toolBar->spritesAction()->setChecked(_map->spriteLayerVisible);
    _toolBar->viewPortWidth()->setValue(_viewPortSize.width());
    _toolBar->viewPortHeight()->setValue(_viewPortSize.height());
    _toolBar->snap()->setValue(_snapSize);
    _toolBar->sizeLabel()->setText(_sizeText);
}

void View::showEvent(QShowEvent* event)
{
    // Shown with its parent rather than on its own: the column joins now.
    if (!_toolColumn) {
        toolColumn()->show();
        _row->activate();
    }
    // Starts the clock again only if hiding stopped it; the flag begins as false, so a first show
    // starts nothing.
    if (_animatingBeforeHide)
        _animator.timer().start();
    QSplitter::showEvent(event);
}

void View::hideEvent(QHideEvent* event)
{
    // Must be read before stop(), or the running state would be lost.
    _animatingBeforeHide = _animator.timer().isActive();
    _animator.timer().stop();
    // Asking isBuilt() first avoids making the popover just to hide it.
    if (_spritePopover.isBuilt())
        _spritePopover.get().hide();
    QSplitter::hideEvent(event);
}

void View::showSpriteProperties(int index)
{
    // The namespace is spelled out because the method of the same name hides the free function.
    // Calling get() makes the popover if this is its first use.
    MapEditor::showSpriteProperties(_spritePopover.get(), _mapGrid, index);
}

void View::spriteSelectionChanged(int index)
{
    // A panel never made is not open, and has no sprite to follow.
    if (_spritePopover.isBuilt())
        followSpriteSelection(_spritePopover.get(), _mapGrid, index);
}

} // namespace MapEditor
