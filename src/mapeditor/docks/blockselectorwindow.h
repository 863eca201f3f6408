#pragma once

#include <QComboBox>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include "editors/animation/animationlistwidget.h"
#include "model/mapobjects.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "widgets/dockwidget.h"

class Animation;

// The "Map Objects" dock: the blocks of the block lists built on the active
// tile set; choosing one selects it for placing on the map.
class BlockSelectorWindow : public DockWidget
{
    Q_OBJECT

public:
    explicit BlockSelectorWindow(QWidget* parent);
    ~BlockSelectorWindow() override;

    void setTileSet(QPointer<TileSet> tileSet);

    // Reachable for the tests and the shell.
    QComboBox* lists() { return &_combo; }
    AnimationEditor::AnimationListWidget* blocks() { return &_blocks; }

signals:
    void selectedItemChanged(QPointer<TileAnimation> item);

private slots:
    void changeList(int index);

private:
    void animationChosen(Animation* animation);

    QPointer<TileSet> _tileSet;
    QList<QMetaObject::Connection> _connections;
    // The block lists in combo order, fixed at setTileSet: the tile set's
    // table is a hash whose order may change when a list is added.
    QList<QPointer<MapObjects>> _lists;
    QWidget _content;
    QComboBox _combo;
    AnimationEditor::AnimationListWidget _blocks;
};
