#pragma once

#include <QPoint>

#include <functional>

#include "mapeditor/spriteproperties.h"
#include "widgets/popover.h"

namespace MapEditor {

// The floating panel beside a clicked placed sprite holding its property
// form. It closes on Escape and on a mouse press anywhere outside it,
// unless the owner's keep-open test accepts the press (a press on another
// placed sprite, which moves the panel there instead). It watches the
// whole program's events only while it is visible.
class SpritePropertiesPopover : public Popover
{
    Q_OBJECT

public:
    using KeepOpenTest = std::function<bool(const QPoint& globalPosition)>;

    SpritePropertiesPopover();
    ~SpritePropertiesPopover() override;

    SpriteProperties* properties() { return &_properties; }
    void setKeepOpenAt(const KeepOpenTest& test) { _keepOpenAt = test; }

signals:
    void spriteEdited(Map::PlacedSprite sprite);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SpriteProperties _properties;
    KeepOpenTest _keepOpenAt;
};

} // namespace MapEditor
