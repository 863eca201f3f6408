#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QTreeWidget>
#include <QUuid>

#include <optional>

class QTreeWidgetItem;

// The rows of the "Project" dock: one root row named after the project, one
// group row per kind of item below it, and the item rows in their groups
// (block lists under the row of their tile set). A row keeps only its item's
// id; the tree holds no model data.
class ProjectTree : public QTreeWidget
{
    Q_OBJECT

public:
    // The kind of an item; a group row's child index and its Qt::UserRole.
    enum ProjectNode { Palette = 0, TileSet = 1, MapObjects = 2, SpriteBank = 3, Map = 4, Image = 5 };
    Q_ENUM(ProjectNode)

    explicit ProjectTree(QWidget* parent);
    ~ProjectTree() override;

    // Drops every row and starts again with the root row and the hidden groups.
    void reset(const QString& projectName);
    void addGroup(const QString& label, ProjectNode node, const QColor& colour);
    void addItem(const QString& name, const QUuid& id, ProjectNode node);
    // Puts the row under the row of its tile set; without one it is not shown.
    void addBlockList(const QString& name, const QUuid& id, const QUuid& tileSetId);
    // Removes the item's rows (a tile set's rows take their block lists along).
    void removeItem(ProjectNode node, const QUuid& id);

    // The kind of an item row, read from its parent: a tile-set parent makes
    // it a block list, a group parent gives its own kind; none for the root
    // and the group rows.
    static std::optional<ProjectNode> nodeOf(const QTreeWidgetItem* item);
    // The group row of a kind; null before the first reset.
    QTreeWidgetItem* group(ProjectNode node) const;
    QTreeWidgetItem* root() const { return _root; }

signals:
    void itemDoubleClicked(ProjectNode node, QUuid id);
    void copyItem(ProjectNode node, QUuid id);
    void deleteItem(ProjectNode node, QUuid id);

private slots:
    void showContextMenu(QPoint pos);
    void doubleClickFilter(QTreeWidgetItem* item, int column);
    void showItemContextMenu(ProjectNode type, QPoint pos, QUuid id);

private:
    QTreeWidgetItem* _root = nullptr;
};
