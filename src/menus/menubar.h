#pragma once

#include "menus/editmenu.h"
#include "menus/filemenu.h"
#include "menus/helpmenu.h"
#include "menus/imagemenu.h"
#include "menus/mapmenu.h"
#include "menus/palettemenu.h"
#include "menus/spritemenu.h"
#include "menus/tilemenu.h"
#include "menus/viewmenu.h"

#include <QMenuBar>
#include <QPointer>

class Project;

// The main window's menu bar: owns the nine menus and hands the open project
// to those that keep one, switching them on and off with it.
class MenuBar : public QMenuBar
{
    Q_OBJECT

public:
    // The menus are children of parent (the main window), not of the bar.
    explicit MenuBar(QWidget* parent);
    ~MenuBar() override;

    // Called with the opened project, or with null at start-up and when the
    // project closes; a project deleted meanwhile counts as null.
    void setProject(QPointer<Project> project);

    FileMenu& fileMenu() { return _file; }
    EditMenu& editMenu() { return _edit; }
    PaletteMenu& paletteMenu() { return _palette; }
    ImageMenu& imageMenu() { return _image; }
    MapMenu& mapMenu() { return _map; }
    ViewMenu& viewMenu() { return _view; }
    HelpMenu& helpMenu() { return _help; }
    TileMenu& tileMenu() { return _tiles; }
    SpriteMenu& spriteMenu() { return _sprites; }

private:
    // Built in this order; the bar shows them in another.
    FileMenu _file;
    EditMenu _edit;
    PaletteMenu _palette;
    ImageMenu _image;
    MapMenu _map;
    ViewMenu _view;
    HelpMenu _help;
    TileMenu _tiles;
    SpriteMenu _sprites;
};
