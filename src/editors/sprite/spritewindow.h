#pragma once

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QUndoStack>
#include <QUuid>

#include <functional>

#include "editors/canvas/edittarget.h"
#include "editors/canvas/scrollcanvas.h"
#include "editors/sprite/spritelist.h"
#include "model/spritebank.h"
#include "undo/pixeleditcommand.h"
#include "widgets/colour/colourpalette.h"
#include "widgets/dockwidget.h"
#include "widgets/numberrange.h"
#include "widgets/toolpalette.h"

// The dock in which the sprites of one bank are drawn: a 16x16 canvas with
// its tools and colours, the number of the sprite shown and the strip of
// every sprite. Canvas changes go straight into the bank and each finished
// one becomes an undo step on the bank's stack; the strip's add, delete,
// clear, copy and move become structure edits of the bank.
class SpriteWindow : public DockWidget, public EditTarget
{
    Q_OBJECT
    Q_INTERFACES(EditTarget)

public:
    explicit SpriteWindow(QWidget* parent);
    ~SpriteWindow() override;

    // The undo stack of a document id; null while no project is open.
    std::function<QUndoStack*(const QUuid&)> undoStackProvider;

    QPointer<SpriteBank> sprites() const { return _sprites; }
    Canvas* canvas() const { return _scrollCanvas.canvas(); }
    ScrollCanvas& scrollCanvas() { return _scrollCanvas; }
    ToolPalette& toolPalette() { return _toolPalette; }
    ColourPalette& colourPalette() { return _colourPalette; }
    NumberRange& spriteNumber() { return _spriteNumber; }
    SpriteEditor::SpriteList& spriteList() { return _spriteList; }
    QScrollArea* listScrollArea() const { return _listScrollArea; }
    // The sprite on the canvas, 0-based.
    int currentIndex() const { return _spriteNumber._value - 1; }

    void pushEdit(const QString& text, const QImage& before, const QImage& after,
                  PixelEditCommand::Kind kind);

    void cut() override;
    void copy() override;
    void paste() override;
    void selectAll() override;
    void selectNone() override;

protected:
    bool event(QEvent* event) override;

private slots:
    void updateSpriteImage();
    void changeSprite(int index);
    void refresh();

public slots:
    void setSprites(QPointer<SpriteBank> sprites);
    // Swaps the shown bank's palette; the window follows the bank.
    void setSpritePalette(Palette* palette);

private:
    void buildContent();
    void connectWidgets();
    void showBank(SpriteBank* bank);
    // Shows the bank's palette in the canvas and the colours.
    void showPalette();
    void paletteChanged();
    void connectList();
    // Shows the bank's sprite again after a write into it that was not this
    // window's own.
    void spriteWritten(int index);
    void showSprite(int index);
    // One structure edit of the shown bank, bracketed for the edit recorder.
    void structureEdit(const QString& text, const std::function<void(SpriteBank&)>& change);
    void addSprite();
    void deleteSprite(int index);
    void clearSprite(int index);
    void copySprite(int source, int dest);
    void moveSprite(int source, int dest);

    QPointer<SpriteBank> _sprites;
    ToolPalette _toolPalette;
    ScrollCanvas _scrollCanvas;
    ColourPalette _colourPalette;
    NumberRange _spriteNumber;
    SpriteEditor::SpriteList _spriteList;
    QPointer<QScrollArea> _listScrollArea;
    bool _writing = false; // set while this window writes into the bank
    bool _showing = false; // set while the canvas is given a sprite to show
};
