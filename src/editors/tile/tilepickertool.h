#pragma once

#include <QPointer>
#include <QScrollArea>

#include "editors/tile/tilepickergrid.h"
#include "model/tileset.h"
#include "widgets/dockwidget.h"

// The "Tiles" dock: the tile picker grid of the active tile set in a scroll
// area.
class TilePickerTool : public DockWidget
{
    Q_OBJECT

public:
    explicit TilePickerTool(QWidget* parent = nullptr);
    ~TilePickerTool() override;

    void setTileSet(const QPointer<TileSet>& tileSet);
    QPointer<TileSet> tileSet() const { return _tileSet; }
    void setSelectedTile(int index);
    TilePickerGrid& grid() { return _grid; }

signals:
    // A 1-based tile number.
    void tileDoubleClicked(int index);
    // A 0-based tile index.
    void selectedTileChanged(int index);
    // The selected tile clicked again, as a 0-based tile index.
    void selectedTileClicked(int index);

private:
    QPointer<TileSet> _tileSet;
    QScrollArea _gridScroll;
    TilePickerGrid _grid;
};
