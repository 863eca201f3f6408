#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

class Canvas;
class MainWindow;
class Palette;
class PaletteSelectorDialog;
class Project;
class QAction;
class QWidget;

namespace SpriteEditor {
class View;
}

// The main window table of the views that follow their data, shared by the
// test executables that each run a part of its rows. A project that uses
// every kind of view at once is open: a map with painted tiles, a placed
// block and placed sprites, its object layer shown; a block list and a
// sprite bank with an animation in tabs beside it; every dock side by side.
// Each change of a table is made as a person makes it, with one of the tabs
// in front; then every shown view (each dock and the tab in front) must come
// to show what the same view shows in a second main window that opened the
// project as the first one saved it, with the same documents and choices
// shown. A view that missed the change keeps its older picture on the screen
// and fails the comparison.
//
// A row is a tab brought to the front and a list of changes, each a text
// run() knows.
class EveryViewFixture
{
public:
    EveryViewFixture();
    ~EveryViewFixture();

    // The test object's initTestCase, init, cleanup and cleanupTestCase.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // The table's columns, "tab" and "changes".
    static void addColumns();
    // Each sequence with the map in front, and with the other tab that shows
    // what it changes: the blocks for a change of tiles, the sprite
    // animations for one of sprites.
    static void addRowsInBothTabs(const QList<QStringList>& sequences);
    // Each sequence with that tab in front.
    static void addRows(const QString& tab, const QList<QStringList>& sequences);

    // The row: the window opened with the tab in front, then each change,
    // every shown view compared after the opening and after each change.
    void run(const QString& tab, const QStringList& changes);

private:
    // What the second window takes over from the first before its pictures
    // are taken: the docks' layout, the document in front and every choice
    // the views show.
    struct Choices
    {
        QByteArray docks;
        QUuid tab;
        QUuid palette;
        // The palette dock's chosen entry; -1 when none is chosen.
        int entry = -1;
        int tileNumber = 0;
        int pickedTile = 0;
        int sprite = 0;
        // Per animation list, its dock or document and its animation.
        QList<QPair<QString, QUuid>> animations;
        // Per frame editor with a chosen cell, its dock or document and the
        // cell.
        QList<QPair<QString, QPoint>> cells;

        QByteArray key() const;
    };

    // What the second window showed of a saved project with those choices.
    struct Reopened
    {
        QStringList names;
        QList<QSize> sizes;
        QList<QImage> pictures;
    };

    Project* project() const;
    QPointer<Palette> palette(const QString& name) const;
    // The window on a copy of the fixture, with a document tab in front and
    // the tile, sprite and palette the row works with chosen.
    void openWindow(const QString& tab, const QString& change);
    void makeChange(const QString& change);
    void leaveViews();
    // The tile editor or the sprite editor on another tile or sprite.
    void showTile(int index);
    void showSprite(int index);
    // A tab brought to the front by a click on it.
    void showTab(const QString& text);
    // The sprite animation editor of the tab in front.
    SpriteEditor::View* spriteAnimationEditor() const;
    void editAnimationFrame();
    // Deleted from the sprite dock's list through its context menu.
    void deleteSprite(int index);
    void swapPalette(QAction* swap, PaletteSelectorDialog& dialog, const QString& name);
    void readPaletteFile(const QString& name);
    void editEntry();
    void drawOn(Canvas* canvas);
    void moveTileInPicker();
    // Saves, opens the saved project in a second window shown like this one
    // and compares every shown view with its twin there.
    void compareWithReopened(const QString& step);
    Choices choicesOfFirst() const;
    // The saved project opened in the second window shown with the choices,
    // its views' pictures taken.
    void reopen(const QString& path, const Choices& choices, Reopened& reopened);
    void showAsInFirst(MainWindow& second, const Choices& choices);

    QTemporaryDir _folder;
    QString _fixture;
    // The ids the fixture holds: those of the documents, palettes, blocks and
    // animations.
    QSet<QString> _fixtureIds;
    std::unique_ptr<MainWindow> _window;
    // Where the saved project is opened again. Made before the first window,
    // so that it never takes the activation from it.
    std::unique_ptr<MainWindow> _reopened;
    // What the second window showed, by what the saved archive holds and the
    // choices it was shown with. A new window shows the same saved project
    // with the same choices the same way, so each is opened once: every row
    // starts from the same file, and an undo or a redo often saves what was
    // saved before. The ids the fixture does not hold are left out, as they
    // are numbered anew: a load makes new ids for a sprite animation's frames
    // (the second window makes its own), and no view shows them.
    QHash<QByteArray, Reopened> _pictures;
};
