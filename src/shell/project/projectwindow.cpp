/*
 * Keeps the tree in step with a project and passes the user's actions on. setProject resets the
 * tree, lists what the project already holds and then follows its creation signals, so later items
 * get their rows the same way. In the other direction, a double click becomes the selection signal
 * of the item's kind, and an edited row is sorted again and its text written to the item. Rows and
 * items are linked only by kind and id, so each rename looks the item up in the current project.
 */
#include "shell/project/projectwindow.h"

#include "model/project.h"

#include <QTreeWidgetItem>

ProjectWindow::ProjectWindow(QWidget* parent)
    : DockWidget(parent)
    , _tree(this)
{
    setAutoFillBackground(true);
    // QMainWindow's saveState and restoreState recognise a dock by its object name; with another
    // name, the place saved for this dock would no longer be found.
    setObjectName(QStringLiteral("ProjectWindow"));
    setContentWidget(&_tree);
    setWindowTitle(tr("Project"));
    setPlaceholderText(tr("No project loaded"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    connect(&_tree, &ProjectTree::itemDoubleClicked, this, &ProjectWindow::itemDoubleClicked);
    // Rows are filled in before they join the tree, so listing a project does not come through
    // here as a series of renames.
    connect(&_tree, &QTreeWidget::itemChanged, this, &ProjectWindow::itemEdited);
    connect(&_tree, &ProjectTree::deleteItem, this, &ProjectWindow::deleteItemTriggered);
    connect(&_tree, &ProjectTree::copyItem, this, &ProjectWindow::copyItemTriggered);
}

ProjectWindow::~ProjectWindow() = default;

// Empties the tree down to the root and hidden groups, so it has to run before any row is added,
// not after.
void ProjectWindow::newProject(QString name)
{
    _tree.reset(name);
    showContent();
}

void ProjectWindow::setProject(QPointer<Project> project)
{
    // Cuts the connections made by followCreation. Without this the previous project would go on
    // adding rows here, and setting the same project twice would add two rows for each new item.
    if (_project)
        QObject::disconnect(_project, nullptr, this, nullptr);
    _project = project;
    if (!_project)
        return;
    newProject(_project->name());
    listItems();
}

// Removes the row only and leaves the project as it is. Removing a tile set also removes the block
// list rows below it.
void ProjectWindow::removeItem(ProjectTree::ProjectNode node, QUuid id)
{
    _tree.removeItem(node, id);
}

// Palettes first and the creation signals next, as a palette made while the
// other kinds are listed must still get its row.
void ProjectWindow::listItems()
{
    // The lists hold QPointers, which turn null when their object is deleted, so every entry is
    // tested before its name is read.
    for (const QPointer<Palette>& palette : std::as_const(_project->palettes())) {
        if (palette)
            _tree.addItem(palette->name(), palette->id(), ProjectTree::Palette);
    }
    followCreation();
    for (const QPointer<TileSet>& tileSet : std::as_const(_project->tileSets())) {
        if (tileSet)
            _tree.addItem(tileSet->name(), tileSet->id(), ProjectTree::TileSet);
    }
    for (const QPointer<Map>& map : std::as_const(_project->maps())) {
        if (map)
            _tree.addItem(map->name(), map->id(), ProjectTree::Map);
    }
    // Block lists have to come after the tile sets: addBlockList looks for the tile set's row and
    // adds nothing when it is not there yet.
    for (const QPointer<MapObjects>& blocks : std::as_const(_project->blockLists())) {
        if (blocks)
            _tree.addBlockList(blocks->name(), blocks->id(),
                               blocks->tileSet() ? blocks->tileSet()->id() : QUuid());
    }
    for (const QPointer<SpriteBank>& bank : std::as_const(_project->spriteBanks())) {
        if (bank)
            _tree.addItem(bank->name(), bank->id(), ProjectTree::SpriteBank);
    }
    // Image tabs are not reopened with a project, so the tree is the way back
    // to an image.
    for (const QPointer<Image>& image : std::as_const(_project->images())) {
        if (image)
            _tree.addItem(image->name(), image->id(), ProjectTree::Image);
    }
}

// Passing this as the context ties each lambda to the window: the connection ends when the window
// is destroyed, and the disconnect in setProject can find it.
void ProjectWindow::followCreation()
{
    connect(_project, &Project::paletteCreated, this, [this](QPointer<Palette> palette) {
        if (palette)
            _tree.addItem(palette->name(), palette->id(), ProjectTree::Palette);
    });
    connect(_project, &Project::tilesetCreated, this, [this](QPointer<TileSet> tileSet) {
        if (tileSet)
            _tree.addItem(tileSet->name(), tileSet->id(), ProjectTree::TileSet);
    });
    // The tile set's row must exist by now, so for a new pair tilesetCreated has to arrive before
    // blocksCreated, or the block list gets no row.
    connect(_project, &Project::blocksCreated, this, [this](QPointer<MapObjects> blocks) {
        if (blocks)
            _tree.addBlockList(blocks->name(), blocks->id(),
                               blocks->tileSet() ? blocks->tileSet()->id() : QUuid());
    });
    connect(_project, &Project::mapCreated, this, [this](QPointer<Map> map) {
        if (map)
            _tree.addItem(map->name(), map->id(), ProjectTree::Map);
    });
    connect(_project, &Project::spritesCreated, this, [this](QPointer<SpriteBank> bank) {
        if (bank)
            _tree.addItem(bank->name(), bank->id(), ProjectTree::SpriteBank);
    });
    connect(_project, &Project::imageCreated, this, [this](QPointer<Image> image) {
        if (image)
            _tree.addItem(image->name(), image->id(), ProjectTree::Image);
    });
}

void ProjectWindow::itemDoubleClicked(ProjectTree::ProjectNode node, QUuid id)
{
    // There is no default case, so compilers that warn about unhandled enum values point here when
    // a kind is added.
    switch (node) {
    case ProjectTree::Palette:
        emit selectedPaletteChanged(id);
        break;
    case ProjectTree::TileSet:
        emit selectedTileSetChanged(id);
        break;
    case ProjectTree::MapObjects:
        emit selectedBlocksChanged(id);
        break;
    case ProjectTree::SpriteBank:
        emit selectedSpritesChanged(id);
        break;
    case ProjectTree::Map:
        emit selectedMapChanged(id);
        break;
    case ProjectTree::Image:
        emit selectedImageChanged(id);
        break;
    }
}

void ProjectWindow::itemEdited(QTreeWidgetItem* item, int column)
{
    // The root and group rows have no kind and stop here. A kind also means the row has a parent,
    // which the sort below relies on.
    const std::optional<ProjectTree::ProjectNode> node = ProjectTree::nodeOf(item);
    if (!node)
        return;
    // Sorting moves the row but keeps the item pointer valid for the next line. With rows A, B and
    // C, renaming B to D gives A, C, D. It emits no itemChanged, so this slot is not entered
    // again.
    item->parent()->sortChildren(0, Qt::AscendingOrder);
    rename(*node, item->data(column, Qt::UserRole).toUuid(), item->text(column));
}

// No name is refused: empty and repeated names are taken as typed.
void ProjectWindow::rename(ProjectTree::ProjectNode node, const QUuid& id, const QString& text)
{
    if (!_project)
        return;
    // Every case does nothing when the lookup gives null; the row then still shows the typed text,
    // as nothing here puts the old name back.
    switch (node) {
    case ProjectTree::Palette:
        if (const QPointer<Palette> palette = _project->palette(id))
            palette->setName(text);
        break;
    case ProjectTree::TileSet:
        if (const QPointer<TileSet> tileSet = _project->tileSet(id))
            tileSet->setName(text);
        break;
    case ProjectTree::MapObjects:
        if (const QPointer<MapObjects> blocks = _project->blocks(id))
            blocks->setName(text);
        break;
    case ProjectTree::SpriteBank:
        // Banks and images have no name signal; their editors read the name.
        if (const QPointer<SpriteBank> bank = _project->spriteBank(id))
            bank->setName(text);
        break;
    case ProjectTree::Map:
        // Emits nameChanged only when the name really changes.
        if (const QPointer<Map> map = _project->map(id))
            map->setName(text);
        break;
    case ProjectTree::Image:
        if (const QPointer<Image> image = _project->image(id))
            image->setName(text);
        break;
    }
}
