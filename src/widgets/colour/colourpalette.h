#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "model/palette.h"
#include "widgets/colour/coloureditorpopover.h"
#include "widgets/lazywidget.h"

class ColourPaletteLayout;

// Picks drawing colours from a palette: all 256 entries or one bank of
// sixteen, beside a swatch of the primary colour inset in the secondary one.
// Left click picks the primary index, right click the secondary, middle click
// makes the entry the palette's transparency index, and a double click edits
// the entry itself in a colour editor popover.
class ColourPalette : public QWidget
{
    Q_OBJECT

public:
    ColourPalette(Qt::Orientation orientation, QWidget* parent);
    ~ColourPalette() override;

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

    int primaryIndex() const { return _primaryIndex; }
    int secondaryIndex() const { return _secondaryIndex; }
    int offset() const { return _offset; }
    int editIndex() const { return _editIndex; }
    int hoverIndex() const { return _hoverIndex; }
    Qt::Orientation orientation() const { return _orientation; }
    QPointer<Palette> palette() const { return _palette; }

    // The entry under a widget position, or -1 outside the grid.
    int indexAt(QPoint point) const;
    ColourPaletteLayout layoutNow() const;

    // Owners write it directly: only the current bank is shown and picked.
    bool _sixteenColours = false;

    // The entry editor a double click opens, built the first time.
    ColourEditorPopover& popover() { return _popover.get(); }

signals:
    void primaryIndexChanged(int index);
    void secondaryIndexChanged(int index);

public slots:
    void setPalette(QPointer<Palette> palette);
    void setPrimaryColour(int index);
    void setSecondaryColour(int index);
    void setOffset(int offset);

private slots:
    void paletteEntryChanged();
    void updateColour(QColor colour, bool priority);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openEditor(int index, QPoint globalPosition);

    QPointer<Palette> _palette;
    int _primaryIndex = 1;
    int _secondaryIndex = 1;
    int _offset = 0;
    int _editIndex = -1;
    Qt::Orientation _orientation;
    int _hoverIndex = -1;

    LazyWidget<ColourEditorPopover> _popover;
};
