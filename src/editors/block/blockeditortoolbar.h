#pragma once

#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QWidget>

#include "model/quorvane.h"
#include "widgets/mapobjecttypecombo.h"

// The strip above the block editor: the block's name, map-object type, size
// in tiles and frame delay. Each field's change goes out as one signal.
class BlockEditorToolBar : public QWidget
{
    Q_OBJECT

public:
    BlockEditorToolBar();
    ~BlockEditorToolBar() override;

    QLineEdit& name() { return _name; }
    MapObjectTypeCombo& type() { return _type; }
    QSpinBox& width() { return _width; }
    QSpinBox& height() { return _height; }
    QSpinBox& delay() { return _delay; }

    // Shows the type whose item data equals type.
    void showType(MapObjectType type);

signals:
    void nameChanged(QString name);
    void blockTypeChanged(MapObjectType type);
    void widthChanged(int width);
    void heightChanged(int height);
    void delayChanged(int delay);

private:
    QLineEdit _name;
    MapObjectTypeCombo _type;
    QSpinBox _width;
    QSpinBox _height;
    QSpinBox _delay;
};
