#pragma once

#include <QBitArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class BlockStore;

// Working store of the importers that turn a picture into Next data: the
// distinct blocks of the picture (each kept once, whatever its orientation),
// which stored block every block position shows, and sixteen banks of sixteen
// colours that the map import packs the tiles into. Lives for one import.
class ImageSlicer : public QObject
{
    Q_OBJECT

public:
    static constexpr int BlockSize = 8;
    static constexpr int BankCount = 16;
    static constexpr int BankSize = 16;

    // One distinct block: its indexed image and, after assignBanks, its bank.
    struct Tile
    {
        QImage image;
        int bank = 0;
    };

    // One bank of the palette: which slots hold a colour of some tile, and the
    // 16 colours.
    struct Bank
    {
        QBitArray used;
        QList<QRgb> colours;
    };

    // A stored block and the orientation it is seen in: bit 0 flip, bit 1
    // mirror, bit 2 rotate (as NxImage::transformed takes them).
    struct TileRef
    {
        int index = 0;
        int transform = 0;
    };

    // The 64 pixel indexes of an 8x8 block of an indexed picture, a row to a
    // word with pixel x in bits 8x to 8x + 7: the exact key of the lookup
    // table (two different blocks never share one, as two hashes might).
    struct BlockKey
    {
        std::array<quint64, BlockSize> rows {};

        uchar pixel(int x, int y) const { return uchar(rows[size_t(y)] >> (8 * x)); }

        friend bool operator==(const BlockKey& a, const BlockKey& b)
        {
            quint64 difference = 0;
            for (size_t row = 0; row < BlockSize; ++row)
                difference |= a.rows[row] ^ b.rows[row];
            return difference == 0;
        }
        friend bool operator!=(const BlockKey& a, const BlockKey& b) { return !(a == b); }
    };

    explicit ImageSlicer(QImage image);
    ~ImageSlicer() override;

    // Empties the lookup table, the blocks and the cells; 16 banks of opaque
    // black with no slot used. The picture, the block counts and the colours
    // stay.
    void reset();

    // Puts every distinct tile into the first bank that can take its colours
    // and re-indexes its pixels to the bank's slots. False, with a log line,
    // when a tile fits no bank ("Palette full!") or runs past the bank's last
    // slot; the tiles handled until then keep their banks, the others keep
    // bank 0 and their own colours.
    bool assignBanks();

    // The 16 colours of every bank, bank 0 first: 256 colours after reset().
    QList<QRgb> colourTable() const;

    // Cuts the picture into 8x8 tiles as the map import stores them: reset(),
    // the picture's colours, one stored tile per distinct block (whatever its
    // orientation) with its own colours in order of first appearance, and one
    // cell per block position; processed() once per block. Banks are left to
    // assignBanks().
    void sliceTiles();

    // Takes the distinct blocks an importer cut itself; tileIds() enters
    // their orientations, keeping the lowest or the highest code of a
    // symmetric block, when first asked.
    void keepBlocks(BlockStore blocks, bool highestCodes);

    // The key of the block whose top-left pixel is (x, y) in an indexed
    // picture; the block must lie inside the picture.
    static BlockKey blockKey(const QImage& indexed, int x, int y);
    // The key of the block in the orientation a transform code gives (as
    // NxImage::transformed turns, mirrors and flips the block), and in all
    // eight, by code.
    static BlockKey oriented(const BlockKey& key, int transform);
    static std::array<BlockKey, 8> orientations(const BlockKey& key);

    // Field access for the importers, which fill the store themselves. The
    // lookup table of every orientation of every distinct block and the
    // tiles' images are made when first asked for.
    QHash<BlockKey, TileRef>& tileIds();
    const QHash<BlockKey, TileRef>& tileIds() const;
    const QImage& image() const { return _image; }
    int tilesAcross() const { return _tilesAcross; }
    void setTilesAcross(int across) { _tilesAcross = across; }
    int tilesDown() const { return _tilesDown; }
    void setTilesDown(int down) { _tilesDown = down; }
    QList<Tile>& distinctTiles();
    const QList<Tile>& distinctTiles() const;
    QList<Bank>& banks() { return _banks; }
    const QList<Bank>& banks() const { return _banks; }
    QList<TileRef>& cells() { return _cells; }
    const QList<TileRef>& cells() const { return _cells; }
    QList<QRgb>& colours() { return _colours; }
    const QList<QRgb>& colours() const { return _colours; }

signals:
    void processed(int progress);

private:
    // The distinct tiles as slicing finds them: 64 pixel indexes into the
    // tile's own colours, which are colours[end of the last tile .. end].
    struct OwnTiles
    {
        std::vector<BlockKey> pixels;
        std::vector<QRgb> colours;
        std::vector<quint32> ends;
    };

    void addOwnTile(const BlockKey& key, const QList<QRgb>& table);
    void enterTileIds() const;
    void makeTileImages() const;

    // Both stay pending until first asked for: most importers never read the
    // table, and a tile image is a few allocations of its own.
    mutable QHash<BlockKey, TileRef> _tileIds;
    mutable std::unique_ptr<BlockStore> _blocks;
    bool _highestCodes = false;
    mutable OwnTiles _ownTiles;
    mutable QList<Tile> _distinctTiles;
    QImage _image;
    int _tilesAcross = 0;
    int _tilesDown = 0;
    QList<Bank> _banks;
    QList<TileRef> _cells;
    QList<QRgb> _colours;
};

size_t qHash(const ImageSlicer::BlockKey& key, size_t seed = 0) noexcept;
