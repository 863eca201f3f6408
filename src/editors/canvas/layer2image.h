#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "model/palette.h"

// The indexed image a canvas edits, with the palette it is shown in and the
// two indices the drawing operations use. The pixel algorithms of the pixel
// editors live here; every write skips coordinates outside the image and
// indices the colour table does not hold.
class Layer2Image : private QObject
{
public:
    Layer2Image(QSize size, QObject* parent);
    // A layer over an existing image (shared until first written), as the
    // canvas makes for each repaint's preview.
    explicit Layer2Image(const QImage& image);
    ~Layer2Image() override;

    const QImage& image() const { return _image; }
    QImage& image() { return _image; }
    void setImage(const QImage& image) { _image = image; }

    QPointer<Palette> palette() const { return _palette; }
    void setPalette(QPointer<Palette> palette);

    int ink() const { return _ink; }
    void setInk(int ink) { _ink = ink; }
    int paper() const { return _paper; }
    void setPaper(int paper) { _paper = paper; }

    // Moves every pixel, the ink and the paper into the 1-based bank offset
    // (1..16; 0 picks the sixteenth).
    void remap(int offset);
    // The line between two pixels, both ends included, in the ink or in the
    // given index.
    void drawLine(int x1, int y1, int x2, int y2);
    void drawLine(const QPoint& from, const QPoint& to, uint index);
    void drawEllipse(QRect bounds);
    void floodFill(QPoint start, uint index);
    void rotateClockwise();

    // Sets one pixel to index when it lies inside and the colour table holds
    // the index.
    void plot(int x, int y, uint index);

    static QList<QRgb> defaultColourTable();

private:
    QImage _image;
    QPointer<Palette> _palette;
    int _ink = 1;
    int _paper = 0;
};
