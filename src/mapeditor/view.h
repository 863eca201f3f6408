#pragma once

#include <QHBoxLayout>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QSplitter>
#include <QString>
#include <QUuid>

#include <functional>

#include "editors/canvas/edittarget.h"
#include "mapeditor/mapanimator.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/maptoolpalette.h"
#include "mapeditor/spritepropertiespopover.h"
#include "model/quorvane.h"
#include "model/spriteanim.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "widgets/dialogs/resizemapdialog.h"
#include "widgets/lazywidget.h"
#include "widgets/scrollbar.h"

#include "model/map.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

class ToolBar;
class ViewBuilder;

// The widget of one map document tab: the map grid between two scroll bars
// whose end buttons add and remove rows and columns, the tool palette at the
// right, the view's own animation clock and the placed-sprite popover. It
// turns palette clicks into grid operations and answers the Edit menu.
//
// Told in three files: view.cpp (construction, slots, tool bar),
// viewbuilder.cpp (the connections) and viewedits.cpp (edits and the two
// keyboard actions).
class View : public QSplitter, public EditTarget
{
    Q_OBJECT
    Q_INTERFACES(EditTarget)

public:
    // How long a refusal stays in the status bar.
    static constexpr int MessageTimeout = 2500;

    explicit View(QWidget* parent = nullptr);
    ~View() override;

    void cut() override;
    void copy() override;
    void paste() override;
    void selectAll() override;
    void selectNone() override;

    void updateSizeLabel();
    void updateToolBar();

    void setVisible(bool visible) override;

    // The two keyboard actions, reachable for the shell's menus and tests.
    QAction* cancelAction() const { return _cancelAction; }
    QAction* deleteAction() const { return _deleteAction; }

    // Made the first time they are asked for: most map tabs never resize
    // their map nor show a placed sprite's properties.
    ResizeMapDialog& resizeDialog() { return _resizeDialog.get(); }
    SpritePropertiesPopover& spritePopover() { return _spritePopover.get(); }

signals:
    void exportTileMap(QString dir, QUuid id);
    void exportTiles(QString dir, QUuid id);
    void exportTilePalette(QString dir, QUuid id);
    void tilePicked(int index);
    void createMapFromSelection(QUuid mapId, QSize size);
    void placeAnimModeEnabled();
    void placeSpriteModeEnabled();

public slots:
    void setTileIndex(int index);
    void setMapObject(QPointer<TileAnimation> anim);
    void setSpriteAnimation(QPointer<SpriteAnim> anim);
    void setSingleSprite(QUuid bankId, int index);

private slots:
    void toolPaletteClicked(Quorvane::Ui::ToolButton action, bool checked = false);
    void updateScrollValues(int h, int v);
    void updateScrollBars(QPoint pos);
    void setSelectedTile(TileMap::TileData tileData, int number);
    void addRow(Quorvane::Position where);
    void addColumn(Quorvane::Position where);
    void removeRow(Quorvane::Position where);
    void removeColumn(Quorvane::Position where);
    void updateTabText(QString text);
    void resizeMap();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class ViewBuilder;

    // The tool palette in a column that scrolls when the view is short,
    // made the first time the view is shown.
    QWidget* toolColumn();

    void modeChanged(Quorvane::Ui::ToolButton mode);
    void cancel();
    void deleteUnderPointer();
    void resetPaletteOffsets();
    void openResizeDialog();
    // Which files to write, then the folder; emits the chosen export signals.
    void exportMap();
    void showSpriteProperties(int index);
    void spriteSelectionChanged(int index);

public:
    // Read and written by the document controller and the main window.
    MapGrid _mapGrid;
    MapToolPalette _toolPalette;
    ScrollBar _horizontalScrollBar;
    ScrollBar _verticalScrollBar;
    QPointer<ToolBar> _toolBar;
    QList<QMetaObject::Connection> _toolBarConnections;
    QString _sizeText;
    QSize _viewPortSize { 40, 32 };
    int _snapSize = 1;
    MapAnimator _animator;
    bool _animatingBeforeSave = false;
    bool _animatingBeforeHide = false;
    QPointer<Map> _map;
    // Shows a text in the status bar for timeout milliseconds; the view has
    // none of its own, so the owner that has one sets it (unset, the text
    // goes nowhere).
    std::function<void(const QString& message, int timeout)> _showMessage;

private:
    QAction* _cancelAction = nullptr;
    QAction* _deleteAction = nullptr;
    QHBoxLayout* _row = nullptr;
    QPointer<QWidget> _toolColumn;
    LazyWidget<ResizeMapDialog> _resizeDialog;
    LazyWidget<SpritePropertiesPopover> _spritePopover;
};

} // namespace MapEditor
