/*
 * Reduces images to the 9-bit colour grid and turns them into 8-bit indexed ones. setImage snaps
 * every pixel and collects the distinct colours in order of first appearance; toIndexed then uses
 * that order as the colour table, while remap matches the snapped pixels to a given palette
 * instead. LineIndexer does the snapping and numbering line by line without a stored image. All of
 * them share one set of channel tables, and a colour's three levels give its slot in a flat lookup
 * table.
 */
#include "model/nximage.h"

#include "model/palette.h"

#include <QCryptographicHash>
#include <QHash>
#include <QtDebug>

#include <array>
#include <limits>
#include <vector>

namespace {

// Snapped colours are the 9-bit colours of the Next, so every colour of a
// converted image has one slot in a table of 8^3 entries.
constexpr int LevelCount = 8;
constexpr int KeyCount = LevelCount * LevelCount * LevelCount;

struct ChannelTables
{
    std::array<uchar, 256> snapped; // snapped channel value
    std::array<uchar, 256> level; // level (0..7) of the snapped value
    std::array<int, 256> levelOfValue; // level of a value that is on the grid, else -1

    ChannelTables()
    {
        // -1 marks the values off the grid; the loop below then overwrites the eight that lie on
        // it.
        levelOfValue.fill(-1);
        for (int k = 0; k < LevelCount; ++k)
            levelOfValue[Palette::levelToChannel(k)] = k;
        for (int v = 0; v < 256; ++v) {
            level[v] = uchar(Palette::nearestLevel(v));
            snapped[v] = uchar(Palette::levelToChannel(level[v]));
        }
    }
};

const ChannelTables& channelTables()
{
    static const ChannelTables tables;
    return tables;
}

// Table slot of a colour that lies on the grid, or -1.
inline int gridKey(const ChannelTables& t, QRgb rgb)
{
    const int r = t.levelOfValue[qRed(rgb)];
    const int g = t.levelOfValue[qGreen(rgb)];
    const int b = t.levelOfValue[qBlue(rgb)];
    if (r < 0 || g < 0 || b < 0)
        return -1;
    // Reads the three levels as base-8 digits: levels 7, 0, 3 give (7 * 8 + 0) * 8 + 3 = 451, and
    // the highest slot is 511.
    return (r * LevelCount + g) * LevelCount + b;
}

// Maps an RGB value to a small number: a flat table for colours on the grid
// (every pixel of a converted image), a hash for anything else.
class ColourLookup
{
public:
    ColourLookup()
        : _slots(KeyCount, -1)
    { }

    int find(const ChannelTables& t, QRgb rgb) const
    {
        const int key = gridKey(t, rgb);
        if (key >= 0)
            return _slots[key];
        // The alpha byte is masked off here and in insert, so a colour is found whatever its
        // alpha. -1 means not inserted yet, so stored values must not be negative.
        return _other.value(rgb & 0xFFFFFF, -1);
    }

    void insert(const ChannelTables& t, QRgb rgb, int value)
    {
        const int key = gridKey(t, rgb);
        if (key >= 0)
            _slots[key] = value;
        else
            _other.insert(rgb & 0xFFFFFF, value);
    }

private:
    std::vector<int> _slots;
    QHash<QRgb, int> _other;
};

} // namespace

NxImage::NxImage(QObject* parent)
    : QObject(parent)
{ }

NxImage::~NxImage() = default;

void NxImage::setImage(QImage image)
{
    // The loops here and in toIndexed and remap read each line as QRgb values, which needs 32-bit
    // pixels.
    _image = image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32, Qt::NoFormatConversion);
    _colours.clear();

    const ChannelTables& t = channelTables();
    std::vector<bool> seen(KeyCount, false);
    const int width = _image.width();
    const int height = _image.height();
    for (int y = 0; y < height; ++y) {
        // The non-const scanLine detaches the shared pixel data first, so the caller's image keeps
        // its own colours.
        auto* line = reinterpret_cast<QRgb*>(_image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            const int r = t.level[qRed(p)];
            const int g = t.level[qGreen(p)];
            const int b = t.level[qBlue(p)];
            const QRgb c = qRgb(t.snapped[qRed(p)], t.snapped[qGreen(p)], t.snapped[qBlue(p)]);
            const int key = (r * LevelCount + g) * LevelCount + b;
            // Only the first pixel of each snapped colour adds an entry, so `_colours` has no
            // duplicates and at most 512 entries.
            if (!seen[key]) {
                seen[key] = true;
                _colours.append(c);
            }
            line[x] = c;
        }
    }
}

bool NxImage::load(const QString& fileName)
{
    QImage image;
    // A failed load returns before setImage, leaving the previous image and colours in place.
    if (!image.load(fileName))
        return false;
    setImage(image);
    return true;
}

NxImage::LineIndexer::LineIndexer()
    : _indexOfKey(KeyCount, -1)
{ }

// Takes unsnapped pixels. The numbering carries over from call to call, so feeding one indexer an
// image's lines from top to bottom gives the same indices as setImage followed by toIndexed.
void NxImage::LineIndexer::index(const QRgb* line, int width, uchar* out)
{
    const ChannelTables& t = channelTables();
    for (int x = 0; x < width; ++x) {
        const QRgb p = line[x];
        const int key = (t.level[qRed(p)] * LevelCount + t.level[qGreen(p)]) * LevelCount + t.level[qBlue(p)];
        // A reference, so that giving a new colour its index also records it in the table for
        // later pixels.
        int& index = _indexOfKey[size_t(key)];
        if (index < 0) {
            index = int(_colours.size());
            _colours.append(qRgb(t.snapped[qRed(p)], t.snapped[qGreen(p)], t.snapped[qBlue(p)]));
        }
        // As in toIndexed: colours past the 256th have no entry in the table.
        out[x] = index < 256 ? uchar(index) : 0;
    }
}

