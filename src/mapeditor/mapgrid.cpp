// Map grid: construction, binding a map, the user's current choices and the
// geometry of cells, zoom, fit, view port and scrolling.
#include "mapeditor/mapgrid.h"

#include <QAction>
#include <QtDebug>

#include "mapeditor/maptool.h"
#include "mapeditor/tools/drawtool.h"
#include "mapeditor/tools/pastetool.h"
#include "mapeditor/tools/picktool.h"
#include "mapeditor/tools/placeanimationtool.h"
#include "mapeditor/tools/placespritetool.h"
#include "mapeditor/tools/selecttool.h"
#include "model/animatedblocks.h"
#include "model/tileset.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

namespace {

// The template of a sprite chosen for placing before anything is chosen.
Map::PlacedSprite noSprite()
{
    Map::PlacedSprite sprite;
    sprite.sprite = -1;
    return sprite;
}

} // namespace

MapGrid::MapGrid(QWidget* parent)
    : QWidget(parent)
    , _rubberBand(new QRubberBand(QRubberBand::Rectangle, this))
    , _contextMenu(new QMenu(this))
    , _shown(this)
{
    _gesture.sprite = noSprite();
    _rubberBand->hide();
    // Qt no longer clears the background before a paint, so painting has to cover the whole
    // widget. Mouse tracking delivers moves without a pressed button, which following the hovered
    // cell needs.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    setEnabled(false);

    connect(_contextMenu->addAction(tr("Cut")), &QAction::triggered, this, &MapGrid::cutSelection);
    connect(_contextMenu->addAction(tr("Copy")), &QAction::triggered, this, &MapGrid::copySelection);
    connect(_contextMenu->addAction(tr("Copy to new map")), &QAction::triggered, this,
            &MapGrid::copyToNewMap);
    connect(_contextMenu->addAction(tr("Copy as Image")), &QAction::triggered, this, &MapGrid::copyAsImage);
    connect(_contextMenu->addAction(tr("Fill")), &QAction::triggered, this, &MapGrid::fillSelection);

    createTools();
    // A plain pointer into _tools, which keeps the tool alive; createTools() has to run first.
    _tool = _tools.value(Quorvane::Ui::Draw).get();
    // The layers and the placed sprites are drawn from the tile set and the
    // sprite banks: every change of them is drawn.
    connect(&_shown, &ContentFollower::changed, this, &MapGrid::tileMapChanged);
}

MapGrid::~MapGrid() = default;

void MapGrid::createTools()
{
    addTool(std::make_shared<DrawTool>(this));
    addTool(std::make_shared<PlaceAnimationTool>(this));
    addTool(std::make_shared<PlaceSpriteTool>(this));
    addTool(std::make_shared<SelectTool>(this));
    addTool(std::make_shared<PickTool>(this));
    addTool(std::make_shared<PasteTool>(this));
}

void MapGrid::addTool(const std::shared_ptr<MapTool>& tool)
{
    // Inserting a second tool under the same id would replace the first, so each tool needs an id
    // of its own.
    _tools.insert(tool->toolId(), tool);
}

void MapGrid::setMap(Map* map)
{
    // The grid stays disabled while maps are exchanged and is enabled again only at the end, so
    // without a map it takes no input.
    setEnabled(false);
    _map = map;
    followShown();
    if (!_map)
        return;

    _gridVisible = _map->gridVisible;
    repaint();
    // Unique connections keep a map that is set twice from calling these slots twice per signal.
    connect(_map, &Map::aboutToApply, this, &MapGrid::stepAboutToApply, Qt::UniqueConnection);
    connect(_map, &Map::restored, this, &MapGrid::updateAfterResize, Qt::UniqueConnection);
    connect(_map, &Map::objectsRedrawn, this, qOverload<>(&MapGrid::update), Qt::UniqueConnection);
    if (TileMap* layer = _map->tileMap()) {
        for (const QPointer<AnimationProperties>& placement : _map->animatedBlocks()->animations()) {
            if (placement)
                layer->fillRect(placement->area(), true);
        }
    }
    setEnabled(true);
    updateCursor();
    repaint();
}

Map* MapGrid::map() const
{
    return _map.data();
}

void MapGrid::setUndoStack(QUndoStack* stack)
{
    _undoStack = stack;
}

