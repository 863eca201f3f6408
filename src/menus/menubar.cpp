/*
 * Builds the nine menus, adds them to the bar in display order and passes each change of project
 * on to the six that take one.
 */
#include "menus/menubar.h"

#include "model/project.h"

MenuBar::MenuBar(QWidget* parent)
    : QMenuBar(parent)
    , _file(parent)
    , _edit(parent)
    , _palette(parent)
    , _image(parent)
    , _map(parent)
    , _view(parent)
    , _help(parent)
    , _tiles(parent)
    , _sprites(parent)
{
    for (QMenu* menu : std::initializer_list<QMenu*> { &_file, &_edit, &_palette, &_tiles, &_map, &_sprites,
                                                       &_image, &_view, &_help })
        addMenu(menu);
}

MenuBar::~MenuBar() = default;

void MenuBar::setProject(QPointer<Project> project)
{
    // Edit, view and help take no project, so they are left out here.
    _sprites.setProject(project);
    _tiles.setProject(project);
    _file.setProject(project);
    _palette.setProject(project);
    _map.setProject(project);
    _image.setProject(project);
}
