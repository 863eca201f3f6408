#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "model/palette.h"
#include "widgets/colour/coloureditor.h"
#include "widgets/colour/palettegrid.h"

// A palette grid above a colour editor: a selection loads its first entry into
// the editor, and a confirm writes the colour into every selected entry.
class PaletteEditor : public QWidget
{
    Q_OBJECT

public:
    explicit PaletteEditor(QWidget* parent = nullptr);
    ~PaletteEditor() override;

    QPointer<Palette> palette() const { return _palette; }
    int first() const { return _first; }
    int last() const { return _last; }

    PaletteGrid _grid;
    ColourEditor _editor;

signals:
    void paletteChanged(int first, int last, QColor colour);

private slots:
    void colourChanged(QColor color, bool priority);
    void selectionChanged(int first, int last);

public slots:
    void setPalette(QPointer<Palette> palette);
    void setSelectedIndex(int index);

private:
    QPointer<Palette> _palette;
    int _first = 0;
    int _last = 0;
};
