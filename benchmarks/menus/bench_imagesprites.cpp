// Importing an image as sprites with a palette made from the image (2048 x 2048
// unless sizes are given, "N" or "WxH" in multiples of 16; 16,384 pieces at
// the default), with none, half or all of the pieces repeating an earlier one
// in some orientation. Our time snaps the image to Next colours, indexes it,
// looks the repeats up and fills a new bank and its palette; the time with
// the PNG decode is printed below it.
//
// The floor does the same job in one pass over the pixels (each channel's
// Next level from a table, a colour's index from a 512-entry table filled in
// order of first appearance) and one over the pieces: a 64-bit hash of each
// piece as it stands, looked up among the hashes of all eight orientations
// of the sprites kept so far (a hit is confirmed byte for byte); a new piece
// is copied out once and its eight orientations hashed. The benchmark fails
// when the bank's sprites or palette differ from the floor's.

#include "common/benchtimer.h"
#include "menus/formats/imagespriteimport.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int PieceSide = 16;
constexpr int PieceBytes = PieceSide * PieceSide;
constexpr int Runs = 3;

// The eight turns and reflections of a 16 x 16 piece, as the source byte of
// each output byte: k & 3 quarter turns clockwise, then a left-right mirror
// when k & 4.
using Orientations = std::array<std::array<quint8, PieceBytes>, 8>;

const Orientations& orientations()
{
    static const Orientations table = [] {
        Orientations t {};
        for (int k = 0; k < 8; ++k) {
            for (int y = 0; y < PieceSide; ++y) {
                for (int x = 0; x < PieceSide; ++x) {
                    int sx = k & 4 ? PieceSide - 1 - x : x;
                    int sy = y;
                    // A clockwise quarter turn takes (x, y) from (y, 15 - x).
                    for (int turn = 0; turn < (k & 3); ++turn) {
                        const int turnedX = sy;
                        sy = PieceSide - 1 - sx;
                        sx = turnedX;
                    }
                    t[size_t(k)][size_t(y * PieceSide + x)] = quint8(sy * PieceSide + sx);
                }
            }
        }
        return t;
    }();
    return table;
}

void orient(const uchar* piece, int k, uchar* out)
{
    const auto& sources = orientations()[size_t(k)];
    for (int i = 0; i < PieceBytes; ++i)
        out[i] = piece[sources[size_t(i)]];
}

// Next colours: every channel a multiple of 32.
QRgb colour(int n)
{
    return qRgb((n & 7) * 32, (n >> 3 & 7) * 32, (n >> 6 & 3) * 64);
}

// The test image as indexes, with which pieces are new: repeats percent of
// the pieces after the first are an earlier new piece in a random orientation.
struct Sheet
{
    int across;
    int down;
    int width;
    std::vector<uchar> indexes;
    int uniqueCount = 0;

    Sheet(const QSize& size, int repeats)
        : across(size.width() / PieceSide)
        , down(size.height() / PieceSide)
        , width(size.width())
        , indexes(size_t(size.width()) * size_t(size.height()))
    {
        QRandomGenerator random(uint(repeats) + 1);
        std::vector<int> uniques;
        std::array<uchar, PieceBytes> piece;
        std::array<uchar, PieceBytes> turned;
        for (int p = 0; p < across * down; ++p) {
            const bool repeat = p > 0 && int(random.bounded(100)) < repeats;
            if (repeat) {
                const int from = uniques[size_t(random.bounded(int(uniques.size())))];
                read(from, piece.data());
                orient(piece.data(), int(random.bounded(8)), turned.data());
            } else {
                for (uchar& byte : turned)
                    byte = uchar(random.bounded(256));
                uniques.push_back(p);
            }
            write(p, turned.data());
        }
        uniqueCount = int(uniques.size());
    }

    uchar* at(int p, int y)
    {
        return &indexes[size_t((p / across * PieceSide + y) * width + p % across * PieceSide)];
    }

    void read(int p, uchar* out)
    {
        for (int y = 0; y < PieceSide; ++y)
            std::memcpy(out + y * PieceSide, at(p, y), PieceSide);
    }

    void write(int p, const uchar* in)
    {
        for (int y = 0; y < PieceSide; ++y)
            std::memcpy(at(p, y), in + y * PieceSide, PieceSide);
    }

    QImage image() const
    {
        const int height = int(indexes.size()) / width;
        QImage result(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = colour(indexes[size_t(y) * size_t(width) + size_t(x)]);
        }
        return result;
    }
};

