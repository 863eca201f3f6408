#pragma once

#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilepickertool.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/toolbar.h"
#include "menus/menubar.h"
#include "shell/controllers/documentcontroller.h"
#include "shell/controllers/projectactions.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/documents/documenttabview.h"
#include "shell/project/projectwindow.h"
#include "shell/settings/preferences.h"
#include "widgets/colour/palettewindow.h"

#include <QMainWindow>
#include <QUndoStack>

class Image;
class Project;

// The shell's real docks, menus, tab view and controllers in a plain main
// window, wired to the project controller as the main window wires them,
// for the tests of the document controller and the project actions.
struct DocumentFixture
{
    QMainWindow window;
    MenuBar menus { &window };
    DocumentTabView tabs { &window };
    ProjectWindow tree { &window };
    PaletteWindow palette { &window };
    SpriteWindow sprites { &window };
    TileWindow tiles { &window };
    TilePickerTool picker { &window };
    BlockSelectorWindow blockSelector { &window };
    MapSpritesWindow mapSprites { &window };
    MapEditor::ToolBar mapToolBar { &window };
    Preferences preferences;
    ProjectController projects { &window };
    DocumentController* documents = nullptr;
    ProjectActions* actions = nullptr;

    DocumentFixture();
    ~DocumentFixture();

    Project* project() { return projects.project(); }
    EditMenu& edit() { return menus.editMenu(); }
    QUndoStack* active();
    QUndoStack* stackOf(const QUuid& id);
    // A new image on a new palette of the default colours named "<name> colours".
    QPointer<Image> newImage(const QString& name);
};
