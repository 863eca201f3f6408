#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

class Canvas;
class MainWindow;
class ProjectStore;
class QMimeData;
class QPushButton;
class QTabWidget;
class QWidget;

// Where the shell tests aim their clicks in a window.
namespace WindowInput {

// The dialog's push button whose text, without its mnemonic, is `text`;
// null when it has none.
QPushButton* button(QWidget* dialog, const QString& text);

// The widget point at the centre of a canvas pixel, as the canvas is
// scrolled and zoomed now.
QPoint pixelCentre(const Canvas* canvas, QPoint pixel);

// Clicks the tab whose text is `text` on the tab bar, as a user brings a
// document to the front.
void clickTab(QTabWidget* tabs, const QString& text);

// The main window's helpers below fail the running test where the window
// does not do as asked; check QTest::currentTestFailed() after them.

// The pointer and the keyboard focus leave the views for the status bar,
// which takes no edit role, so Edit > Undo still undoes in the document in
// front or the editor last used.
void leaveViews(MainWindow& window);

// The document's tab clicked, and checked to be in front.
void showTab(MainWindow& window, const QString& text);

// Edit > Undo, or Edit > Redo, which must be enabled.
void undoOrRedo(MainWindow& window, bool undo);

// A tile dragged to another cell of the tile picker: the press, then the
// drag's enter, move and drop on the target (a real drag would block in its
// own loop).
void dragTile(MainWindow& window, int from, int to);

// The block named `block` chosen in the list of the block editor in front,
// so that its frame editor shows it, and the picker's tile dragged onto
// `cell` of the frame shown: the drag's enter, move and drop.
void dropTileOnBlock(MainWindow& window, const QString& block, int tile, const QPoint& cell);

// The tile picker's context menu opened on a tile, and the entry named
// `text` clicked.
void tileMenu(MainWindow& window, int index, const QString& text);

// A sprite dragged to another cell of the sprite dock's list.
void dragSprite(MainWindow& window, int from, int to);

// The sprite dock's context menu opened on a sprite, and the entry named
// `text` clicked.
void spriteMenu(MainWindow& window, int index, const QString& text);

// The tile clicked once in the picker, as a person chooses the tile to
// paint with.
void clickTile(MainWindow& window, int index);

// The tile clicked and double-clicked in the picker, as a person picks the
// tile to paint with and shows it in the tile editor.
void pickTile(MainWindow& window, int index);

// The tile picked, then painted with the map tool into a cell of the map in
// front; one step on the map's stack.
void paintCell(MainWindow& window, int tile, const QPoint& cell);

// The sprite of the bank named `bank` placed on the map in front with the
// Place Sprite tool, its corner at a map pixel; one step on the map's stack.
void placeSprite(MainWindow& window, const QString& bank, int sprite, const QPoint& pixel);

// A copy of the project file `fixture` made at `path`, opened with File >
// Open in a new main window of the size the window tests use, shown, that
// discards changes when asked; null when it could not be opened.
std::unique_ptr<MainWindow> openedCopy(const QString& fixture, const QString& path);

// The Resize Map dialog of the map in front, opened as the view's own
// Resize (no button of its palette offers it), the size set and accepted
// with the anchor it opens with (the centre).
void resizeMap(MainWindow& window, const QSize& size);

// File > Close, then File > Open of the file the project had, unsaved.
void closeAndOpen(MainWindow& window);

// File > Save, then the saved file loaded into a store of its own; null
// when either failed.
std::unique_ptr<ProjectStore> savedAndReopened(MainWindow& window);

} // namespace WindowInput
