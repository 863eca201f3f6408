#pragma once

#include <QImage>
#include <QObject>

#include <memory>

#include "model/quorvane.h"

// One 8x8 tile: an indexed image, the 16-colour bank it goes with, the game
// attribute bits and a free value. A tile never signals; whoever changes it
// tells its tile set.
class Tile : public QObject
{
    Q_OBJECT

public:
    explicit Tile(int paletteOffset = 1, QObject* parent = nullptr);
    ~Tile() override;

    // The owned image; never null. May be changed in place, after which the
    // tile set's notifyImageChanged is called.
    QImage* image() const { return _image.get(); }
    // Replaces the image by a copy of the given one, without a signal; code
    // outside the tile set writes through TileSet::writeTileImage.
    void setImage(QImage image);
    // Sets one entry of the image's colour table as QImage::setColor does: a
    // shorter table grows to hold the entry; an image without a colour table
    // (deeper than 8 bits) or an index it cannot show is left alone.
    void setColour(int index, QRgb rgb);
    // Gives the image the colour table, as far as its depth holds entries;
    // an image deeper than 8 bits, or one that has the table, is left alone.
    void setColourTable(const QList<QRgb>& table);

    int paletteOffset() const { return _paletteOffset; }
    void setPaletteOffset(int offset) { _paletteOffset = offset; }

    // TileAttribute bits; only the low 8 bits are used.
    int attributes() const { return _attributes; }
    void setAttributes(int attributes) { _attributes = attributes; }

    int value() const { return _value; }

    // Who the tile is, whatever its number (Numbering); new for every tile
    // made, and given back to a tile that an undo makes again.
    quint32 key() const { return _key; }
    void setKey(quint32 key) { _key = key; }

    // The colour table of a blank tile: 256 entries of opaque black.
    static QList<QRgb> blankColourTable();

public slots:
    void setValue(int value);

private:
    std::unique_ptr<QImage> _image;
    int _paletteOffset;
    int _attributes = 0;
    int _value = 0;
    quint32 _key;
};
