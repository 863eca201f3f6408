#pragma once

#include "widgets/dialogs/about.h"

#include <QAction>
#include <QMenu>

// The "Help" menu: an update check on request and the About dialog.
class HelpMenu : public QMenu
{
    Q_OBJECT

public:
    explicit HelpMenu(QWidget* parent);
    ~HelpMenu() override;

    QAction* checkForUpdatesAction() { return &_checkForUpdates; }
    QAction* aboutAction() { return &_about; }
    About& aboutDialog() { return _aboutDialog; }

signals:
    void checkForUpdates();

private slots:
    void displayAbout();

private:
    QAction _checkForUpdates;
    QAction _about;
    About _aboutDialog;
};
