#pragma once

#include "model/quorvane.h"

#include <QComboBox>

// Chooses the kind of a block; the item data (Qt::UserRole) is the type's value.
class MapObjectTypeCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit MapObjectTypeCombo(QWidget* parent = nullptr);
    ~MapObjectTypeCombo() override;

signals:
    void currentTypeChanged(MapObjectType mapObjectType);

private slots:
    void emitTypeChanged(int index);
};
