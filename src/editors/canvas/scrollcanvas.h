#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QSize>
#include <QWidget>

#include "editors/canvas/canvas.h"

// A canvas between a vertical and a horizontal scroll bar, kept in step: the
// canvas sets the bars' ranges and follows their values; wheel and key
// scrolling move the bars. A bar shows only while its range is at least 1.
class ScrollCanvas : public QWidget
{
    Q_OBJECT

public:
    ScrollCanvas(QSize size, QWidget* parent = nullptr);
    ~ScrollCanvas() override;

    Canvas* canvas() const { return _canvas; }
    QScrollBar* verticalBar() const { return _vertical; }
    QScrollBar* horizontalBar() const { return _horizontal; }

private slots:
    void updateScrollAmounts(int horizontal, int vertical);
    void updateScrollBars(QPoint pos);

private:
    QPointer<Canvas> _canvas;
    QPointer<QScrollBar> _vertical;
    QPointer<QScrollBar> _horizontal;
};
