#include "menus/helpmenu.h"

HelpMenu::HelpMenu(QWidget* parent)
    : QMenu(tr("Help"), parent)
    , _checkForUpdates(tr("Check for Updates\u2026"))
    , _about(tr("About"))
    , _aboutDialog([this, parent] {
        auto* about = new About(parent);
        emit aboutDialogBuilt(about);
        return about;
    })
{
    // Kept in this menu on every platform.
    _checkForUpdates.setMenuRole(QAction::NoRole);
    addAction(&_checkForUpdates);
    addAction(&_about);
    connect(&_checkForUpdates, &QAction::triggered, this, &HelpMenu::checkForUpdates);
    connect(&_about, &QAction::triggered, this, &HelpMenu::displayAbout);
}

HelpMenu::~HelpMenu() = default;

void HelpMenu::displayAbout()
{
    aboutDialog().open();
}
