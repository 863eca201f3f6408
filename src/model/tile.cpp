#include "model/tile.h"

Tile::Tile(int paletteOffset, QObject* parent)
    : QObject(parent)
    , _image(new QImage(8, 8, QImage::Format_Indexed8))
    , _paletteOffset(paletteOffset)
{
    _image->setColorTable(blankColourTable());
    _image->fill(0);
}

Tile::~Tile()
{
    delete _image;
}

void Tile::setColour(int index, QRgb rgb)
{
    if (index >= 0 && _image->depth() <= 8 && index < (1 << _image->depth()))
        _image->setColor(index, rgb);
}

void Tile::setImage(QImage image)
{
    auto* replacement = new QImage(image);
    delete _image;
    _image = replacement;
}

QList<QRgb> Tile::blankColourTable()
{
    return QList<QRgb>(256, qRgb(0, 0, 0));
}

void Tile::setValue(int value)
{
    _value = value;
}
