// Tile picker grid: construction, tile set, zoom, geometry and the context
// menu's actions.
#include "editors/tile/tilepickergrid.h"

#include "editors/canvas/payloads.h"

#include <QAction>
#include <QMimeData>

TilePickerGrid::TilePickerGrid(QWidget* parent)
    : QWidget(parent)
    , _shown(this)
    , _menu(this)
    , _zoomGroup(this)
{
    // Promises Qt that paintEvent covers the whole widget, so no background is erased first;
    // paintEvent keeps this by filling everything with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Delivers moves with no button held, which the hover index depends on.
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    // A scroll area asks the size policy, not the virtual, before it sizes
    // its widget to the height for its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Optional, because a zoom such as the default 6 matches none of the fixed levels and leaves
    // every level action unchecked.
    _zoomGroup.setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Every change of the tiles' pixels, colours or order is drawn, whoever
    // made it.
    connect(&_shown, &ContentFollower::changed, this, &TilePickerGrid::tilesChanged);
    makeZoomActions();
    makeContextMenu();
}

TilePickerGrid::~TilePickerGrid() = default;

void TilePickerGrid::makeZoomActions()
{
    auto* zoomIn = new QAction(tr("Zoom In"), this);
    // The step may leave the range at either end; setZoom brings it back to 1..16.
    connect(zoomIn, &QAction::triggered, this, [this] { setZoom(_zoom + 1); });
    auto* zoomOut = new QAction(tr("Zoom Out"), this);
    connect(zoomOut, &QAction::triggered, this, [this] { setZoom(_zoom - 1); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    _zoomActions << zoomIn << zoomOut << separator;
    for (int level : { 1, 2, 4, 8, 16 }) {
        QAction* action = _zoomGroup.addAction(tr("%1x").arg(level));
        action->setCheckable(true);
        action->setData(level);
        connect(action, &QAction::triggered, this, [this, level] { setZoom(level); });
        _zoomActions << action;
    }
}

void TilePickerGrid::makeContextMenu()
{
    _menu.addActions(_zoomActions);
    _menu.addSeparator();
    addMenuAction(tr("Clear"), &TilePickerGrid::clearTile);
    addMenuAction(tr("Copy Image"), &TilePickerGrid::copyImage);
    addMenuAction(tr("Paste Image"), &TilePickerGrid::pasteImage);
    addMenuAction(tr("Insert"), &TilePickerGrid::insertTile);
    addMenuAction(tr("Delete"), &TilePickerGrid::deleteTile);
}

void TilePickerGrid::addMenuAction(const QString& text, void (TilePickerGrid::*slot)())
{
    connect(_menu.addAction(text), &QAction::triggered, this, slot);
}

void TilePickerGrid::setTileSet(const QPointer<TileSet>& tileSet)
{
    if (tileSet == _tileSet)
        return;
    _tileSet = tileSet;
    _shown.clear();
    _shown.follow(_tileSet.data());
    // These indexes belong to the old set. They are written directly, so selectedIndexChanged is
    // not emitted, and a tile copied in the old set can no longer be pasted.
    _hoverIndex = _selectedIndex = _dropIndex = _menuIndex = _copyIndex = -1;
    countChanged();
}

void TilePickerGrid::tilesChanged()
{
    // Insert and delete also come from the tile editor and the Tiles menu,
    // and an undo may put back another count: the grid grows or shrinks
    // with the count whoever changes it.
    if (tileCount() != _laidOutCount)
        countChanged();
    else
        update();
}

void TilePickerGrid::countChanged()
{
    _laidOutCount = tileCount();
    updateGeometry();
    // updateGeometry only notifies the surrounding layout; the resize applies the new height at
    // once, at the present width.
    resize(sizeHint());
    update();
}

void TilePickerGrid::setZoom(int zoom)
{
    _zoom = qBound(1, zoom, 16);
    // Choosing the level already in force first unchecks its action, as the optional group allows;
    // this loop checks it again.
    for (QAction* action : _zoomGroup.actions())
        action->setChecked(action->data().toInt() == _zoom);
    updateGeometry();
    update();
}

void TilePickerGrid::setSelectedIndex(int index)
{
    // Receivers that hand the same index back end here, so two views that follow each other do not
    // loop.
    if (index == _selectedIndex)
        return;
    _selectedIndex = index;
    update();
    emit selectedIndexChanged(index);
}

int TilePickerGrid::tileCount() const
{
    return _tileSet ? _tileSet->tileCount() : 0;
}

TilePickerGeometry::Grid TilePickerGrid::grid() const
{
    return { width(), _zoom, tileCount() };
}

int TilePickerGrid::indexAt(QPoint position) const
{
    return _tileSet ? TilePickerGeometry::indexAt(grid(), position) : -1;
}

int TilePickerGrid::heightForWidth(int width) const
{
    // Without a set the height is that of two cells, for example 96 pixels at zoom 6.
    if (!_tileSet)
        return 16 * _zoom;
    return TilePickerGeometry::heightForWidth({ width, _zoom, tileCount() });
}

bool TilePickerGrid::hasHeightForWidth() const
{
    return true;
}

QSize TilePickerGrid::sizeHint() const
{
    if (!_tileSet)
        return QWidget::sizeHint();
    // The width is taken as given and only the height is worked out: at width 400 and zoom 6, 100
    // tiles stand 8 across in 13 rows, which is 624 pixels.
    return QSize(width(), heightForWidth(width()));
}

// The caller takes over the returned object; startDrag passes it on to its QDrag. Without a tile
// set the palette offset is recorded as 0.
QMimeData* TilePickerGrid::dragData(int index) const
{
    auto* data = new QMimeData;
    const Payloads::TileDrag drag { index, _tileSet ? _tileSet->tilePaletteOffset(index) : 0 };
    data->setData(Payloads::TileDragMimeType, Payloads::encodeTileDrag(drag));
    return data;
}

// Like the other menu actions, this works on _menuIndex, the tile under the right click, which
// need not be the selected one.
void TilePickerGrid::clearTile()
{
    if (_tileSet)
        _tileSet->clearImage(_menuIndex);
}

void TilePickerGrid::copyImage()
{
    // Only the index is kept, not the pixels: pasteImage copies whatever tile stands at that index
    // by then.
    if (_tileSet)
        _copyIndex = _menuIndex;
}

void TilePickerGrid::pasteImage()
{
    if (_tileSet && _copyIndex != -1)
        _tileSet->copyTile(_copyIndex, _menuIndex);
}

void TilePickerGrid::insertTile()
{
    if (!_tileSet)
        return;
    _tileSet->insertTile(_menuIndex);
    update();
}

void TilePickerGrid::deleteTile()
{
    if (!_tileSet)
        return;
    _tileSet->deleteTile(_menuIndex);
    update();
}
