#pragma once

#include <QCheckBox>
#include <QFormLayout>
#include <QMetaObject>
#include <QPointer>
#include <QSpinBox>
#include <QStandardItem>
#include <QWidget>

#include "model/tile.h"
#include "widgets/checklist.h"

// The game attributes of the tile being drawn: its solid edges, four flags
// and a free value. Writes straight into the tile; no signal, no undo step.
class TileSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TileSheet(QWidget* parent = nullptr);
    ~TileSheet() override;

    // Shows and edits the tile; null leaves the editors showing their last
    // values and writing nowhere.
    void setTile(QPointer<Tile> tile);
    QPointer<Tile> tile() const { return _tile; }

private slots:
    void updateAttributes(bool state);
    void solidStateChanged(int checked);

private:
    void disconnectEditors();
    void loadEditors(const Tile& tile);
    void connectEditors();
    QList<QCheckBox*> flagBoxes();

    QPointer<Tile> _tile;
    QFormLayout _layout;
    QCheckBox _deadly;
    QCheckBox _collectible;
    QCheckBox _climbable;
    QCheckBox _door;
    QSpinBox _valueBox;
    CheckList _solidEdges;
    QStandardItem* _edgeItems[4] = {}; // Top, Right, Bottom, Left
    QMetaObject::Connection _valueConnection;
};
