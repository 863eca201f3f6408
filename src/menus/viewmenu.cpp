/*
 * Builds the menu from actions it holds as members and forwards their triggered signals as signals
 * of its own. The slots push state the other way, from the program into the check marks and the
 * enabled flag.
 */
#include "menus/viewmenu.h"

ViewMenu::ViewMenu(QWidget* parent)
    : QMenu(tr("View"), parent)
    , _scratch(tr("Scratch Image Editor"))
    , _statusBar(tr("Status Bar"))
    , _resetLayout(tr("Reset Layout"))
    , _window(tr("Window"))
{
    _scratch.setCheckable(true);
    _scratch.setChecked(false);
    _statusBar.setCheckable(true);
    _statusBar.setChecked(true);

    _window.addAction(&_scratch);
    addMenu(&_window);
    addAction(&_resetLayout);
    addAction(&_statusBar);

    // QAction emits triggered when the user activates an entry, not when setChecked is called, so
    // setChecked cannot echo back as toggleScratch.
    connect(&_scratch, &QAction::triggered, this, &ViewMenu::toggleScratch);
    connect(&_statusBar, &QAction::triggered, this, &ViewMenu::toggleStatusBar);
    connect(&_resetLayout, &QAction::triggered, this, &ViewMenu::resetLayout);
}

ViewMenu::~ViewMenu() = default;

void ViewMenu::setScratchEnabled(bool enabled)
{
    _scratch.setEnabled(enabled);
}

void ViewMenu::setChecked(ViewMenu::CheckableItem item, bool checked)
{
    switch (item) {
    case ScratchImageEditor:
        _scratch.setChecked(checked);
        break;
    case StatusBar:
        _statusBar.setChecked(checked);
        break;
    }
}