quint64 hashPiece(const uchar* piece)
{
    quint64 h = 0x243F6A8885A308D3ull;
    for (int i = 0; i < PieceBytes; i += 8) {
        quint64 word;
        std::memcpy(&word, piece + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    return h;
}

// The floor's import: the palette's colours and the kept pieces.
struct FloorImport
{
    std::vector<QRgb> colours;
    std::vector<uchar> sprites;
    bool tooManyColours = false;

    void run(const QImage& image)
    {
        // The Next's eight levels of a channel, and each 8-bit value's
        // nearest (the lower on a tie).
        static const int channel[8] = { 0, 37, 73, 110, 146, 183, 219, 255 };
        int level[256];
        for (int v = 0, l = 0; v < 256; ++v) {
            while (l < 7 && channel[l + 1] - v < v - channel[l])
                ++l;
            level[v] = l;
        }
        const int width = image.width();
        const int height = image.height();
        colours.clear();
        sprites.clear();
        tooManyColours = false;
        int slot[512];
        std::fill_n(slot, 512, -1);
        std::vector<uchar> indexes(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* out = indexes.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                const int r = level[qRed(line[x])];
                const int g = level[qGreen(line[x])];
                const int b = level[qBlue(line[x])];
                int& index = slot[(r << 6) | (g << 3) | b];
                if (index < 0) {
                    index = int(colours.size());
                    colours.push_back(qRgb(channel[r], channel[g], channel[b]));
                }
                out[x] = uchar(index);
            }
        }
        tooManyColours = colours.size() > 256;
        cut(indexes, width / PieceSide, height / PieceSide, width);
    }

private:
    struct Entry
    {
        quint64 hash;
        quint32 ref; // sprite * 8 + orientation; ~0 when empty
    };

    void cut(const std::vector<uchar>& indexes, int across, int down, int width)
    {
        size_t capacity = 16;
        while (capacity < size_t(across) * size_t(down) * 16)
            capacity *= 2;
        std::vector<Entry> table(capacity, Entry { 0, ~0u });
        const size_t mask = capacity - 1;
        uchar piece[PieceBytes];
        uchar turned[PieceBytes];
        for (int r = 0; r < down; ++r) {
            for (int c = 0; c < across; ++c) {
                for (int y = 0; y < PieceSide; ++y)
                    std::memcpy(piece + y * PieceSide,
                                indexes.data() + size_t(r * PieceSide + y) * size_t(width)
                                    + size_t(c) * PieceSide,
                                PieceSide);
                const quint64 hash = hashPiece(piece);
                bool repeat = false;
                for (size_t i = hash & mask; table[i].ref != ~0u && !repeat; i = (i + 1) & mask) {
                    if (table[i].hash != hash)
                        continue;
                    orient(sprites.data() + size_t(table[i].ref >> 3) * PieceBytes, int(table[i].ref & 7),
                           turned);
                    repeat = std::memcmp(turned, piece, PieceBytes) == 0;
                }
                if (repeat)
                    continue;
                const quint32 n = quint32(sprites.size() / PieceBytes);
                sprites.insert(sprites.end(), piece, piece + PieceBytes);
                for (int k = 0; k < 8; ++k) {
                    orient(piece, k, turned);
                    const quint64 turnedHash = hashPiece(turned);
                    size_t i = turnedHash & mask;
                    while (table[i].ref != ~0u)
                        i = (i + 1) & mask;
                    table[i] = Entry { turnedHash, n * 8 + quint32(k) };
                }
            }
        }
    }
};

// Whether the bank holds the floor's sprites and its palette the floor's
// colours (black after them).
bool sameImport(const SpriteBank& bank, const FloorImport& floor)
{
    const QImage& sheet = bank.sheet();
    if (bank.spriteCount() != int(floor.sprites.size() / PieceBytes) || sheet.width() != PieceSide)
        return false;
    for (int y = 0; y < sheet.height(); ++y)
        if (std::memcmp(sheet.constScanLine(y), floor.sprites.data() + size_t(y) * PieceSide, PieceSide) != 0)
            return false;
    const Palette& palette = *bank.palette();
    for (int i = 0; i < 256; ++i) {
        const QRgb expected = i < int(floor.colours.size()) ? floor.colours[size_t(i)] : qRgb(0, 0, 0);
        if (palette.colour(i).rgb() != expected)
            return false;
    }
    return true;
}

bool measure(const QSize& size, int repeats, const QTemporaryDir& dir)
{
    const Sheet sheet(size, repeats);
    const QImage image = sheet.image();
    const QString file = dir.filePath(QString("sheet_%1.png").arg(repeats));
    if (!image.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }

    const QString name
        = QStringLiteral("%1x%2 repeats %3% ").arg(size.width()).arg(size.height()).arg(repeats, 3);
    double ours = std::numeric_limits<double>::max();
    bool same = true;
    FloorImport floor;
    floor.run(image);
    if (floor.tooManyColours) {
        std::fprintf(stderr, "%s: more than 256 colours, which the floor does not handle\n",
                     qPrintable(name));
        return false;
    }
    for (int run = 0; run < Runs; ++run) {
        Project project;
        QPointer<SpriteBank> bank;
        ours = std::min(
            ours, BenchTimer::onceMs([&] { bank = ImageSpriteImport::fromImage(project, "sheet", image); }));
        same = same && bank && sameImport(*bank, floor);
    }
    const double floorTime = BenchTimer::bestMs(Runs, [&] { floor.run(image); });
    const int sprites = int(floor.sprites.size() / PieceBytes);
    BenchTimer::report(name + QStringLiteral("(%1 sprites)").arg(sprites), ours, floorTime, 52);
    const double decoded = BenchTimer::onceMs([&] {
        Project project;
        ImageSpriteImport::run(project, nullptr, file, ImageSpriteImport::ImagePalette, QUuid());
    });
    std::printf("  with the PNG decode %.2f ms\n", decoded);
    if (sprites != sheet.uniqueCount)
        std::fprintf(stderr, "%s: the sheet was made with %d sprites, the floor kept %d\n", qPrintable(name),
                     sheet.uniqueCount, sprites);
    if (!same)
        std::fprintf(stderr, "%s: the bank's sprites or palette differ from the floor's\n", qPrintable(name));
    return same && sprites == sheet.uniqueCount;
}

} // namespace

int main(int argc, char** argv)
{
    const char* usage = "[N | WxH ...] (image size, multiples of 16)";
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(2048, 2048) }, usage);
    for (const QSize& size : sizes) {
        if (size.width() % PieceSide != 0 || size.height() % PieceSide != 0) {
            std::fprintf(stderr, "%s: not a multiple of 16: %dx%d\nusage: %s %s\n", argv[0], size.width(),
                         size.height(), argv[0], usage);
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    bool ok = true;
    for (const QSize& size : sizes)
        for (int repeats : { 0, 50, 100 })
            ok = measure(size, repeats, dir) && ok;
    return ok ? BenchTimer::goalsStatus() : 1;
}
