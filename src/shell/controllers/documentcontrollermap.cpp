// Map activation: a map's view found or built, bound to its map, stack and
// the map-editor preferences, and the docks that feed the map editor wired
// to the view activated last.
#include "shell/controllers/documentcontroller.h"

#include "editors/tile/tilepickertool.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/toolbar.h"
#include "mapeditor/view.h"
#include "menus/menubar.h"
#include "model/map.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/documents/documenttabview.h"
#include "shell/settings/preferences.h"
#include "storage/projectstore.h"
#include "widgets/quorvaneui.h"

namespace {

// Copies the project's banks one by one into a list of guarded pointers. The project must not be
// null, as it is used unchecked. An entry turns null when its bank is deleted, while the list
// keeps its length.
QList<QPointer<SpriteBank>> spriteBanksOf(Project* project)
{
    QList<QPointer<SpriteBank>> banks;
    for (const QPointer<SpriteBank>& bank : project->spriteBanks())
        banks.append(bank);
    return banks;
}

} // namespace

MapEditor::View* DocumentController::activeMapView() const
{
    return _activeMapView;
}

// An id the open project does not know, or no open project, ends the call quietly. _activatingMap
// names the map whose activation is running, so a nested call for that same map returns at once,
// while a nested call for another map goes through.
void DocumentController::setActiveMap(QUuid mapId)
{
    Project* open = project();
    QPointer<Map> map = open ? open->map(mapId) : nullptr;
    if (!map || (!_activatingMap.isNull() && _activatingMap == mapId))
        return;
    // The outer id is kept and put back, so nesting works to any depth: with A activating, a
    // nested call for B stores A, sets B, and leaves A in place again when it returns.
    const QUuid outer = std::exchange(_activatingMap, mapId);
    activateMap(map);
    _activatingMap = outer;
}

// Cuts the docks loose from the previous view, finds or builds the view of this map, then wires
// the docks to it. The cutting comes first because wireDocksToMapView only adds connections;
// without it two views would answer the same dock.
void DocumentController::activateMap(QPointer<Map> map)
{
    const QUuid mapId = map->id();
    // With no receiver and no slot given, this drops every connection of the signal, whoever made
    // it. A listener that has to outlast a change of map cannot hang on these four signals;
    // wireDocksToMapView connects them anew each time.
    disconnect(_views.tilePicker, &TilePickerTool::tileDoubleClicked, nullptr, nullptr);
    disconnect(_views.tilePicker, &TilePickerTool::selectedTileChanged, nullptr, nullptr);
    disconnect(_views.tilePicker, &TilePickerTool::selectedTileClicked, nullptr, nullptr);
    disconnect(_views.blockSelector, &BlockSelectorWindow::selectedItemChanged, nullptr, nullptr);
    // The exchange empties the member before the loop, so wireDocksToMapView starts filling an
    // empty list. A handle whose sender or receiver is already gone does no harm here.
    for (const QMetaObject::Connection& connection : std::exchange(_mapConnections, {}))
        disconnect(connection);

    MapEditor::View* view = nullptr;
    const int index = _views.tabView->findTab(mapId);
    if (index >= 0) {
        // Making the tab current can set off a nested activation, so the view is read back from
        // the widget that is current afterwards. The cast gives null when that widget is no map
        // view.
        _views.tabView->setCurrentIndex(index);
        view = qobject_cast<MapEditor::View*>(_views.tabView->currentWidget());
    } else {
        view = addMapTab(map, true);
        _views.tilePicker->setTileSet(map->tileSet());
        // Preferences and lasting connections go to a newly built view only. A view found in a tab
        // keeps its own zoom and grid settings and is not connected a second time.
        applyMapPreferences(view);
        connectNewMapView(view);
    }
    // The nested activation of a tab made current may have ended the map.
    if (!view || !map)
        return;
    wireDocksToMapView(view);
    _views.menuBar->mapMenu().setMap(mapId);
}

