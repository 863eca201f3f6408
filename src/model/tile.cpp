#include "model/tile.h"

#include "model/numbering.h"

#include <utility>

Tile::Tile(int paletteOffset, QObject* parent)
    : QObject(parent)
    , _image(std::make_unique<QImage>(8, 8, QImage::Format_Indexed8))
    , _paletteOffset(paletteOffset)
    , _key(Numbering::newKey())
{
    _image->setColorTable(blankColourTable());
    _image->fill(0);
}

Tile::~Tile() = default;

void Tile::setColour(int index, QRgb rgb)
{
    if (index >= 0 && _image->depth() <= 8 && index < (1 << _image->depth()))
        _image->setColor(index, rgb);
}

void Tile::setColourTable(const QList<QRgb>& table)
{
    const int depth = _image->depth();
    if (_image->isNull() || depth > 8)
        return;
    // The palette's own table where it fits, shared rather than copied.
    const qsizetype entries = qsizetype(1) << depth;
    const QList<QRgb> fitted = table.size() <= entries ? table : table.mid(0, entries);
    // Left shared when it already has the colours: a snapshot of the image
    // keeps its memory.
    if (_image->colorTable() != fitted)
        _image->setColorTable(fitted);
}

void Tile::setImage(QImage image)
{
    _image = std::make_unique<QImage>(std::move(image));
}

QList<QRgb> Tile::blankColourTable()
{
    return QList<QRgb>(256, qRgb(0, 0, 0));
}

void Tile::setValue(int value)
{
    _value = value;
}
