/*
 * Arranges the docks from scratch, whatever state the user left them in: takes them out, adds them
 * area by area, stacks some as tabs, then docks and shows them all. The constructor only fills the
 * menu and connects the reset request, so the first layout needs its own call to resetLayout.
 * Every dock pointer must be set, as none is checked.
 */
#include "shell/controllers/layoutcontroller.h"

#include "menus/viewmenu.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>

LayoutController::LayoutController(QMainWindow* window, const Docks& docks, ViewMenu* viewMenu)
    : QObject(window)
    , _window(window)
    , _docks(docks)
    , _viewMenu(viewMenu)
{
    QList<QAction*> toggles;
    for (QDockWidget* dock : all())
        toggles.append(dock->toggleViewAction());
    // The toggles go in before the scratch action, in the order that all() lists the docks.
    _viewMenu->windowMenu()->insertActions(_viewMenu->scratchAction(), toggles);
    connect(_viewMenu, &ViewMenu::resetLayout, this, &LayoutController::resetLayout);
}

LayoutController::~LayoutController() = default;

QList<QDockWidget*> LayoutController::all() const
{
    return { _docks.project,    _docks.palette,    _docks.tileEditor, _docks.spriteEditor,
             _docks.tilePicker, _docks.mapObjects, _docks.mapSprites };
}

void LayoutController::resetLayout()
{
    _window->setTabShape(QTabWidget::Rounded);
    _window->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::South);

    for (QDockWidget* dock : { _docks.project, _docks.spriteEditor, _docks.tileEditor, _docks.palette,
                               _docks.mapObjects, _docks.mapSprites })
        _window->removeDockWidget(dock);

    _window->addDockWidget(Qt::LeftDockWidgetArea, _docks.project);
    _window->addDockWidget(Qt::LeftDockWidgetArea, _docks.mapObjects);
    _window->addDockWidget(Qt::LeftDockWidgetArea, _docks.mapSprites);
    // Tabifying lays the second dock over the first, so the first must already have its place.
    _window->tabifyDockWidget(_docks.mapObjects, _docks.mapSprites);

    _window->addDockWidget(Qt::RightDockWidgetArea, _docks.tileEditor);
    _window->addDockWidget(Qt::RightDockWidgetArea, _docks.palette);
    _window->tabifyDockWidget(_docks.palette, _docks.tileEditor);
    _window->addDockWidget(Qt::RightDockWidgetArea, _docks.spriteEditor);
    // Naming the palette again puts the sprite editor into the same stack, making three tabs
    // there.
    _window->tabifyDockWidget(_docks.palette, _docks.spriteEditor);

    _window->addDockWidget(Qt::BottomDockWidgetArea, _docks.tilePicker);

    for (QDockWidget* dock : { _docks.tilePicker, _docks.project, _docks.spriteEditor, _docks.tileEditor,
                               _docks.palette, _docks.mapObjects, _docks.mapSprites })
        dock->setFloating(false);
    // removeDockWidget hides a dock without deleting it, so the docks taken out above would stay
    // hidden without this.
    for (QDockWidget* dock : { _docks.project, _docks.mapObjects, _docks.mapSprites, _docks.spriteEditor,
                               _docks.tileEditor, _docks.palette, _docks.tilePicker })
        dock->setVisible(true);
}
