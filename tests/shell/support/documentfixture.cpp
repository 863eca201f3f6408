/*
 * Assembles a main window from the fixture's own docks, tabs and menus, and creates the two
 * controllers that work on them. Project signals then drive everything: opening fills the tree,
 * menus and documents, closing empties the tabs and documents. The helpers read undo stacks from
 * the document controller or add an image to the open project.
 */
#include "documentfixture.h"

#include "model/image.h"
#include "model/palette.h"
#include "model/project.h"

#include <QUndoGroup>

DocumentFixture::DocumentFixture()
{
    DocumentViews views;
    views.tabView = &tabs;
    views.projectWindow = &tree;
    views.paletteWindow = &palette;
    views.tileWindow = &tiles;
    views.spriteWindow = &sprites;
    views.tilePicker = &picker;
    views.blockSelector = &blockSelector;
    views.mapSprites = &mapSprites;
    views.mapToolBar = &mapToolBar;
    views.menuBar = &menus;
    views.preferences = &preferences;
    documents = new DocumentController(views, &projects, &window);
    actions = new ProjectActions(&window, views, &projects, documents);
    window.setCentralWidget(&tabs);
    window.addToolBar(&mapToolBar);
    window.addDockWidget(Qt::LeftDockWidgetArea, &tree);
    window.addDockWidget(Qt::LeftDockWidgetArea, &blockSelector);
    window.addDockWidget(Qt::LeftDockWidgetArea, &mapSprites);
    window.addDockWidget(Qt::RightDockWidgetArea, &palette);
    window.addDockWidget(Qt::RightDockWidgetArea, &sprites);
    window.addDockWidget(Qt::RightDockWidgetArea, &tiles);
    window.addDockWidget(Qt::BottomDockWidgetArea, &picker);
    QObject::connect(&projects, &ProjectController::projectOpened, &window, [this](Project* project) {
        tree.setProject(project);
        menus.setProject(project);
        documents->openProject(project);
    });
    QObject::connect(&projects, &ProjectController::projectClosing, &window, [this] {
        tabs.closeAllTabs();
        documents->closeProject();
    });
    // Answers the save question without a dialog, so closing a modified project does not wait for
    // input.
    projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    window.resize(1000, 700);
    window.show();
}

DocumentFixture::~DocumentFixture()
{
    // Closes first, since the projectClosing handler still uses `documents`; `actions` goes before
    // the controller it was given.
    projects.close();
    delete actions;
    delete documents;
}

QUndoStack* DocumentFixture::active()
{
    // Null while no stack in the group is active.
    return documents->undoGroup()->activeStack();
}

QUndoStack* DocumentFixture::stackOf(const QUuid& id)
{
    return documents->undoStacks().value(id);
}

QPointer<Image> DocumentFixture::newImage(const QString& name)
{
    // A project must be open. The palette comes first because the image takes its id.
    QPointer<Palette> colours = project()->createPalette(CreateAction::DefaultPalette, name + " colours");
    return project()->createImage(Quorvane::ImageMode::Layer2_256x192, name, colours->id());
}
