/*
 * Offers two kinds of block and turns each change of the current row into a signal carrying the
 * type stored with that row.
 */
#include "widgets/mapobjecttypecombo.h"

MapObjectTypeCombo::MapObjectTypeCombo(QWidget* parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(20);
    addItem("Normal", int(Quorvane::Normal));
    addItem("Horizontal Platform", int(Quorvane::HorizontalPlatform));
    // Connected after the items exist, so construction announces nothing.
    connect(this, &QComboBox::currentIndexChanged, this, &MapObjectTypeCombo::emitTypeChanged);
}

MapObjectTypeCombo::~MapObjectTypeCombo() = default;

void MapObjectTypeCombo::emitTypeChanged(int /*index*/)
{
    // With no current item the data is invalid and toInt() gives 0.
    emit currentTypeChanged(static_cast<MapObjectType>(currentData(Qt::UserRole).toInt()));
}
