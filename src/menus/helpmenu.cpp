#include "menus/helpmenu.h"

HelpMenu::HelpMenu(QWidget* parent)
    : QMenu(tr("Help"), parent)
    , _checkForUpdates(tr("Check for Updates\u2026"))
    , _about(tr("About"))
    , _aboutDialog([parent] { return new About(parent); })
{
    // Kept in this menu on every platform.
    _checkForUpdates.setMenuRole(QAction::NoRole);
    addAction(&_checkForUpdates);
    addAction(&_about);
    connect(&_checkForUpdates, &QAction::triggered, this, &HelpMenu::checkForUpdates);
    connect(&_about, &QAction::triggered, this, &HelpMenu::displayAbout);
}

HelpMenu::~HelpMenu() = default;

About& HelpMenu::aboutDialog()
{
    const bool fresh = !_aboutDialog.isBuilt();
    About& about = _aboutDialog.get();
    // Announced once it is stored: a listener asking for it gets this one.
    if (fresh)
        emit aboutDialogBuilt(&about);
    return about;
}

void HelpMenu::displayAbout()
{
    aboutDialog().open();
}