void MapGrid::setBaseCellSize(int size)
{
    // A cell is at least one pixel, or every cell position would divide by 0.
    _metrics.baseCellSize = std::max(1, size);
    // The cell size has to be current before updateMapRect(), which divides by it. Zoom 4 with a
    // base of 8 gives 32, and a size left by fitTo() is replaced.
    _metrics.cellSize = _metrics.zoom * _metrics.baseCellSize;
    updateMapRect();
    repaint();
}

void MapGrid::setZoom(int zoom)
{
    // A zoom outside the range keeps the old one, but the cell size is still worked out again:
    // after a fit to 13 pixels with base 8, setZoom(9) leaves zoom at 1 and brings the cell back
    // to 8.
    if (zoom >= GridMetrics::MinZoom && zoom <= GridMetrics::MaxZoom)
        _metrics.zoom = zoom;
    _metrics.cellSize = _metrics.zoom * _metrics.baseCellSize;
    updateMapRect();
    repaint();
}

void MapGrid::setGridColours(const QColor& colour1, const QColor& colour2)
{
    _gridColour1 = colour1;
    _gridColour2 = colour2;
}

TileMap::TileData MapGrid::currentTileData(bool visible) const
{
    TileMap::TileData data;
    data.rotate = _gesture.rotate;
    data.flip = _gesture.flip;
    data.mirror = _gesture.mirror;
    const TileSet* tiles = _map ? _map->tileSet() : nullptr;
    // The index is -1 while a block or sprite is chosen and may exceed the current tile set, so
    // the palette offset is read only for an existing tile and is 0 otherwise.
    data.paletteOffset = tiles && _gesture.tileIndex >= 0 && _gesture.tileIndex < tiles->tileCount()
        ? tiles->tilePaletteOffset(_gesture.tileIndex)
        : 0;
    data.visible = visible;
    // With a layer, the layer fills in the tile for the index; without one the key is made from
    // the number alone.
    if (const TileMap* layer = _map ? _map->tileMap() : nullptr)
        data = layer->withTile(data, _gesture.tileIndex);
    else
        data.key = Numbering::numberKey(_gesture.tileIndex);
    return data;
}

int MapGrid::spriteAt(const QPoint& position) const
{
    if (!_map || !_map->spriteLayerVisible)
        return -1;
    const QList<Map::PlacedSprite>& sprites = _map->sprites();
    // Searched from the end, so where sprites overlap the one later in the list is found.
    for (int i = int(sprites.size()) - 1; i >= 0; --i) {
        if (placedSpriteRect(sprites.at(i)).contains(position))
            return i;
    }
    return -1;
}

void MapGrid::setSelection(const QRect& cells)
{
    _gesture.selection = cells;
    repaint();
}

void MapGrid::setSelectedSprite(int index)
{
    // Setting the same index again sends no signal. The index is stored before the signal, so a
    // slot that asks the grid reads the new one.
    if (index == _selectedSprite)
        return;
    _selectedSprite = index;
    emit selectedSpriteChanged(index);
    update();
}

void MapGrid::setRotate(bool rotate)
{
    _gesture.rotate = rotate;
    repaint();
}

void MapGrid::setFlip(bool flip)
{
    _gesture.flip = flip;
    repaint();
}

void MapGrid::setMirror(bool mirror)
{
    _gesture.mirror = mirror;
    repaint();
}

void MapGrid::setViewPort(bool enabled, QSize size)
{
    _metrics.viewPortEnabled = enabled;
    _metrics.viewPortSize = size;
    updateMapRect();
    repaint();
}

void MapGrid::setCurrentTileIndex(int index)
{
    // Choosing a tile drops the chosen block but leaves the current tool and the chosen sprite as
    // they are, whereas choosing a block or sprite switches the mode.
    _gesture.tileAnimation = nullptr;
    _gesture.tileIndex = index;
    repaint();
}

void MapGrid::setCurrentTileAnimation(QPointer<TileAnimation> anim)
{
    // The choice is complete before setMode() is called, so that nothing run by the switch finds
    // the previous tile or block.
    _gesture.tileIndex = -1;
    _gesture.tileAnimation = anim;
    setMode(Quorvane::Ui::PlaceAnim);
    repaint();
}