// Builds the view and its tab without wiring the docks to it. Returns false, changing nothing,
// when the map already has a tab. The map must not be null and a project must be open, since its
// sprite banks are read below.
bool DocumentController::openMapInBackground(Map* map, int index)
{
    const QUuid mapId = map->id();
    if (_views.tabView->findTab(mapId) >= 0)
        return false;
    // The first tab turns current inside addTab; the map activated with
    // this one does what its activation would.
    const QUuid outer = std::exchange(_activatingMap, mapId);
    // While this runs, _activatingMap holds the map's id, so a setActiveMap call for it returns
    // before it can look for a tab or build a second view.
    MapEditor::View* view = addMapTab(map, false, index);
    applyMapPreferences(view);
    connectNewMapView(view);
    // What the grid draws of the placed sprites, which activation would set.
    view->_mapGrid.setSpriteBanks(spriteBanksOf(project()));
    _activatingMap = outer;
    return true;
}

// The tab is filed under the map's id, which is also what findTab searches for and what the undo
// stack is asked for by, so the id ties all three together.
MapEditor::View* DocumentController::addMapTab(Map* map, bool makeCurrent, int index)
{
    MapEditor::View* view = buildMapView(map);
    addDocumentTab(view, DocumentType::MapEditor, map->id(), map->name(), makeCurrent, index);
    view->_mapGrid.setUndoStack(undoStackFor(map->id()));
    return view;
}

// Sets up what comes from the map itself; preferences and connections to the controller are left
// to applyMapPreferences and connectNewMapView. The map must not be null, though its tile map and
// its tile set may be.
MapEditor::View* DocumentController::buildMapView(Map* map)
{
    // The tab view is the parent, so Qt deletes the view with it if nothing deletes it earlier.
    auto* view = new MapEditor::View(_views.tabView);
    view->_map = map;
    MapEditor::MapGrid& grid = view->_mapGrid;
    grid.setMap(map);
    // The size text is read from the grid's map, so only once it has one.
    view->updateSizeLabel();
    view->_animator.setMap(map);
    grid.setCurrentTileIndex(0);
    if (TileMap* tiles = map->tileMap()) {
        // The limits are the size of the tile map's rectangle: one of 40 by 30 gives maxima of 40
        // and 30. Without a tile map the scroll bars keep the limits they were built with.
        view->_horizontalScrollBar._scrollBar->setMaximum(tiles->rect().width());
        view->_verticalScrollBar._scrollBar->setMaximum(tiles->rect().height());
    }
    grid.setTransparencyIndex(map->tileTransparencyIndex);
    grid.setBackgroundTileIndex(map->backgroundTileIndex);
    // First step of a relay: the grid's signal is passed on by the view, connectNewMapView passes
    // it to this controller, and ProjectActions makes the new map.
    connect(&grid, &MapEditor::MapGrid::createMapFromSelection, view,
            &MapEditor::View::createMapFromSelection);
    // Connected by name, so the match is made at run time. Renaming the signal or the slot still
    // compiles, and the tab text then stops following the map's name.
    connect(map, SIGNAL(nameChanged(QString)), view, SLOT(updateTabText(QString)));
    // A map whose tile set is gone still opens; it only has nothing to follow.
    if (TileSet* tileSet = map->tileSet()) {
        // qOverload<>() picks the update() that takes no arguments from QWidget's several;
        // whatever the signal carries is dropped and the whole grid is repainted.
        connect(tileSet, &TileSet::tileDeleted, &grid, qOverload<>(&QWidget::update));
        connect(tileSet, &TileSet::tileInserted, &grid, qOverload<>(&QWidget::update));
    }
    view->_toolPalette.setActionChecked(Quorvane::Ui::Grid, map->gridVisible);
    view->updateToolBar();
    return view;
}

// Without preferences the grid keeps its own defaults. Both callers here run this just after a
// view is built, before the user can have changed its zoom.
void DocumentController::applyMapPreferences(MapEditor::View* view)
{
    if (!_views.preferences)
        return;
    const Preferences::MapEditor& settings = _views.preferences->mapEditor;
    MapEditor::MapGrid& grid = view->_mapGrid;
    grid.setGridVisible(settings.overlayGrid);
    grid.setBaseCellSize(settings.gridSize);
    grid.setGridColours(settings.gridColour1, settings.gridColour2);
    grid.setZoom(settings.defaultZoom);
}

