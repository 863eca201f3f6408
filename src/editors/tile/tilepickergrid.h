#pragma once

#include <QActionGroup>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "editors/tile/tilepickergeometry.h"
#include "model/contentfollower.h"
#include "model/tileset.h"

class QAction;
class QMimeData;

// Every tile of a tile set as a grid of small pictures: select, double-click,
// drag into a frame or onto another tile (move, or copy with Shift), clear,
// copy, paste, insert and delete from a context menu, zoom 1..16.
class TilePickerGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultZoom = 6;
    // Tiles from here on lie beyond what a Next tile map can address.
    static constexpr int AddressableTiles = 512;

    explicit TilePickerGrid(QWidget* parent = nullptr);
    ~TilePickerGrid() override;

    void setTileSet(const QPointer<TileSet>& tileSet);
    QPointer<TileSet> tileSet() const { return _tileSet; }
    void setZoom(int zoom);
    int zoom() const { return _zoom; }
    QList<QAction*> zoomActions() const { return _zoomActions; }
    QMenu& contextMenu() { return _menu; }
    int indexAt(QPoint position) const;
    int selectedIndex() const { return _selectedIndex; }
    int hoverIndex() const { return _hoverIndex; }
    int dropIndex() const { return _dropIndex; }

    // The drag of one tile: only its "quorvane/tile-drag-anim" record.
    QMimeData* dragData(int index) const;

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

signals:
    void selectedIndexChanged(int index);
    void itemDoubleClicked(int index);
    // The selected tile clicked again; its index.
    void selectedIndexClicked(int index);

public slots:
    void setSelectedIndex(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void makeZoomActions();
    void makeContextMenu();
    void addMenuAction(const QString& text, void (TilePickerGrid::*slot)());
    void clearTile();
    void copyImage();
    void pasteImage();
    void insertTile();
    void deleteTile();
    // What the followed tiles' change asks: a new layout when the count
    // changed, else a repaint.
    void tilesChanged();
    void countChanged();
    void updateHover(int index);
    void startDrag(int source);
    void dropTile(int source, int target, Qt::KeyboardModifiers modifiers);
    TilePickerGeometry::Grid grid() const;
    int tileCount() const;

    QPointer<TileSet> _tileSet;
    ContentFollower _shown;
    // The tile count the grid was last sized for.
    int _laidOutCount = 0;
    QMenu _menu;
    QActionGroup _zoomGroup;
    QList<QAction*> _zoomActions;
    int _zoom = DefaultZoom;
    int _hoverIndex = -1;
    int _selectedIndex = -1;
    int _dropIndex = -1;
    int _menuIndex = -1;
    int _copyIndex = -1;
    Qt::MouseButtons _pressButtons;
    QPoint _pressPosition;
};
