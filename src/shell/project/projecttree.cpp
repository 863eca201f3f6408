/*
 * Builds a tree of three or four levels: root, groups, items, and block lists under their tile
 * set. What a row is follows from the data its parent holds under Qt::UserRole: nothing in the
 * root, an int in a group, a QUuid in an item. A reset has to come first, since without a root the
 * add and remove calls find no group and do nothing. Double clicks and menu choices leave as
 * signals carrying kind and id; the tree itself changes no item.
 */
#include "shell/project/projecttree.h"

#include <QBrush>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QTreeWidgetItem>

#include <array>

namespace {

struct GroupRow
{
    const char* label;
    Qt::GlobalColor colour;
};

// In the order of ProjectTree::ProjectNode, which is each group's child index.
const std::array<GroupRow, 6> Groups { { { QT_TRANSLATE_NOOP("ProjectTree", "Palettes"), Qt::blue },
                                         { QT_TRANSLATE_NOOP("ProjectTree", "Tile Sets"), Qt::red },
                                         { QT_TRANSLATE_NOOP("ProjectTree", "Objects"), Qt::magenta },
                                         { QT_TRANSLATE_NOOP("ProjectTree", "Sprites"), Qt::green },
                                         { QT_TRANSLATE_NOOP("ProjectTree", "Maps"), Qt::cyan },
                                         { QT_TRANSLATE_NOOP("ProjectTree", "Images"), Qt::yellow } } };

// Text, id and flags are set before the row joins a tree, so adding rows emits no itemChanged and
// a listener does not take it for an edit by the user.
QTreeWidgetItem* itemRow(const QString& name, const QUuid& id)
{
    auto* row = new QTreeWidgetItem(QStringList { name });
    row->setData(0, Qt::UserRole, id);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    return row;
}

// Sorts the direct children only, by the text of column 0. The groups never pass through here, as
// their order must stay that of the enum.
void appendSorted(QTreeWidgetItem* parent, QTreeWidgetItem* row)
{
    parent->addChild(row);
    parent->sortChildren(0, Qt::AscendingOrder);
    parent->setExpanded(true);
}

// Palette rows are kept but never shown; any other group shows while it has rows.
void updateVisibility(QTreeWidgetItem* group)
{
    const bool palettes = group->data(0, Qt::UserRole).toInt() == ProjectTree::Palette;
    group->setHidden(palettes || group->childCount() == 0);
}

// Tells an item's id from a group's number. The type has to be tested, because a QUuid read with
// toInt gives 0, which is also the value of Palette.
bool isUuid(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QUuid>();
}

void removeChildren(QTreeWidgetItem* parent, const QUuid& id)
{
    // Runs from the last child down, so that taking one out does not shift those still to be
    // checked. It goes on after a match, so repeated rows of one id all go.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = parent->child(i);
        if (isUuid(child->data(0, Qt::UserRole)) && child->data(0, Qt::UserRole).toUuid() == id)
            delete parent->takeChild(i);
    }
}

} // namespace

ProjectTree::ProjectTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAlternatingRowColors(false);
    header()->setVisible(false);
    setAnimated(true);
    setRootIsDecorated(false);
    setMouseTracking(false);
    setFocusPolicy(Qt::NoFocus);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &ProjectTree::doubleClickFilter);
    connect(this, &QWidget::customContextMenuRequested, this, &ProjectTree::showContextMenu);
    // Double clicks open items, so they neither expand a row nor start an edit; Rename calls
    // editItem, which does not depend on the edit triggers.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
}

ProjectTree::~ProjectTree() = default;

void ProjectTree::reset(const QString& projectName)
{
    // This deletes the old root along with its rows, so _root is stale until the next line
    // replaces it.
    clear();
    _root = new QTreeWidgetItem(QStringList { projectName });
    addTopLevelItem(_root);
    // Adding the groups in enum order makes each one's child index equal its kind, which group()
    // relies on: Map is 4 and becomes child 4.
    for (int node = Palette; node <= Image; ++node) {
        const GroupRow& group = Groups.at(size_t(node));
        addGroup(tr(group.label), ProjectNode(node), QColor(group.colour));
    }
    expandAll();
}