void MapGrid::setCurrentSpriteAnimation(QPointer<SpriteAnim> anim)
{
    _gesture.tileIndex = -1;
    // A null animation clears the chosen sprite and leaves the mode alone.
    _gesture.hasSprite = !anim.isNull();
    _gesture.sprite = noSprite();
    if (anim) {
        // The bank is found through the QObject parent; an animation whose parent is not a sprite
        // bank is stored with a null bank id.
        const auto* bank = qobject_cast<const SpriteBank*>(anim->parent());
        _gesture.sprite.bank = bank ? bank->id() : QUuid();
        _gesture.sprite.animation = anim->id();
        setMode(Quorvane::Ui::PlaceSprite);
    }
    repaint();
}

void MapGrid::setCurrentSprite(QUuid bankId, int index)
{
    // A negative index clears the choice and leaves the mode alone.
    _gesture.hasSprite = index >= 0;
    _gesture.tileIndex = -1;
    _gesture.sprite = noSprite();
    if (index >= 0) {
        // A single sprite, by the key kept for the number until it is placed,
        // which names it by its key in the bank (Map::namedByKey).
        _gesture.sprite = Map::singleSprite(nullptr, bankId, index);
        setMode(Quorvane::Ui::PlaceSprite);
    }
    repaint();
}

void MapGrid::setGridVisible(bool visible)
{
    _gridVisible = visible;
    repaint();
}

void MapGrid::zoomIn()
{
    // Steps from the stored zoom, not from the size on screen. After a fit that zoom is 1, so
    // zooming in gives zoom 2, or 16 pixels with base 8, whatever the fitted size was.
    _metrics.zoom = zoomedIn(_metrics.zoom);
    _metrics.cellSize = _metrics.zoom * _metrics.baseCellSize;
    updateMapRect();
    repaint();
}

void MapGrid::zoomOut()
{
    _metrics.zoom = zoomedOut(_metrics.zoom);
    _metrics.cellSize = _metrics.zoom * _metrics.baseCellSize;
    updateMapRect();
    repaint();
}

void MapGrid::fitTo(bool doEvent)
{
    _metrics.zoom = 1;
    const TileMap* layer = _map ? _map->tileMap() : nullptr;
    // A fitted size need not be a multiple of the base size. Without a layer the map counts as 0 x
    // 0 cells, for which fitCellSize() still returns at least 1.
    _metrics.cellSize = fitCellSize(_metrics, layer ? layer->size() : QSize(0, 0), size());
    // With doEvent false only zoom and cell size change; mapRect still belongs to the old size
    // until the caller has updateMapRect() run.
    if (doEvent) {
        updateMapRect();
        repaint();
    }
}

void MapGrid::fitTo()
{
    fitTo(true);
}

void MapGrid::scrollRight()
{
    scrollBy(QPoint(1, 0));
}

void MapGrid::scrollLeft()
{
    scrollBy(QPoint(-1, 0));
}

void MapGrid::scrollUp()
{
    scrollBy(QPoint(0, -1));
}

void MapGrid::scrollDown()
{
    scrollBy(QPoint(0, 1));
}

void MapGrid::scrollBy(const QPoint& step)
{
    const TileMap* layer = _map ? _map->tileMap() : nullptr;
    if (!layer)
        return;
    const QPoint position = scrolledBy(_metrics, layer->size(), step);
    // At the edge of the map the position comes back unchanged, and neither a repaint nor a signal
    // follows.
    if (position == _metrics.scrollPosition)
        return;
    const QPoint moved = position - _metrics.scrollPosition;
    _metrics.scrollPosition = position;
    // The pointer now lies over another cell although it has not moved, so the remembered one no
    // longer holds.
    forgetHoverCell();
    // The rubber band is a child widget placed in widget pixels, so it has to travel with the map:
    // one column to the right at 32 pixels a cell moves it 32 pixels left.
    if (_rubberBand->isVisible())
        _rubberBand->move(_rubberBand->pos() - moved * _metrics.cellSize);
    repaint();
    emit scrollPositionChanged(_metrics.scrollPosition);
}

void MapGrid::setHorizontalScrollPosition(int pos)
{
    // Taken as given, without a range check or scrollPositionChanged(); the caller keeps the value
    // between 0 and the limit last sent by scrollDeltaChanged().
    _metrics.scrollPosition.setX(pos);
    forgetHoverCell();
    repaint();
}

void MapGrid::setVerticalScrollPosition(int pos)
{
    _metrics.scrollPosition.setY(pos);
    forgetHoverCell();
    repaint();
}

void MapGrid::setTransparencyIndex(int index)
{
    _transparencyIndex = index;
    repaint();
}