// These connections last as long as the view and are never taken down on a change of map, so this
// must run once for each view. A second run would carry out every export twice.
void DocumentController::connectNewMapView(MapEditor::View* view)
{
    connect(view, &MapEditor::View::createMapFromSelection, this,
            &DocumentController::createMapFromSelection);
    if (_projectController) {
        ProjectStore* store = &_projectController->_store;
        connect(view, &MapEditor::View::exportTileMap, store, &ProjectStore::exportMap);
        connect(view, &MapEditor::View::exportTiles, store, &ProjectStore::exportTiles);
        connect(view, &MapEditor::View::exportTilePalette, store, &ProjectStore::exportPalette);
    }
    // This is a stored function and not a connection, so Qt does not undo it when the controller
    // goes. The controller has to outlive the view's last call to it.
    view->_showMessage = [this](const QString& message, int timeout) {
        emit showMessage(message, timeout);
    };
    // Slots run in the order they were connected, so the picker selects the tile before the tile
    // editor below is told of it.
    connect(view, &MapEditor::View::tilePicked, _views.tilePicker, &TilePickerTool::setSelectedTile);
    // The picked index counts from 0 and editTile takes a number counting from 1, so index 4 is
    // opened as number 5. If the map is gone the tile set is null, and the editor stays with the
    // set it has.
    connect(view, &MapEditor::View::tilePicked, this,
            [this, view](int index) { editTile(view->_map ? view->_map->tileSet() : nullptr, index + 1); });
}

// With a null tile set only the number changes. Otherwise the set is switched before the number is
// given, so that the number lands in the set it belongs to.
void DocumentController::editTile(const QPointer<TileSet>& tileSet, int number)
{
    // A number alone would open that tile of whatever set the editor shows,
    // which the tile editor may have been given since (a new tile set).
    if (tileSet && _views.tileWindow->tileSet() != tileSet)
        setActiveTileSet(tileSet->id());
    _views.tileWindow->setTileIndex(number);
}

// Needs an open project, and needs the former view's connections gone, which activateMap sees to.
// Connections kept in _mapConnections are later dropped by handle; those of the tile picker and
// the block selector are dropped by signal.
void DocumentController::wireDocksToMapView(MapEditor::View* view)
{
    Project* open = project();
    const QList<QPointer<SpriteBank>> banks = spriteBanksOf(open);
    // The grid gets its first list directly, because spriteBanksChanged is connected only further
    // down and so reports later changes alone.
    view->_mapGrid.setSpriteBanks(banks);
    MapSpritesWindow* sprites = _views.mapSprites;
    sprites->followProject(open);

    BlockSelectorWindow* blocks = _views.blockSelector;
    // The grid draws the placed sprites of the banks the dock offers.
    _mapConnections << connect(sprites, &MapSpritesWindow::spriteBanksChanged, &view->_mapGrid,
                               &MapEditor::MapGrid::setSpriteBanks)
                    << connect(sprites, &MapSpritesWindow::selectionChanged, view,
                               &MapEditor::View::setSpriteAnimation)
                    << connect(sprites, &MapSpritesWindow::spriteChosen, view,
                               &MapEditor::View::setSingleSprite)
                    << connect(view, &MapEditor::View::placeAnimModeEnabled, blocks,
                               [blocks] {
                                   blocks->show();
                                   // Showing is not enough for a dock that shares its place with
                                   // others as a tab; raising brings it to the front.
                                   blocks->raise();
                               })
                    << connect(view, &MapEditor::View::placeSpriteModeEnabled, sprites, [sprites] {
                           sprites->show();
                           sprites->raise();
                       });

    // The number is the picker's tile set's.
    connect(_views.tilePicker, &TilePickerTool::tileDoubleClicked, this,
            [this](int number) { editTile(_views.tilePicker->tileSet(), number); });
    connect(_views.tilePicker, &TilePickerTool::selectedTileChanged, view, &MapEditor::View::setTileIndex);
    connect(_views.tilePicker, &TilePickerTool::selectedTileClicked, view, &MapEditor::View::setTileIndex);
    connect(blocks, &BlockSelectorWindow::selectedItemChanged, view, &MapEditor::View::setMapObject);

    // A map whose tile set is gone leaves the tile docks empty.
    TileSet* tileSet = view->_map ? view->_map->tileSet() : nullptr;
    setActiveTileSet(tileSet ? tileSet->id() : QUuid());
    // Comes after setActiveTileSet because it reads the picker's tile set and selection.
    matchPickedTile(view);
}

