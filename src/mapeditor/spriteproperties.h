#pragma once

#include <QWidget>

#include "model/map.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace MapEditor {

// The editable fields of one placed sprite: name, the three
// transformations, start frame, both delays and palette offset. Every
// finished change sends the whole record; the bank, animation, sprite and
// position travel back as they were loaded.
class SpriteProperties : public QWidget
{
    Q_OBJECT

public:
    explicit SpriteProperties(QWidget* parent = nullptr);
    ~SpriteProperties() override;

    void setSprite(const Map::PlacedSprite& sprite);
    // The record last loaded or last sent.
    const Map::PlacedSprite& sprite() const { return _sprite; }

signals:
    void spriteEdited(Map::PlacedSprite sprite);

private:
    void fieldEdited();

    Map::PlacedSprite _sprite;
    bool _updating = false;
    QLineEdit* _name;
    QCheckBox* _mirror;
    QCheckBox* _flip;
    QCheckBox* _rotate;
    QSpinBox* _startFrame;
    QSpinBox* _initialDelay;
    QSpinBox* _repeatDelay;
    QSpinBox* _paletteOffset;
};

} // namespace MapEditor