QImage NxImage::toIndexed() const
{
    QImage result(_image.size(), QImage::Format_Indexed8);
    if (result.isNull())
        return result;
    QList<QRgb> table = _colours.mid(0, 256);
    // Pads the table with transparent black to a full 256 entries, so every value a byte can hold
    // has a colour.
    table.resize(256, qRgba(0, 0, 0, 0));
    result.setColorTable(table);

    const ChannelTables& t = channelTables();
    ColourLookup lookup;
    // Colours past the 256th are entered too, so that they are found below and told apart from
    // missing ones.
    for (int i = 0; i < _colours.size(); ++i)
        lookup.insert(t, _colours.at(i), i);

    const int width = _image.width();
    const int height = _image.height();
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(_image.constScanLine(y));
        uchar* dst = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int index = lookup.find(t, src[x]);
            if (index < 0) {
                qInfo() << "not found";
                dst[x] = 0;
            } else {
                // Colours past the 256th have no entry in the table; they get
                // index 0 rather than an undefined value.
                dst[x] = index < 256 ? uchar(index) : 0;
            }
        }
    }
    return result;
}

QImage NxImage::remap(QPointer<Palette> palette) const
{
    if (!palette)
        return QImage();
    QImage result(_image.size(), QImage::Format_Indexed8);
    result.setColorTable(palette->colourTable());
    if (_image.isNull())
        return result;

    QRgb entries[Palette::EntryCount];
    // The palette is read once up front, so the search for each new colour works on a plain array.
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[i] = palette->colour(i).rgba();

    // An exact match wins, the lowest index first. Otherwise the entry with the smallest squared
    // RGB distance is taken: from red 255 to red 219, with green and blue equal, that is 36 * 36 =
    // 1296.
    auto choose = [&entries](QRgb pixel) {
        // Pixels are compared as opaque, so an entry that isn't opaque can't match exactly. It can
        // still be chosen as the nearest, since the distance leaves alpha out.
        const QRgb target = pixel | 0xFF000000u;
        for (int i = 0; i < Palette::EntryCount; ++i) {
            if (entries[i] == target)
                return i;
        }
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < Palette::EntryCount; ++i) {
            const int dr = qRed(entries[i]) - qRed(target);
            const int dg = qGreen(entries[i]) - qGreen(target);
            const int db = qBlue(entries[i]) - qBlue(target);
            const int distance = dr * dr + dg * dg + db * db;
            // Strictly less, so the lowest index wins among equally near entries.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    };

    const ChannelTables& t = channelTables();
    // Remembers the entry chosen for each colour, so the palette is searched once per distinct
    // colour rather than once per pixel.
    ColourLookup cache;
    const int width = _image.width();
    const int height = _image.height();
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(_image.constScanLine(y));
        uchar* dst = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int index = cache.find(t, src[x]);
            if (index < 0) {
                index = choose(src[x]);
                cache.insert(t, src[x], index);
            }
            dst[x] = uchar(index);
        }
    }
    return result;
}

QString NxImage::imageHash(QImage image)
{
    // Covers the pixel bytes as stored, not the dimensions, format or colour table. Hashes are
    // comparable only between images of the same format.
    const QByteArrayView bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Turns a quarter clockwise first, then flips and mirrors the turned image; the order matters, as
// flipping before the turn would give another result.
QImage NxImage::transformed(QImage image, bool rotate, bool flip, bool mirror)
{
    QImage turned = image;
    if (rotate && !image.isNull()) {
        const int width = image.width();
        const int height = image.height();
        turned = QImage(height, width, image.format());
        // Indexed pixels are copied as indices, so they need the same table to keep their colours.
        turned.setColorTable(image.colorTable());
        const int depth = image.depth();
        for (int y = 0; y < height; ++y) {
            // Source row y becomes column height - 1 - y, and source column x becomes row x. In an
            // image 3 wide and 2 high, the top left pixel (0, 0) goes to (1, 0), the top right of
            // the turned one.
            const int tx = height - 1 - y;
            if (depth == 8) {
                const uchar* src = image.constScanLine(y);
                for (int x = 0; x < width; ++x)
                    turned.scanLine(x)[tx] = src[x];
            } else if (depth == 32) {
                const auto* src = reinterpret_cast<const quint32*>(image.constScanLine(y));
                for (int x = 0; x < width; ++x)
                    reinterpret_cast<quint32*>(turned.scanLine(x))[tx] = src[x];
            } else if (image.colorCount() > 0) {
                // Indexed images of other depths, such as 1 bit, pack several pixels into a byte,
                // so they are copied pixel by pixel as indices.
                for (int x = 0; x < width; ++x)
                    turned.setPixel(tx, x, uint(image.pixelIndex(x, y)));
            } else {
                // The remaining depths have no colour table and go through QColor, which is slower
                // but independent of the pixel layout.
                for (int x = 0; x < width; ++x)
                    turned.setPixelColor(tx, x, image.pixelColor(x, y));
            }
        }
    }
    // Qt takes the horizontal direction first: `mirror` swaps left and right, `flip` swaps top and
    // bottom.
    return turned.mirrored(mirror, flip);
}
