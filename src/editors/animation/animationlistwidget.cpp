/*
 * Keeps a sorted list of animations with thumbnails, and optionally buttons and a context menu for
 * adding, deleting and cloning. Those controls only emit requests; the rows change when
 * addAnimation, removeAnimation or clear is called. Each row stores its animation's id under
 * Qt::UserRole and _animations maps that id to a guarded pointer, so the two must be kept in step.
 * Signals from an animation redraw its own row, while a change reported by _cells redraws them
 * all.
 */
#include "editors/animation/animationlistwidget.h"

#include <QBoxLayout>
#include <QPixmap>

#include "widgets/themediconengine.h"

namespace AnimationEditor {

namespace {

constexpr int IconEdge = 48;

QPushButton* iconButton(const QString& resource, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(ThemedIconEngine::icon(resource));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(32, 32);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

AnimationListWidget::AnimationListWidget(int options, QWidget* parent)
    : QWidget(parent)
    , _options(options)
    , _list(this)
    , _contextMenu(this)
    , _cells(this)
{
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (options & ShowButtons)
        createButtons(layout);
    if (options & ContextMenu)
        createContextMenu();
    _list.setIconSize(QSize(IconEdge, IconEdge));
    if (options & Compact) {
        _list.setSpacing(1);
        _list.setUniformItemSizes(true);
        _list.setFixedWidth(72);
    }
    layout->addWidget(&_list);
    connect(&_list, &QListWidget::currentItemChanged, this, &AnimationListWidget::currentItemChanged);
    // The thumbnails are kept pictures: any change of the tiles or sprites
    // they show (pixels, colours, a move, an undo) draws them again.
    connect(&_cells, &ContentFollower::changed, this, &AnimationListWidget::updateItems);
}

AnimationListWidget::~AnimationListWidget()
{
    // The list is destroyed before the widget's own children are deleted; a
    // current item leaving then must not reach the handler.
    disconnect(&_list, nullptr, this, nullptr);
}

void AnimationListWidget::createButtons(QLayout* layout)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    _addButton = iconButton(QStringLiteral(":NewIcon"), tr("Add a new animation"), this);
    _deleteButton = iconButton(QStringLiteral(":Trashcan"), tr("Delete the selected animation"), this);
    row->addWidget(_addButton, 0, Qt::AlignLeft);
    row->addWidget(_deleteButton, 0, Qt::AlignLeft);
    row->addStretch(10000);
    _deleteButton->setEnabled(false);
    // The cast needs a box layout, which the constructor passes. It does so before adding _list,
    // so the buttons end up above the list.
    static_cast<QBoxLayout*>(layout)->addLayout(row);
    connect(_addButton, &QPushButton::clicked, this, &AnimationListWidget::addRequested);
    connect(_deleteButton, &QPushButton::clicked, this, &AnimationListWidget::removeRequested);
}

void AnimationListWidget::createContextMenu()
{
    _contextMenu.addAction(tr("Add"), this, &AnimationListWidget::addRequested);
    _contextMenu.addAction(tr("Delete"), this, &AnimationListWidget::removeRequested);
    _contextMenu.addAction(tr("Clone"), this, [this] {
        // With no current animation there is nothing to clone, so no request goes out; Add and
        // Delete are emitted regardless.
        if (Animation* animation = currentAnimation())
            emit cloneRequested(animation);
    });
    _list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { _contextMenu.exec(_list.mapToGlobal(pos)); });
}

void AnimationListWidget::currentItemChanged()
{
    // The button is created only under ShowButtons, hence the test. The signal below carries null
    // when no animation is current.
    if (_deleteButton)
        _deleteButton->setEnabled(_list.currentItem() != nullptr);
    emit selectedItemChanged(currentAnimation());
}

// The animation must not be null, and its id should not be listed yet, because itemFor stops at
// the first match. The row and the map entry come before updateItem, which finds the row by id.
void AnimationListWidget::addAnimation(Animation* animation, bool makeCurrent)
{
    auto* item = new QListWidgetItem();
    item->setData(Qt::UserRole, animation->id());
    _list.insertItem(_list.count(), item);
    _animations.insert(animation->id(), animation);
    updateItem(animation);
    const auto refresh = [this, animation] {
        updateItem(animation);
    };
    connect(animation, &Animation::nameChanged, this, refresh);
    connect(animation, &Animation::sizeChanged, this, refresh);
    connect(animation, &Animation::frameChanged, this, refresh);
    connect(animation, &Animation::contentChanged, this, refresh);
    _cells.followCellsOf(animation);
    // Sorting goes by the row's text, so it has to follow updateItem. The item pointer stays valid
    // when its row moves. A later rename updates the text without sorting again.
    _list.sortItems(Qt::AscendingOrder);
    if (makeCurrent) {
        _list.setCurrentItem(item);
        _list.scrollToItem(item);
    }
}

void AnimationListWidget::removeAnimation(const QUuid& id)
{
    // The map entry goes first, so if deleting the row changes the selection, currentAnimation can
    // no longer return the removed animation. The row is found by id and goes even when the
    // animation is already destroyed; for an unknown id the delete gets null and does nothing.
    const QPointer<Animation> animation = _animations.take(id);
    if (animation)
        disconnect(animation, nullptr, this, nullptr);
    delete itemFor(id);
}

void AnimationListWidget::clear()
{
    for (const QPointer<Animation>& animation : std::as_const(_animations)) {
        if (animation)
            disconnect(animation, nullptr, this, nullptr);
    }
    // The map is emptied before the list, so a selectedItemChanged sent while the rows go carries
    // null.
    _animations.clear();
    _cells.clear();
    _list.clear();
}

// Null when no row is current, and also when the row's animation has been destroyed or has left
// the map.
Animation* AnimationListWidget::currentAnimation() const
{
    const QListWidgetItem* item = _list.currentItem();
    if (!item)
        return nullptr;
    return _animations.value(item->data(Qt::UserRole).toUuid());
}

// Without ShowDetails the text is the name alone. With it, an animation named Walk of width 2,
// height 3 and 4 frames gives "Walk", then "4 frame(s) [2x3]" on a second line.
QString AnimationListWidget::itemText(const Animation& animation) const
{
    if (!(_options & ShowDetails))
        return animation.name();
    // One pass, so a name holding "%2" stays as it is.
    return tr("%1\n%4 frame(s) [%2x%3]")
        .arg(animation.name(), QString::number(animation.width()), QString::number(animation.height()),
             QString::number(animation.frameCount()));
}

void AnimationListWidget::updateItem(Animation* animation)
{
    // A null animation or one without a row is passed over, so a refresh needs no check by the
    // caller.
    QListWidgetItem* item = animation ? itemFor(animation->id()) : nullptr;
    if (!item)
        return;
    item->setText(itemText(*animation));
    item->setToolTip(animation->name());
    item->setIcon(QIcon(QPixmap::fromImage(animation->thumbnail(_list.iconSize()))));
}

void AnimationListWidget::updateItems()
{
    for (const QPointer<Animation>& animation : std::as_const(_animations)) {
        if (animation)
            updateItem(animation);
    }
}

// Searches row by row, since sorting moves rows and a stored index would go stale. The cost grows
// with the list, and updateItems pays it once for each live animation.
QListWidgetItem* AnimationListWidget::itemFor(const QUuid& id) const
{
    for (int row = 0; row < _list.count(); ++row) {
        QListWidgetItem* item = _list.item(row);
        if (item->data(Qt::UserRole).toUuid() == id)
            return item;
    }
    return nullptr;
}

} // namespace AnimationEditor
