#include "model/imageslicer.h"

#include "model/nximage.h"

#include <QtDebug>

#include <array>

namespace {

QImage orientation(const QImage& block, int transform)
{
    return NxImage::transformed(block, (transform & 4) != 0, (transform & 1) != 0, (transform & 2) != 0);
}

// The block re-indexed to a colour table of its own colours, in order of
// first appearance. Pixels whose index lies outside the picture's colour
// table read as its colour 0.
QImage ownColours(const QImage& block)
{
    const QList<QRgb> table = block.colorTable();
    std::array<int, 256> slotOf;
    slotOf.fill(-1);
    QList<QRgb> colours;
    QImage result(block.width(), block.height(), QImage::Format_Indexed8);
    for (int y = 0; y < block.height(); ++y) {
        const uchar* in = block.constScanLine(y);
        uchar* out = result.scanLine(y);
        for (int x = 0; x < block.width(); ++x) {
            const int index = in[x] < table.size() ? in[x] : 0;
            if (slotOf[index] < 0) {
                const QRgb colour = index < table.size() ? table[index] : qRgb(0, 0, 0);
                int slot = int(colours.indexOf(colour));
                if (slot < 0) {
                    slot = int(colours.size());
                    colours.append(colour);
                }
                slotOf[index] = slot;
            }
            out[x] = uchar(slotOf[index]);
        }
    }
    result.setColorTable(colours);
    return result;
}

} // namespace

ImageSlicer::ImageSlicer(QImage image)
    : QObject(nullptr)
    , _image(std::move(image))
    , _tilesAcross(_image.width() / BlockSize)
    , _tilesDown(_image.height() / BlockSize)
{ }

ImageSlicer::~ImageSlicer() = default;

void ImageSlicer::reset()
{
    _tileIds.clear();
    _distinctTiles.clear();
    _cells.clear();
    _banks.clear();
    for (int b = 0; b < BankCount; ++b) {
        Bank bank;
        bank.used = QBitArray(BankSize, false);
        bank.colours = QList<QRgb>(BankSize, qRgba(0, 0, 0, 255));
        _banks.append(bank);
    }
}

bool ImageSlicer::assignBanks()
{
    for (Tile& tile : _distinctTiles) {
        const QList<QRgb> tileColours = tile.image.colorTable();
        const int needed = int(tileColours.size());

        int chosen = -1;
        for (int b = 0; b < _banks.size() && chosen < 0; ++b) {
            const Bank& bank = _banks[b];
            const int slotCount = int(qMin(bank.used.size(), bank.colours.size()));
            const int free = int(bank.used.size()) - int(bank.used.count(true));
            int matches = 0;
            for (int s = 0; s < slotCount; ++s) {
                if (bank.used.testBit(s))
                    matches += int(tileColours.count(bank.colours[s]));
            }
            if (matches == needed || needed - matches <= free)
                chosen = b;
        }
        if (chosen < 0) {
            qWarning() << "Palette full!";
            return false;
        }

        Bank& bank = _banks[chosen];
        const int slotCount = int(qMin(bank.used.size(), bank.colours.size()));
        for (QRgb colour : tileColours) {
            bool placed = false;
            for (int s = 0; s < slotCount && !placed; ++s) {
                if (bank.used.testBit(s)) {
                    placed = bank.colours[s] == colour;
                } else {
                    bank.colours[s] = colour;
                    bank.used.setBit(s);
                    placed = true;
                }
            }
            if (!placed) {
                qWarning() << "Palette index out of range";
                return false;
            }
        }

        QImage image(tile.image.width(), tile.image.height(), QImage::Format_Indexed8);
        image.setColorTable(bank.colours);
        image.setColorCount(256);
        const QList<QRgb> table = image.colorTable();
        const QImage old = tile.image.convertToFormat(QImage::Format_Indexed8);
        const QList<QRgb> oldTable = old.colorTable();
        // Slot of each colour of the old table: the first equal table entry.
        std::array<uchar, 256> slotOf;
        slotOf.fill(0);
        for (int i = 0; i < oldTable.size() && i < 256; ++i)
            slotOf[size_t(i)] = uchar(qMax(int(table.indexOf(oldTable[i])), 0));
        for (int y = 0; y < old.height(); ++y) {
            const uchar* in = old.constScanLine(y);
            uchar* out = image.scanLine(y);
            for (int x = 0; x < old.width(); ++x)
                out[x] = in[x] < oldTable.size() ? slotOf[in[x]] : slotOf[0]; // read as colour 0
        }
        tile.image = image;
        tile.bank = chosen;
    }

    const QList<QRgb> all = colourTable();
    for (Tile& tile : _distinctTiles)
        tile.image.setColorTable(all);
    return true;
}

QList<QRgb> ImageSlicer::colourTable() const
{
    QList<QRgb> table;
    table.reserve(_banks.size() * BankSize);
    for (const Bank& bank : _banks)
        table.append(bank.colours);
    return table;
}

void ImageSlicer::sliceTiles()
{
    reset();
    NxImage next;
    next.setImage(_image);
    const QImage indexed = next.toIndexed();
    _colours = next.colours();

    const int across = qMin(_tilesAcross, indexed.width() / BlockSize);
    const int down = qMin(_tilesDown, indexed.height() / BlockSize);
    int handled = 0;
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            const QImage block = indexed.copy(column * BlockSize, row * BlockSize, BlockSize, BlockSize);
            std::array<QString, 8> hashes;
            hashes[0] = NxImage::imageHash(block);
            auto hit = _tileIds.constFind(hashes[0]);
            for (int t = 1; t < 8 && hit == _tileIds.constEnd(); ++t) {
                hashes[t] = NxImage::imageHash(orientation(block, t));
                hit = _tileIds.constFind(hashes[t]);
            }

            TileRef ref;
            if (hit != _tileIds.constEnd()) {
                ref = hit.value();
            } else {
                ref.index = int(_distinctTiles.size());
                _distinctTiles.append(Tile { ownColours(block), 0 });
                // A symmetric block looks the same in several orientations;
                // the lowest code is kept for it.
                for (int t = 0; t < 8; ++t) {
                    if (!_tileIds.contains(hashes[t]))
                        _tileIds.insert(hashes[t], TileRef { ref.index, t });
                }
            }
            _cells.append(ref);
            emit processed(handled++);
        }
    }
}
