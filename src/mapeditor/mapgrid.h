#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRubberBand>
#include <QSize>
#include <QUndoStack>
#include <QUuid>
#include <QWidget>

#include <memory>

#include "mapeditor/gridmetrics.h"
#include "mapeditor/mapgesture.h"
#include "mapeditor/mapgridcache.h"
#include "model/contentfollower.h"
#include "model/map.h"
#include "model/quorvane.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

class MapTool;

// The canvas of a map view: shows one map at a zoomed cell size, hands the
// mouse to the current map tool and records every finished change of the
// map as one undo step.
//
// Told in four files: mapgrid.cpp (binding, choices, geometry),
// mapgridinput.cpp (modes and input), mapgridedit.cpp (edit transaction,
// rows and columns, clipboard) and mapgridpaint.cpp (painting).
class MapGrid : public QWidget
{
    Q_OBJECT

public:
    explicit MapGrid(QWidget* parent = nullptr);
    ~MapGrid() override;

    void setMap(Map* map);
    Map* map() const;
    void setUndoStack(QUndoStack* stack);
    QUndoStack* undoStack() const { return _undoStack; }

    void setBaseCellSize(int size);
    void setZoom(int zoom);
    void setGridColours(const QColor& colour1, const QColor& colour2);
    void setMode(Quorvane::Ui::ToolButton mode);

    // The cell the painting tools write with the current brush.
    TileMap::TileData currentTileData(bool visible) const;
    // The topmost placed sprite covering a map pixel, or -1.
    int spriteAt(const QPoint& position) const;

    // Edit transaction: nests; the outermost endEdit records one undo step
    // when the map changed.
    void beginEdit();
    void endEdit(const QString& text);

    void copySelection();
    void clearSelectedCells();
    void cutSelection();
    void fillSelection();
    void copyToNewMap();
    void updateSelectedSprite(const Map::PlacedSprite& sprite);
    // The placed sprite or the placed block under the pointer removed as one
    // edit; false when there is none.
    bool deleteHoveredSprite();
    bool deleteHoveredBlock();

    // Lays the map out again (after a zoom, a fit, a resize or a change of
    // the map's size); the hover cell is forgotten, as with every scroll.
    void updateMapRect();
    void scrollBy(const QPoint& step);
    // Repaints at once the cells given and the status text, where a stroke's
    // move changes the picture; the rest of the grid stays as shown.
    void repaintCells(const QRect& cells);

    // Read by the view, the popover and the tests.
    const GridMetrics& metrics() const { return _metrics; }
    Quorvane::Ui::ToolButton mode() const { return _mode; }
    Quorvane::Ui::ToolButton previousMode() const { return _previousMode; }
    MapTool* currentTool() const { return _tool; }
    QRect selection() const { return _gesture.selection; }
    void setSelection(const QRect& cells);
    QRect pasteArea() const { return _gesture.pasteArea; }
    QPoint hoverCell() const { return _gesture.hoverCell; }
    int tileIndex() const { return _gesture.tileIndex; }
    int editDepth() const { return _editDepth; }
    int selectedSprite() const { return _selectedSprite; }
    // The placed sprite the property popover edits; -1 for none.
    void setSelectedSprite(int index);
    bool gridVisible() const { return _gridVisible; }
    int transparencyIndex() const { return _transparencyIndex; }
    int backgroundTileIndex() const { return _backgroundTileIndex; }
    qint64 spriteTicks() const { return _spriteTicks; }
    QMenu* contextMenu() const { return _contextMenu; }
    QRubberBand* rubberBand() const { return _rubberBand; }
    // The brush transformation given to the current tile.
    void setRotate(bool rotate);
    void setFlip(bool flip);
    void setMirror(bool mirror);

    // Painting helpers shared with the tools and the sprite popover.
    QImage placedSpriteImage(const Map::PlacedSprite& sprite, qint64 ticks) const;
    QRect placedSpriteRect(const Map::PlacedSprite& sprite) const;

