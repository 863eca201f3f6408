#pragma once

#include "widgets/dialogs/about.h"
#include "widgets/lazywidget.h"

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
    // Built the first time it is asked for; aboutDialogBuilt tells who
    // reports into it, once aboutDialog() returns the new dialog.
    About& aboutDialog();
    bool isAboutDialogBuilt() const { return _aboutDialog.isBuilt(); }

signals:
    void checkForUpdates();
    void aboutDialogBuilt(About* about);

private slots:
    void displayAbout();

private:
    QAction _checkForUpdates;
    QAction _about;
    LazyWidget<About> _aboutDialog;
};
