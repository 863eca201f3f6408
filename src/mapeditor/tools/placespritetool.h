#pragma once

#include <QPoint>

#include "mapeditor/maptool.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

// Places the sprite or sprite animation chosen for placing at the snapped
// map pixel under a press, drags placed sprites to new positions (the whole
// drag one undo step) and reports a click on a placed sprite, so that the
// view can open its properties.
class PlaceSpriteTool : public MapTool
{
public:
    using MapTool::MapTool;

    Quorvane::Ui::ToolButton toolId() const override { return Quorvane::Ui::PlaceSprite; }
    bool activate() override;
    QCursor cursor() const override;
    bool isLayerHidden() const override;
    bool mousePress(QMouseEvent* event) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
    void paintOverlay(GridPainter& painter) override;

private:
    void place(const QPoint& pixel);
    void grab(int index, const QPoint& widget, const QPoint& pixel);
    void drag(const QPoint& widget, const QPoint& pixel);
    void setHovered(int index);

    int _dragIndex = -1;
    bool _moved = false;
    QPoint _pressPosition;
    QPoint _grabOffset;
    QPoint _hoverPosition;
};

} // namespace MapEditor