    // The banks whose placed sprites the grid draws.
    const QList<QPointer<SpriteBank>>& spriteBanks() const { return _spriteBanks; }

signals:
    void scrollDeltaChanged(int h, int v);
    void scrollPositionChanged(QPoint pos);
    void mapResized(QSize size);
    // The cell picked and the number of the tile it shows.
    void tilePicked(TileMap::TileData tileData, int number);
    void modeChanged(Quorvane::Ui::ToolButton mode);
    void selectedSpriteChanged(int index);
    void spriteClicked(int index);
    void createMapFromSelection(QUuid mapId, QSize size);

public slots:
    void setViewPort(bool enabled, QSize size);
    void setCurrentTileIndex(int index);
    void setCurrentTileAnimation(QPointer<TileAnimation> anim);
    void setCurrentSpriteAnimation(QPointer<SpriteAnim> anim);
    void setCurrentSprite(QUuid bankId, int index);
    void setGridVisible(bool visible);
    void zoomIn();
    void zoomOut();
    void fitTo(bool doEvent);
    void fitTo();
    void scrollRight();
    void scrollLeft();
    void scrollUp();
    void scrollDown();
    void setHorizontalScrollPosition(int pos);
    void setVerticalScrollPosition(int pos);
    void addRows(Quorvane::Position where, int count);
    void addColumns(Quorvane::Position where, int count);
    void removeRows(Quorvane::Position where, int count);
    void removeColumns(Quorvane::Position where, int count);
    void resizeMap(QSize size, Qt::Alignment alignment);
    void setTransparencyIndex(int index);
    void setBackgroundTileIndex(int index);
    void setSnapToSize(int size);
    void setSpriteBanks(QList<QPointer<SpriteBank>> banks);
    void setSpriteTicks(qlonglong ticks);
    void setMapVisibility(bool visible);
    void setObjectVisibility(bool visible);
    void setSpriteVisibility(bool visible);

private slots:
    void tileMapChanged();
    void copyAsImage();
    void mapFromSelection();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tool base hands its subclasses the gesture state and the cursor,
    // which nothing else may write; all else it reaches as anyone does.
    friend class MapTool;

    void updateCursor();
    // The cells moved under a pointer that did not move (a zoom, a scroll, a
    // new layout): the cell it was over is no longer known until its next
    // move, so a Draw drag's line starts again there rather than joining
    // the cell it left, across cells it never crossed.
    void forgetHoverCell();
    // Follows the map's tile set and the sprite banks of its placed sprites.
    void followShown();
    void createTools();
    void addTool(const std::shared_ptr<MapTool>& tool);
    void calculateMapRect();
    void stepAboutToApply();
    void updateAfterResize();
    // Where the map's size changed: tell the view and lay the map out again.
    void sizeChanged();
    // Rows (vertical) or columns (horizontal) added to or removed from both
    // layers, placed objects moved along; each returns how many.
    int addLines(Qt::Orientation orientation, Quorvane::Position where, int count);
    int removeLines(Qt::Orientation orientation, Quorvane::Position where, int count);
    void pickAt(const QPoint& widget);
    void paintBackground(QPainter& painter);
    void paintLayers(QPainter& painter, const QRect& cells);
    void paintSprites(QPainter& painter);
    void paintGridLines(QPainter& painter);
    SpriteBank* findSpriteBank(const QUuid& id) const;
    SpriteAnim* findSpriteAnimation(const Map::PlacedSprite& sprite) const;

    QRubberBand* _rubberBand;
    QColor _gridColour1 { 64, 64, 64 };
    QColor _gridColour2 { 80, 80, 80 };
    // Hover, press, selection, paste area, brush and the choice for placing.
    MapGesture _gesture;
    Quorvane::Ui::ToolButton _mode = Quorvane::Ui::Draw;
    Quorvane::Ui::ToolButton _previousMode = Quorvane::Ui::Draw;
    bool _gridVisible = false;
    int _transparencyIndex = -1;
    int _backgroundTileIndex = -1;
    GridMetrics _metrics;
    QPointer<Map> _map;
    QPointer<QUndoStack> _undoStack;
    Map::State _before;
    // The map just before an undo or redo put a step back over an open edit.
    Map::State _beforeStep;
    bool _rebasing = false;
    int _editDepth = 0;
    QList<QPointer<SpriteBank>> _spriteBanks;
    qint64 _spriteTicks = 0;
    int _selectedSprite = -1;
    QMenu* _contextMenu;
    ContentFollower _shown;
    QHash<Quorvane::Ui::ToolButton, std::shared_ptr<MapTool>> _tools;
    MapTool* _tool = nullptr;
    // The two layers' visible areas in the screen's format, kept between
    // paints.
    QImage _layerBuffers[2];

    // Painting from a kept picture of the visible cells.
    MapGridCache _picture;
    // The scene the picture shows now.
    MapGridCache::Scene pictureScene();
    // Whether the picture covers exactly the map area (not so for a map
    // area without a whole cell).
    bool pictureFitsMapArea() const;
};

} // namespace MapEditor
