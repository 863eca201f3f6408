/*
 * Starts as an indexed picture filled with index 0, or as a null image for an unknown mode.
 * Whichever of setPalette() and setImage() comes second puts the palette's colours on the picture,
 * so the two work in either order.
 */
#include "model/image.h"

Image::Image(Quorvane::ImageMode mode, QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _mode(int(mode))
{
    const QSize size = sizeOf(Quorvane::ImageMode(_mode));
    if (size.isValid()) {
        _image = QImage(size, QImage::Format_Indexed8);
        _image.fill(0);
    }
}

Image::~Image() = default;

QSize Image::sizeOf(Quorvane::ImageMode mode)
{
    switch (mode) {
    case Quorvane::Layer2_256x192:
        return QSize(256, 192);
    case Quorvane::Layer2_320x256:
        return QSize(320, 256);
    case Quorvane::Layer2_640x256:
        return QSize(640, 256);
    case Quorvane::LoRes_128x96:
        return QSize(128, 96);
    }
    return QSize();
}

void Image::setPalette(const QPointer<Palette>& palette)
{
    _palette = palette;
    if (_palette && !_image.isNull())
        _image.setColorTable(_palette->colourTable());
}

void Image::setImage(const QImage& image)
{
    _image = image;
    // Replaces the colour table the image brought along; without a palette that table stays.
    if (_palette && !_image.isNull())
        _image.setColorTable(_palette->colourTable());
}
