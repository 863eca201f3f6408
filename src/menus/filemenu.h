#pragma once

#include "menus/recentprojects.h"
#include "widgets/dialogs/projectdialog.h"
#include "widgets/lazywidget.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

class Project;

// The "File" menu: turns the project commands into signals for the project
// controller and the main window, runs the new-project and open-project
// dialogs, and keeps the recent projects in its "Recent" submenu.
class FileMenu : public QMenu
{
    Q_OBJECT

public:
    explicit FileMenu(QWidget* parent);
    ~FileMenu() override;

    // Puts a path first in the recent list and shows the list.
    void addRecentProject(const QString& path);
    void rebuildRecentMenu();

    QStringList recentProjects() const { return _recent.paths(); }
    // Takes a stored list unchanged, however long, and shows it.
    void setRecentProjects(const QStringList& paths);

    // The folder the open dialog starts in.
    QDir lastFolder() const { return _lastFolder; }
    void setLastFolder(const QString& path) { _lastFolder.setPath(path); }

    void setProject(QPointer<Project> project);
    QPointer<Project> project() const { return _project; }

    QAction* newAction() { return &_new; }
    QAction* openAction() { return &_open; }
    QAction* saveAction() { return &_save; }
    QAction* saveAsAction() { return &_saveAs; }
    QAction* closeAction() { return &_close; }
    QAction* preferencesAction() { return &_preferences; }
    QAction* quitAction() { return &_quit; }
    QMenu* recentMenu() { return &_recentMenu; }
    QFileDialog& openDialog() { return _openDialog.get(); }
    ProjectDialog& projectDialog() { return _projectDialog.get(); }

signals:
    void quit();
    void openProject(QString file);
    void newProject(QString name);
    void saveProject();
    void saveProjectAs();
    void closeProject();
    void displayPreferences();

private slots:
    void displayNewProjectDialog();
    void newAccepted();
    void displayOpenProjectDialog();
    void openAccepted();
    void clearRecent();

private:
    void buildActions();
    void buildMenu();
    QFileDialog* makeOpenDialog(QWidget* parent);

    RecentProjects _recent;
    QPointer<Project> _project;
    QAction _new;
    QAction _open;
    QAction _save;
    QAction _saveAs;
    QAction _close;
    QAction _preferences;
    QAction _quit;
    QMenu _recentMenu;
    QAction _clear;
    LazyWidget<QFileDialog> _openDialog;
    LazyWidget<ProjectDialog> _projectDialog;
    QDir _lastFolder;
};
