/*
 * Wraps the grid in a scroll area inside a dock, passes the tile set and selection down to it and
 * its three signals up. The dock's content is shown only while a tile set is present; otherwise
 * the placeholder takes its place.
 */
#include "editors/tile/tilepickertool.h"

TilePickerTool::TilePickerTool(QWidget* parent)
    : DockWidget(parent)
    , _gridScroll(this)
    , _grid(this)
{
    setObjectName(QStringLiteral("TilePickerTool"));
    setPlaceholderText(tr("No active tile set"));
    _gridScroll.setWidget(&_grid);
    _gridScroll.setWidgetResizable(true);
    // A bar that is always there keeps the viewport width steady, so the number of columns does
    // not change when the grid grows past the visible height.
    _gridScroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContentWidget(&_gridScroll);
    setWindowTitle(tr("Tiles"));
    // Run once here to bring title, placeholder and grid into step from the start.
    setTileSet(_tileSet);
    connect(&_grid, &TilePickerGrid::selectedIndexChanged, this, &TilePickerTool::selectedTileChanged);
    connect(&_grid, &TilePickerGrid::itemDoubleClicked, this, &TilePickerTool::tileDoubleClicked);
    connect(&_grid, &TilePickerGrid::selectedIndexClicked, this, &TilePickerTool::selectedTileClicked);
    _gridScroll.setFocusProxy(this);
    _grid.setFocusProxy(this);
    setFocusPolicy(Qt::ClickFocus);
}

// The grid, declared after the scroll area, leaves it before it goes.
TilePickerTool::~TilePickerTool() = default;

void TilePickerTool::setTileSet(const QPointer<TileSet>& tileSet)
{
    _tileSet = tileSet;
    _grid.setTileSet(tileSet);
    if (!_tileSet) {
        setWindowTitle(tr("Tiles"));
        showPlaceholder();
        return;
    }
    setWindowTitle(tr("Tiles: %1").arg(_tileSet->name()));
    showContent();
}

void TilePickerTool::setSelectedTile(int index)
{
    _grid.setSelectedIndex(index);
}
