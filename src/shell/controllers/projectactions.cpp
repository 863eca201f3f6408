/*
 * Turns requests from the menus, the project window and the document controller into calls on the
 * open project. The constructor connects the requests once; each slot then asks for the project
 * afresh and returns quietly if there is none, because projects come and go while this object
 * lives. The creating slots make the item first and then hand it, or its id, to the dock or tab
 * that shows it.
 */
#include "shell/controllers/projectactions.h"

#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilewindow.h"
#include "menus/menubar.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/controllers/documentcontroller.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/project/mapimportprogress.h"
#include "shell/project/projectwindow.h"

#include <QClipboard>
#include <QGuiApplication>

ProjectActions::ProjectActions(QWidget* parent, const DocumentViews& views,
                               ProjectController* projectController, DocumentController* documentController)
    : QObject(parent)
    , _parent(parent)
    , _views(views)
    , _projectController(projectController)
    , _documentController(documentController)
    , _messageDialog([parent] { return new MessageDialog(parent); })
    , _importBox([parent] { return new ImportIncompleteBox(parent); })
{
    // The menu bar must exist by now, since connectRequests asks it for its menus.
    connectRequests();
}

ProjectActions::~ProjectActions() = default;

void ProjectActions::connectRequests()
{
    MenuBar* menus = _views.menuBar;
    connect(&menus->tileMenu(), &TileMenu::createTiles, this, &ProjectActions::createTileSet);
    connect(&menus->mapMenu(), &MapMenu::create, this, &ProjectActions::createMap);
    connect(&menus->tileMenu(), &TileMenu::createBlocks, this, &ProjectActions::createBlocks);
    connect(&menus->spriteMenu(), &SpriteMenu::create, this, &ProjectActions::createSprites);
    connect(_documentController, &DocumentController::createMapFromSelection, this,
            &ProjectActions::createMapFromSelection);
    connect(_views.projectWindow, &ProjectWindow::copyItemTriggered, this, &ProjectActions::copyItem);
    connect(_views.projectWindow, &ProjectWindow::deleteItemTriggered, this, &ProjectActions::deleteItem);
    connect(&menus->mapMenu(), &MapMenu::importRequested, this, &ProjectActions::importMap);
}

Project* ProjectActions::project() const
{
    // The controller is held by a guarded pointer, so once it is gone this gives null and the
    // slots do nothing.
    return _projectController ? _projectController->project() : nullptr;
}

void ProjectActions::createTileSet(QString name, QUuid paletteId, int tileCount, bool hiRes)
{
    Project* open = project();
    if (!open)
        return;
    // An id that names no palette is taken like no palette chosen: the tile
    // set gets a blank one of its own rather than none at all.
    QPointer<Palette> palette = open->palette(paletteId);
    if (!palette)
        palette = open->createPalette(CreateAction::BlankPalette, name, QUuid());
    QPointer<TileSet> tileSet = open->createTileSet(name, palette->id(), tileCount, hiRes);
    _views.tileWindow->setTileSet(tileSet);
}

void ProjectActions::createMap(QString name, QUuid tileSetId, QSize& size)
{
    Project* open = project();
    if (!open)
        return;
    QPointer<Map> map = open->createMap(name, tileSetId, size);
    // Activating by id builds the map's tab, or finds it, and wires the docks; the tile editor is
    // then given the map's tile set.
    _documentController->setActiveMap(map->id());
    _views.tileWindow->setTileSet(map->tileSet());
}

void ProjectActions::createBlocks(QString name, QUuid tileSetId)
{
    Project* open = project();
    if (!open)
        return;
    QPointer<MapObjects> blocks = open->createBlockList(name, tileSetId);
    _documentController->setActiveBlockEditor(blocks->id());
    _views.tileWindow->setTileSet(blocks->tileSet());
}

// When a new palette is asked for, its id replaces the one passed in, so a palette id sent along
// with that option is ignored.
void ProjectActions::createSprites(SpriteDialog::CreateOptions options, QString name, QUuid paletteId)
{
    Project* open = project();
    if (!open)
        return;
    if (options.testFlag(SpriteDialog::CreateNewPalette))
        paletteId = open->createPalette(CreateAction::BlankPalette, name, QUuid())->id();
    // Four bits is the fallback: only the EightBit option gives the deeper format.
    const Quorvane::Sprite depth
        = options.testFlag(SpriteDialog::EightBit) ? Quorvane::Sprite::EightBit : Quorvane::Sprite::FourBit;
    QPointer<SpriteBank> bank = open->createSpriteBank(depth, name, paletteId);
    _views.spriteWindow->setSprites(bank);
    _views.spriteWindow->raise();
}

// Makes a map of the given size and pastes the clipboard into it. The selection must already be on
// the clipboard when the request arrives, as nothing here copies it.
void ProjectActions::createMapFromSelection(QUuid mapId, QSize size)
{
    Project* open = project();
    QPointer<Map> source = open ? open->map(mapId) : nullptr;
    // The source may be gone by the time the request arrives; without it
    // there is no name and no tile set to build on.
    if (!source || !source->tileSet())
        return;
    QPointer<TileSet> tileSet = source->tileSet();
    // A source called "Level" gives a map called "Level Part", built on the same tile set. The
    // project needs no test of its own, since a source was found in it.
    QPointer<Map> map = open->createMap(source->name() + QStringLiteral(" Part"), tileSet->id(), size);
    // Pasted from the top left corner, and before the map is activated, so that its tab opens on a
    // map that is already filled.
    map->tileMap()->paste(QPoint(0, 0), QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    _documentController->setActiveMap(map->id());
    _views.tileWindow->setTileSet(map->tileSet());
}

// The copy is neither opened nor selected here; the slot ends with the project's clone call.
void ProjectActions::copyItem(ProjectTree::ProjectNode node, QUuid id)
{
    Project* open = project();
    if (!open)
        return;
    switch (node) {
    case ProjectTree::Palette:
        open->clonePalette(id);
        break;
    case ProjectTree::TileSet:
        open->cloneTileSet(id);
        break;
    case ProjectTree::Map:
        open->cloneMap(id);
        break;
    case ProjectTree::MapObjects:
    case ProjectTree::SpriteBank:
    case ProjectTree::Image:
        qWarning("%d Not implemented", static_cast<int>(node));
        break;
    }
}

void ProjectActions::importMap(QString filePath)
{
    Project* open = project();
    if (!open)
        return;
    // The import reports trouble through the callback, which captures this object, so the object
    // must live for as long as the callback can be called.
    MapImportProgress::run(open, filePath, [this](const QString& reason) { showImportIncomplete(reason); });
}

void ProjectActions::showImportIncomplete(const QString& text)
{
    importBox().showReason(text);
}
