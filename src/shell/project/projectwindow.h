#pragma once

#include "shell/project/projecttree.h"
#include "widgets/dockwidget.h"

#include <QPointer>
#include <QString>
#include <QUuid>

class Project;
class QTreeWidgetItem;

// The "Project" dock: lists the items of the open project and turns a
// double-click on a row into the matching selected-item signal, and the
// tree's delete and copy requests into its own signals for the project
// actions. Follows the project's creation signals; rows leave only through
// removeItem.
class ProjectWindow : public DockWidget
{
    Q_OBJECT

public:
    explicit ProjectWindow(QWidget* parent);
    ~ProjectWindow() override;

    ProjectTree* tree() { return &_tree; }

signals:
    void selectedPaletteChanged(QUuid id);
    void selectedTileSetChanged(QUuid id);
    void selectedBlocksChanged(QUuid id);
    void selectedSpritesChanged(QUuid id);
    void selectedMapChanged(QUuid id);
    void selectedImageChanged(QUuid id);
    void deleteItemTriggered(ProjectTree::ProjectNode node, QUuid id);
    void copyItemTriggered(ProjectTree::ProjectNode node, QUuid id);

public slots:
    void newProject(QString name);
    void setProject(QPointer<Project> project);
    void removeItem(ProjectTree::ProjectNode node, QUuid id);

private slots:
    void itemDoubleClicked(ProjectTree::ProjectNode node, QUuid id);
    void itemEdited(QTreeWidgetItem* item, int column);

private:
    void listItems();
    void followCreation();
    void rename(ProjectTree::ProjectNode node, const QUuid& id, const QString& text);

    QPointer<Project> _project;
    ProjectTree _tree;
};
