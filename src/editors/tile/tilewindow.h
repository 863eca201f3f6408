#pragma once

#include <QImage>
#include <QPointer>
#include <QSpinBox>
#include <QUndoStack>
#include <QUuid>

#include <functional>

#include "editors/canvas/canvas.h"
#include "editors/canvas/edittarget.h"
#include "editors/canvas/scrollcanvas.h"
#include "editors/tile/tilesheet.h"
#include "model/palette.h"
#include "model/tileset.h"
#include "undo/pixeleditcommand.h"
#include "widgets/colour/colourselector.h"
#include "widgets/colour/paletteeditor.h"
#include "widgets/dockwidget.h"
#include "widgets/numberrange.h"
#include "widgets/toolpalette.h"

// The dock in which one tile of the active tile set is drawn at a time. Every
// finished pixel change is written into the tile and recorded on the tile
// set's own undo stack. Tile numbers are 1-based here, as are the palette
// offsets shown (1..16). The canvas, the colours and the palette editor show
// the palette the tile set follows, whichever that is now.
class TileWindow : public DockWidget, public EditTarget
{
    Q_OBJECT
    Q_INTERFACES(EditTarget)

public:
    explicit TileWindow(QWidget* parent = nullptr);
    ~TileWindow() override;

    // Assigned once by the shell; yields null while no project is open.
    std::function<QUndoStack*(const QUuid&)> undoStackProvider;

    void setTileSet(const QPointer<TileSet>& tileSet);
    void updateTile(int number);
    void pushEdit(const QString& text, const QImage& before, const QImage& after,
                  PixelEditCommand::Kind kind);

    QPointer<TileSet> tileSet() const { return _tileSet; }
    QPointer<Palette> palette() const { return _palette; }
    // The number the stepper shows, which may lie outside the tile set.
    int currentNumber() const;
    Canvas* canvas() const { return _canvas; }
    TileSheet* tileSheet() const { return _tileSheet; }
    ToolPalette* toolPalette() const { return _toolPalette; }
    NumberRange* tileNumber() const { return _tileNumber; }
    ColourSelector* colourSelector() const { return _colourSelector; }
    QSpinBox* paletteOffsetBox() const { return _paletteOffset; }
    PaletteEditor* paletteEditor() const { return _paletteEditor; }

    void cut() override;
    void copy() override;
    void paste() override;
    void selectAll() override;
    void selectNone() override;

signals:
    void activeStateChanged(bool enabled);

public slots:
    void imageChanged();
    void setTileIndex(int index);
    void paletteOffsetChanged(int offset);

private slots:
    void foreColourChanged(int index);
    void backColourChanged(int index);
    void tileCountChanged(int index);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void connectWidgets();
    void setFocusProxies(QWidget* parent);
    void connectTileSet();
    // Shows the tile set's palette (none without a tile set) in every part.
    void showPalette();
    void paletteChanged();
    // The model index of the shown tile, or -1 when the number lies outside
    // the tile set (an empty set, or a number given past the end).
    int currentIndex() const;
    // Writes an image into a tile of the shown tile set and tells its views,
    // without reloading the canvas from it.
    void writeTile(int index, const QImage& image);
    void moveIntoBank(int offset);
    void tileChangedElsewhere(int index);
    void reloadShownTile();
    PixelEditCommand::ApplyOver makeApply(quint32 tileKey);

    QPointer<TileSheet> _tileSheet;
    QPointer<ToolPalette> _toolPalette;
    // The canvas between its scroll bars: a zoom past the canvas's fixed
    // size scrolls.
    QPointer<ScrollCanvas> _scrollCanvas;
    QPointer<Canvas> _canvas;
    QPointer<PaletteEditor> _paletteEditor;
    QPointer<NumberRange> _tileNumber;
    QPointer<ColourSelector> _colourSelector;
    QPointer<QSpinBox> _paletteOffset;
    QPointer<TileSet> _tileSet;
    QPointer<Palette> _palette;
    // Set while the window itself tells the tile set of a write, so it does
    // not reload what it has just written.
    bool _writing = false;
    // A mouse button is down on the canvas: a stroke is under way.
    bool _stroke = false;
    // A reload that came during a stroke, made once it has ended.
    bool _reloadPending = false;
};