// Makes the view and the picker agree on one tile, and the picker's selection wins. With the view
// on 0 and the picker on 7, the view goes to 7; with nothing selected in the picker (-1), the
// picker goes to 0.
void DocumentController::matchPickedTile(MapEditor::View* view)
{
    const int painted = view->_mapGrid.tileIndex();
    TilePickerTool* picker = _views.tilePicker;
    // A block or a sprite chosen for placing stays until a tile is chosen.
    if (painted < 0 || !picker->tileSet())
        return;
    const int selected = picker->grid().selectedIndex();
    if (selected >= 0)
        view->setTileIndex(selected);
    else
        picker->setSelectedTile(painted);
}

// Clearing _toolBar matters as much as the disconnecting: bindToolBar returns early for a bar the
// view already holds, so without it the same bar could not be bound again.
void DocumentController::detachToolBar(MapEditor::View* view)
{
    for (const QMetaObject::Connection& connection : std::exchange(view->_toolBarConnections, {}))
        disconnect(connection);
    view->_toolBar = nullptr;
}

// Does nothing when there is no bar or the view already has it, which keeps the connections from
// doubling.
void DocumentController::bindToolBar(MapEditor::View* view)
{
    MapEditor::ToolBar* bar = _views.mapToolBar;
    if (!bar || view->_toolBar == bar)
        return;
    detachToolBar(view);
    view->_toolBar = bar;
    // Done before the connections below exist, so signals the bar sends while it is being updated
    // do not come back to this view through them.
    view->updateToolBar();
    MapEditor::MapGrid* grid = &view->_mapGrid;
    view->_toolBarConnections << connect(bar, &MapEditor::ToolBar::transparencyIndexChanged, grid,
                                         [view, grid](int index) {
                                             // The map keeps the value and the grid draws with it,
                                             // so both are told. The view can outlive its map,
                                             // hence the test; the grid is updated either way.
                                             if (view->_map)
                                                 view->_map->setTileTransparencyIndex(index);
                                             grid->setTransparencyIndex(index);
                                         })
                              << connect(bar, &MapEditor::ToolBar::backgroundTileIndexChanged, grid,
                                         [view, grid](int index) {
                                             if (view->_map)
                                                 view->_map->setBackgroundTileIndex(index);
                                             grid->setBackgroundTileIndex(index);
                                         })
                              << connect(bar, &MapEditor::ToolBar::snapToValueChanged, grid,
                                         [view, grid](int value) {
                                             // The snap size is kept by the view and its grid, and
                                             // the map is not touched.
                                             view->_snapSize = value;
                                             grid->setSnapToSize(value);
                                         })
                              << connect(bar, &MapEditor::ToolBar::viewPortChanged, view,
                                         [view](QSize size) { view->_viewPortSize = size; })
                              << connect(bar, &MapEditor::ToolBar::mapVisibilityChanged, grid,
                                         &MapEditor::MapGrid::setMapVisibility)
                              << connect(bar, &MapEditor::ToolBar::objectVisibilityChanged, grid,
                                         &MapEditor::MapGrid::setObjectVisibility)
                              << connect(bar, &MapEditor::ToolBar::spriteVisibilityChanged, grid,
                                         &MapEditor::MapGrid::setSpriteVisibility);
}

// Puts the current map view into the mode that belongs to a dock just shown. Hiding a dock leaves
// the mode as it is, and so does a current tab that is no map view.
void DocumentController::dockShown(bool visible, Quorvane::Ui::ToolButton mode)
{
    auto* view = qobject_cast<MapEditor::View*>(_views.tabView->currentWidget());
    if (!visible || !view || !project() || view->_mapGrid.mode() == mode)
        return;
    // The grid and the tool palette each hold the mode, so they are set together. The test above
    // looks at the grid alone and relies on the two agreeing.
    view->_mapGrid.setMode(mode);
    view->_toolPalette.setMode(mode);
}
