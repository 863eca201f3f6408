/*
 * Fills a combo with the names of a tile set's block lists and shows the blocks of the list chosen
 * there. One row number ties the combo, the kept lists and the connections together, so setTileSet
 * rebuilds all three at once. A change of the combo's row leads to changeList, and a chosen block
 * goes out as selectedItemChanged.
 */
#include "mapeditor/docks/blockselectorwindow.h"

#include <QVBoxLayout>

BlockSelectorWindow::BlockSelectorWindow(QWidget* parent)
    : DockWidget(parent)
    , _content(this)
    , _combo(&_content)
    , _blocks(0, &_content)
{
    setWindowTitle(tr("Map Objects"));
    setPlaceholderText(tr("No tile active tile set"));
    setObjectName(QStringLiteral("TileListWindow"));
    showPlaceholder();

    auto* layout = new QVBoxLayout(&_content);
    layout->addWidget(&_combo);
    layout->addWidget(&_blocks);
    setContentWidget(&_content);

    connect(&_combo, &QComboBox::currentIndexChanged, this, &BlockSelectorWindow::changeList);
    connect(&_blocks, &AnimationEditor::AnimationListWidget::selectedItemChanged, this,
            &BlockSelectorWindow::animationChosen);
}

BlockSelectorWindow::~BlockSelectorWindow()
{
    for (const QMetaObject::Connection& connection : std::as_const(_connections))
        disconnect(connection);
    // The members go before the dock's own children; their signals must not
    // reach this half-destroyed window.
    disconnect(&_combo, nullptr, this, nullptr);
    disconnect(&_blocks, nullptr, this, nullptr);
}

void BlockSelectorWindow::animationChosen(Animation* animation)
{
    // The cast gives null for an animation of another kind, so receivers must be ready for a null
    // item.
    emit selectedItemChanged(qobject_cast<TileAnimation*>(animation));
}

void BlockSelectorWindow::setTileSet(QPointer<TileSet> tileSet)
{
    // The old connections hold row numbers of the old combo and would act on the wrong rows once
    // it is refilled.
    for (const QMetaObject::Connection& connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();

    _tileSet = tileSet;
    _lists.clear();
    _combo.clear();
    showPlaceholder();
    if (!_tileSet) {
        setWindowTitle(tr("Map Objects"));
        return;
    }
    for (const QPointer<MapObjects>& list : _tileSet->blockLists()) {
        if (!list)
            continue;
        // Rows count live lists only: of a list, a deleted one and another list, the last gets row
        // 1 in both the combo and _lists.
        const int i = _combo.count();
        // The list must be stored before its combo item: the first item inserted becomes current
        // and runs changeList(0) at once.
        _lists.append(list);
        _combo.insertItem(i, list->name());
        _connections.append(connect(list, &MapObjects::animationsChanged, this, [this, i]() {
            if (_combo.currentIndex() == i)
                changeList(i);
        }));
        _connections.append(connect(list, &MapObjects::nameChanged, this,
                                    [this, i](const QString& name) { _combo.setItemText(i, name); }));
    }
    // The list follows the tiles its thumbnails show by itself, a move once.
    showContent();
    setWindowTitle(tr("Map Objects: %1").arg(_tileSet->name()));
}

void BlockSelectorWindow::changeList(int index)
{
    _blocks.clear();
    // Clearing the combo reports index -1, which ends here with the blocks already emptied.
    if (!_tileSet || index < 0 || index >= _lists.size())
        return;
    const MapObjects* list = _lists.at(index);
    if (!list)
        return;
    for (const QPointer<TileAnimation>& block : list->animations()) {
        if (block)
            _blocks.addAnimation(block, false);
    }
}