void MapGrid::setBackgroundTileIndex(int index)
{
    _backgroundTileIndex = index;
    repaint();
}

void MapGrid::setSnapToSize(int size)
{
    _metrics.snap = size;
}

void MapGrid::setSpriteBanks(QList<QPointer<SpriteBank>> banks)
{
    _spriteBanks = banks;
    followShown();
    update();
}

void MapGrid::followShown()
{
    // Rebuilt from nothing each time, so content of an earlier map or bank list is no longer
    // followed. This has to be called whenever _map or _spriteBanks is replaced.
    _shown.clear();
    if (_map)
        _shown.follow(_map->tileSet());
    for (const QPointer<SpriteBank>& bank : std::as_const(_spriteBanks))
        _shown.followWithAnimations(bank.data());
}

void MapGrid::setSpriteTicks(qlonglong ticks)
{
    // Only stores the time; it takes effect with the next paint, which the caller has to bring
    // about.
    _spriteTicks = ticks;
}

void MapGrid::setMapVisibility(bool visible)
{
    if (!_map || !_map->tileMap())
        return;
    // The flag belongs to the map's layer and not to this grid, so anything else that reads the
    // layer sees it too.
    _map->tileMap()->visible = visible;
    updateCursor();
    repaint();
}

void MapGrid::setObjectVisibility(bool visible)
{
    if (!_map || !_map->objectMap())
        return;
    _map->objectMap()->visible = visible;
    updateCursor();
    repaint();
}

void MapGrid::setSpriteVisibility(bool visible)
{
    if (!_map)
        return;
    _map->spriteLayerVisible = visible;
    updateCursor();
    repaint();
}

void MapGrid::tileMapChanged()
{
    update();
}

void MapGrid::updateMapRect()
{
    forgetHoverCell();
    // calculateMapRect() uses the map and its layer unchecked, so it is reached through this test.
    // Without a layer the old mapRect stays.
    if (_map && _map->tileMap())
        calculateMapRect();
}

void MapGrid::forgetHoverCell()
{
    _gesture.hoverCell = QPoint(-1, -1);
}

void MapGrid::calculateMapRect()
{
    const GridLayout layout = layoutGrid(_metrics, _map->tileMap()->size(), size());
    _metrics.mapRect = layout.mapRect;
    // Sent on each calculation, even with equal values, and after mapRect is stored, so a slot
    // finds the new geometry. A map of 40 columns with 10 shown sends 30.
    emit scrollDeltaChanged(layout.scrollDelta.x(), layout.scrollDelta.y());
}

void MapGrid::stepAboutToApply()
{
    // Keeps the map as it is with the open edit's changes in it, just before an undo or redo step
    // alters it; updateAfterResize() needs this state to take those changes out.
    if (_editDepth > 0 && !_rebasing && _map)
        _beforeStep = _map->state();
}

void MapGrid::updateAfterResize()
{
    if (!_map || !_map->tileMap())
        return;
    // An undo or redo while a press holds an edit open: what the open edit
    // changed so far is taken back, and the edit starts again from the map as
    // the undo or redo left it, or closing it would bring the undone state
    // back. The gesture goes on from its press.
    if (_editDepth > 0 && !_rebasing) {
        // The flag is up while apply() runs, so that signals raised by it neither overwrite
        // _beforeStep nor enter this block again. _before is taken afresh only afterwards, once
        // the open edit's changes are out.
        _rebasing = true;
        _map->apply(_before, _beforeStep);
        _before = _map->state();
        _rebasing = false;
    }
    // Cells the map no longer has leave the selection: columns 25 to 35 on a map cut to 30 columns
    // become 25 to 29.
    _gesture.selection = _gesture.selection.intersected(_map->tileMap()->rect());
    // The hovered sprite and block may be gone or have moved in the list, so both are forgotten.
    _gesture.hoveredSprite = -1;
    _gesture.hoveredBlock = QRect();
    if (_selectedSprite >= _map->sprites().size())
        _selectedSprite = -1;
    // Sent even if the index is the same, since it may now stand for a different sprite;
    // setSelectedSprite() would stay silent in that case.
    emit selectedSpriteChanged(_selectedSprite);
    // Goes out before updateMapRect(), so a slot that reads the metrics still finds the old
    // mapRect.
    emit mapResized(_map->tileMap()->size());
    updateMapRect();
    update();
}

} // namespace MapEditor
