// Deleting project items: the project decides, a refusal is told in the
// warning box, and a delete clears every dock, menu and tab that showed it.
#include "shell/controllers/projectactions.h"

#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilepickertool.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "menus/menubar.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "shell/controllers/documentcontroller.h"
#include "shell/documents/documenttabview.h"
#include "shell/project/projectwindow.h"
#include "widgets/colour/palettewindow.h"

// Takes the id by value, so it stays valid in the later steps when the item that carried it is
// gone. Nothing is cleared before the project has agreed to the delete.
void ProjectActions::deleteItem(ProjectTree::ProjectNode node, QUuid id)
{
    if (!project())
        return;
    switch (node) {
    case ProjectTree::Palette:
        // Palettes and tile sets only leave the tree here, their helpers having dropped the undo
        // stack already. The other kinds go through closeDeletedDocument, which closes a tab as
        // well.
        if (deletePalette(id))
            _views.projectWindow->removeItem(node, id);
        break;
    case ProjectTree::TileSet:
        if (deleteTileSet(id))
            _views.projectWindow->removeItem(node, id);
        break;
    case ProjectTree::MapObjects:
        if (deleteBlocks(id))
            closeDeletedDocument(node, id);
        break;
    case ProjectTree::SpriteBank:
        // Sprite banks and maps are deleted without a chance of refusal, so the closing steps
        // follow unconditionally.
        deleteSpriteBank(id);
        closeDeletedDocument(node, id);
        break;
    case ProjectTree::Map:
        deleteMap(id);
        closeDeletedDocument(node, id);
        break;
    case ProjectTree::Image:
        break;
    }
}

bool ProjectActions::deletePalette(const QUuid& id)
{
    // A refusal returns before the window, the menu or the undo stack is touched, so they go on
    // showing the palette.
    if (!project()->deletePalette(id)) {
        messageDialog().showWarning(tr("Palette In Use"),
                                   tr("You may not delete this palette; it is used by one or more sprites, "
                                      "tiles or images"));
        return false;
    }
    _views.paletteWindow->setPalette(nullptr);
    _views.menuBar->paletteMenu().setPalette(QUuid());
    // Its colour steps, on whichever stacks they were made, go with it.
    _documentController->removeUndoStack(id);
    return true;
}

bool ProjectActions::deleteTileSet(const QUuid& id)
{
    if (!project()->deleteTileSet(id)) {
        messageDialog().showWarning(tr("Tile Set In Use"),
                                   tr("You may not delete this Tile Set; it is used by one or more maps"));
        return false;
    }
    _views.tileWindow->setTileSet(nullptr);
    _views.tilePicker->setTileSet(nullptr);
    _views.blockSelector->setTileSet(nullptr);
    TileMenu& menu = _views.menuBar->tileMenu();
    // With no tile set shown, the menu stays usable for making a new one, while the actions that
    // work on a tile set are switched off.
    menu.setEnabled(true);
    menu.newTileSetAction()->setEnabled(true);
    menu.tileSetActions()->setEnabled(false);
    _documentController->removeUndoStack(id);
    return true;
}

bool ProjectActions::deleteBlocks(const QUuid& id)
{
    if (!project()->deleteBlocks(id)) {
        messageDialog().showWarning(
            tr("Objects in use"),
            tr("You may not delete these objects; they are in use by one or more maps"));
        return false;
    }
    return true;
}

void ProjectActions::deleteSpriteBank(const QUuid& id)
{
    // The menu comes first because it is given the bank itself, which can only be looked up by id
    // while the project still has it.
    _views.menuBar->spriteMenu().removeSpriteBank(project()->spriteBank(id));
    project()->deleteSpriteBank(id);
    _views.spriteWindow->setSprites(nullptr);
}

void ProjectActions::deleteMap(const QUuid& id)
{
    project()->deleteMap(id);
    // A null id tells the menu that there is no current map.
    _views.menuBar->mapMenu().setMap(QUuid());
}

// Closes the tab before dropping the undo stack, because a map view's grid was given that stack
// when its tab was added. The tree entry goes last.
void ProjectActions::closeDeletedDocument(ProjectTree::ProjectNode node, const QUuid& id)
{
    _views.tabView->closeDocument(id);
    _documentController->removeUndoStack(id);
    _views.projectWindow->removeItem(node, id);
}
