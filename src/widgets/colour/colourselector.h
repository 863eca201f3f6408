#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "model/palette.h"

// A 48-pixel strip choosing a fore and a back colour from one sixteen-colour
// bank: the back colour with the fore colour inset on the left, then the bank
// as two rows of eight cells marked "1" (fore) and "2" (back).
class ColourSelector : public QWidget
{
    Q_OBJECT

public:
    explicit ColourSelector(QWidget* parent);
    ~ColourSelector() override;

    int foreIndex() const { return _foreIndex; }
    int backIndex() const { return _backIndex; }
    int offset() const { return _offset; }
    int cellWidth() const { return _cellWidth; }
    int gridLeft() const { return _gridLeft; }
    QPointer<Palette> palette() const { return _palette; }

    // The absolute entry under a widget position, or -1 left of the grid.
    int indexAt(QPoint point) const;

signals:
    void foreColourChanged(int index);
    void backColourChanged(int index);
    void doubleClicked(int index);

public slots:
    void setOffset(int offset);
    void setPalette(QPointer<Palette> pal);
    void setForeIndex(int index);
    void setBackIndex(int index);
    void paletteChanged(int first, int last, QColor colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawCell(QPainter& painter, int row, int column);

    QPointer<Palette> _palette;
    int _offset = 1;
    int _foreIndex = 7;
    int _backIndex = 0;
    int _cellWidth = 0;
    int _gridLeft = 0;
    int _rows = 2;
    int _columns = 8;
};
