#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "model/palette.h"

// The 256 entries of a palette as 16 x 16 cells of 16 pixels. Pressing on one
// cell and dragging to another selects the run of consecutive entries between
// them in reading order.
class PaletteGrid : public QWidget
{
    Q_OBJECT

public:
    explicit PaletteGrid(QWidget* parent);
    ~PaletteGrid() override;

    void setPalette(QPointer<Palette> palette);
    QPointer<Palette> palette() const { return _palette; }

    // Selects one entry without announcing it.
    void selectIndex(int index);

    QPoint pressPoint() const { return _pressPoint; }
    QPoint currentPoint() const { return _currentPoint; }
    bool isDragging() const { return _dragging; }
    // The lowest and highest selected entries.
    int first() const;
    int last() const;

signals:
    void selectionChanged(int first, int last);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint _pressPoint;
    QPoint _currentPoint;
    bool _dragging = false;
    QPointer<Palette> _palette;
};