void ProjectTree::addGroup(const QString& label, ProjectNode node, const QColor& colour)
{
    if (!_root)
        return;
    auto* group = new QTreeWidgetItem(QStringList { label });
    group->setData(0, Qt::UserRole, int(node));
    group->setForeground(0, QBrush(colour.lighter(150), Qt::SolidPattern));
    _root->addChild(group);
    // Hiding works only on a row that is already in a tree, so it has to follow addChild.
    group->setHidden(true);
}

void ProjectTree::addItem(const QString& name, const QUuid& id, ProjectNode node)
{
    QTreeWidgetItem* parent = group(node);
    if (!parent)
        return;
    appendSorted(parent, itemRow(name, id));
    updateVisibility(parent);
}

void ProjectTree::addBlockList(const QString& name, const QUuid& id, const QUuid& tileSetId)
{
    QTreeWidgetItem* tileSets = group(TileSet);
    if (!tileSets)
        return;
    // The tile set's row must be there already. The group's visibility needs no update, since a
    // group with a matching row is already shown.
    for (int i = 0; i < tileSets->childCount(); ++i) {
        QTreeWidgetItem* tileSet = tileSets->child(i);
        if (tileSet->data(0, Qt::UserRole).toUuid() == tileSetId) {
            appendSorted(tileSet, itemRow(name, id));
            return;
        }
    }
}

void ProjectTree::removeItem(ProjectNode node, const QUuid& id)
{
    // Block lists sit under tile set rows and the caller names no tile set, so each one is
    // searched. The tile set rows stay, and with them the group's visibility.
    if (node == MapObjects) {
        if (QTreeWidgetItem* tileSets = group(TileSet)) {
            for (int i = 0; i < tileSets->childCount(); ++i)
                removeChildren(tileSets->child(i), id);
        }
        return;
    }
    QTreeWidgetItem* parent = group(node);
    if (!parent)
        return;
    removeChildren(parent, id);
    updateVisibility(parent);
}

std::optional<ProjectTree::ProjectNode> ProjectTree::nodeOf(const QTreeWidgetItem* item)
{
    const QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    if (!parent)
        return std::nullopt;
    // The root holds no data, so its children, the groups, get no kind. A row below a group
    // holding 4 is a Map; a row below a tile set finds an id here and is a block list.
    const QVariant parentData = parent->data(0, Qt::UserRole);
    if (!parentData.isValid())
        return std::nullopt;
    if (isUuid(parentData))
        return MapObjects;
    const int node = parentData.toInt();
    if (node < Palette || node > Image)
        return std::nullopt;
    return ProjectNode(node);
}

QTreeWidgetItem* ProjectTree::group(ProjectNode node) const
{
    if (!_root || node < 0 || node >= _root->childCount())
        return nullptr;
    return _root->child(node);
}

void ProjectTree::showContextMenu(QPoint pos)
{
    const QTreeWidgetItem* row = itemAt(pos);
    // A position below the last row gives a null row, for which nodeOf returns none, so row is not
    // read after that.
    const std::optional<ProjectNode> node = nodeOf(row);
    if (!node)
        return;
    const QUuid id = row->data(0, Qt::UserRole).toUuid();
    if (id.isNull())
        return;
    showItemContextMenu(*node, pos, id);
}

void ProjectTree::doubleClickFilter(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    const std::optional<ProjectNode> node = nodeOf(item);
    if (node)
        emit itemDoubleClicked(*node, item->data(0, Qt::UserRole).toUuid());
}

void ProjectTree::showItemContextMenu(ProjectNode type, QPoint pos, QUuid id)
{
    QMenu menu(this);
    // The editor opens once the menu has gone: a platform that hands the
    // focus back after the popup closes would otherwise end the edit at once.
    menu.addAction(tr("Rename"), this, [this, pos] {
        // The row is looked up afresh from pos when the timer fires, so no row pointer is kept
        // while the menu's event loop runs, during which rows may be deleted.
        QTimer::singleShot(0, this, [this, pos] {
            if (QTreeWidgetItem* row = itemAt(pos))
                editItem(row, 0);
        });
    });
    // Only asks for the deletion; the row stays until removeItem or a reset takes it away.
    menu.addAction(tr("Delete"), this, [this, type, id] { emit deleteItem(type, id); });
    menu.addAction(tr("Copy"), this, [this, type, id] { emit copyItem(type, id); });
    // pos is in the viewport's coordinates, as itemAt takes it.
    menu.exec(viewport()->mapToGlobal(pos));
}
