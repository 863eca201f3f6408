#pragma once

#include <QColor>
#include <QPointer>
#include <QPushButton>

#include "model/palette.h"
#include "widgets/colour/coloureditor.h"
#include "widgets/colour/palettegrid.h"
#include "widgets/dockwidget.h"

// The main window's palette dock: the palette grid and colour editor with
// buttons that darken or lighten the colour in the editor and lay a gradient
// between the first and last selected entries.
class PaletteWindow : public DockWidget
{
    Q_OBJECT

public:
    explicit PaletteWindow(QWidget* parent);
    ~PaletteWindow() override;

    QPointer<Palette> palette() const { return _palette; }
    int first() const { return _first; }
    int last() const { return _last; }

    QPushButton _darkenButton;
    QPushButton _lightenButton;
    QPushButton _gradientButton;
    PaletteGrid _grid;
    ColourEditor _editor;

signals:
    void paletteChanged();

public slots:
    void setPalette(QPointer<Palette> palette);

private slots:
    void colourChanged(QColor color, bool priority);
    void selectionChanged(int first, int last);
    void createGradient();

private:
    void setUpButton(QPushButton& button, const QString& icon, const QString& toolTip);
    QWidget* buildContent();

    QPointer<Palette> _palette;
    int _first = 0;
    int _last = 0;
};
