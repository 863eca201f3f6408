// Importing a picture as a map with ImageMapImport::run (cutting, banks, and
// the palette, tile set and map made from them, or the refusal of a picture
// needing more than 512 tiles, which comes at the 513th distinct tile),
// against the least work for the same answer:
// one pass snapping every pixel to the Next's colours and numbering them in
// order of first appearance (the floor's own code, from the Next's channel
// levels), one pass over the indexed picture with each block's 64 raw pixel
// indexes as an exact key in a flat table of one entry per distinct block (a
// block is found by looking up its orientations, turned and mirrored on the
// raw bytes), and the banks fitted in one pass over the tiles' colour sets,
// giving the palette, tile pixels and cells as plain arrays. The floor's
// items are made through the model from those arrays after its timing, only
// to be compared: the floor's figure is the cutting alone. Both give the same
// refusal, or the same palette, tiles (images and banks) and cells, which is
// checked.
//
// Pictures: 512 distinct blocks then their repeats in any orientation (the
// import's usual case), and 0 %, 50 % and 95 % repeated blocks over 16
// colours, as the slicer benchmark cuts them. The whole command as the user
// meets it (the file read, the progress box stepped once a cell) is printed
// beside for the first picture.

#include "common/benchblocks.h"
#include "common/benchtimer.h"
#include "model/nximage.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "shell/project/imagemapimport.h"
#include "shell/project/mapimportprogress.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace BenchBlocks;

constexpr int Runs = 5;
constexpr double Goal = 3.0;
constexpr int DistinctTiles = 512;

// The first 512 cells random tiles over four colours (distinct in every
// orientation), every later cell one of them in a random orientation.
QImage makeUsualPicture(const QSize& size)
{
    const QList<QRgb> colours { qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 146, 255), qRgb(255, 255, 255) };
    QRandomGenerator random(3);
    QList<QImage> uniques;
    const int across = size.width() / 8;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colours[0]);
    for (int cell = 0; cell < across * (size.height() / 8); ++cell) {
        QImage tile(8, 8, QImage::Format_RGB32);
        if (cell < DistinctTiles) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    tile.setPixel(x, y, colours[int(random.bounded(4))]);
            uniques << tile;
        } else {
            const int t = int(random.bounded(8));
            tile = NxImage::transformed(uniques[int(random.bounded(DistinctTiles))], t & 4, t & 1, t & 2);
        }
        for (int y = 0; y < 8; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(tile.constScanLine(y)), 8,
                        reinterpret_cast<QRgb*>(picture.scanLine((cell / across) * 8 + y))
                            + (cell % across) * 8);
    }
    return picture;
}

// One exact key per distinct block, open addressing over hashes.
class Blocks
{
public:
    Blocks()
        : _slots(1024, -1)
    { }

    int find(const Block& key) const
    {
        for (size_t s = size_t(mix(key)) & (_slots.size() - 1);; s = (s + 1) & (_slots.size() - 1)) {
            if (_slots[s] < 0 || _blocks[size_t(_slots[s])] == key)
                return _slots[s];
        }
    }
    void add(const Block& key)
    {
        if ((_blocks.size() + 1) * 2 > _slots.size()) {
            _slots.assign(_slots.size() * 2, -1);
            for (size_t i = 0; i < _blocks.size(); ++i)
                place(_blocks[i], int(i));
        }
        place(key, int(_blocks.size()));
        _blocks.push_back(key);
    }
    const Block& at(int index) const { return _blocks[size_t(index)]; }
    int size() const { return int(_blocks.size()); }

private:
    void place(const Block& key, int index)
    {
        size_t s = size_t(mix(key)) & (_slots.size() - 1);
        while (_slots[s] >= 0)
            s = (s + 1) & (_slots.size() - 1);
        _slots[s] = index;
    }
    std::vector<int> _slots;
    std::vector<Block> _blocks;
};

struct Cell
{
    int index;
    int transform;
};

// The floor's answer: the refusal, or the banks' colours, every tile's bank
// and pixels, and the cells.
struct FloorCut
{
    QString refusal;
    int across = 0;
    int down = 0;
    std::array<std::array<QRgb, 16>, 16> bankColours;
    std::vector<int> tileBank;
    std::vector<std::array<uchar, 64>> tilePixels;
    std::vector<Cell> cells;
};

FloorCut floorCut(const QImage& picture, const Levels& levels)
{
    FloorCut result;
    const int width = picture.width();
    const int height = picture.height();
    std::vector<uchar> indexed(size_t(width) * size_t(height));
    NextColours colours(levels);
    for (int y = 0; y < height; ++y)
        colours.indexLine(reinterpret_cast<const QRgb*>(picture.constScanLine(y)),
                          indexed.data() + size_t(y) * size_t(width), width);
    const std::vector<QRgb>& table = colours.colours();
    if (table.size() > 256) {
        result.refusal = QStringLiteral("too many colours");
        return result;
    }
    const int across = width / 8;
    const int down = height / 8;
    result.across = across;
    result.down = down;

    Blocks blocks;
    std::vector<Cell>& cells = result.cells;
    cells.reserve(size_t(across) * size_t(down));
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            Block block;
            for (int y = 0; y < 8; ++y)
                block[size_t(y)] = qFromLittleEndian<quint64>(indexed.data()
                                                              + size_t(by * 8 + y) * size_t(width) + bx * 8);
            const std::array<Block, 8> seen = orientationsOf(block);
            int found = -1;
            for (size_t t = 0; t < 8 && found < 0; ++t)
                found = blocks.find(seen[t]);
            if (found < 0) {
                // The import refuses at the first block past the limit,
                // naming that count, and cuts nothing after it.
                if (blocks.size() == DistinctTiles) {
                    result.refusal
                        = QStringLiteral(
                              "Cannot import the image as it would need more than 512 tiles\n%1 required")
                              .arg(DistinctTiles + 1);
                    return result;
                }
                cells.push_back(Cell { blocks.size(), 0 });
                blocks.add(block);
                continue;
            }
            // Where two orientations of the stored block look the same, the
            // later code stands.
            const std::array<Block, 8> shown = orientationsOf(blocks.at(found));
            int code = 7;
            while (shown[size_t(code)] != block)
                --code;
            cells.push_back(Cell { found, code });
        }
    }
    // Banks: each a prefix of used slots; a tile goes to the first bank that
    // holds its colours or has room for the rest.
    std::array<std::array<QRgb, 16>, 16>& bankColours = result.bankColours;
    for (auto& bank : bankColours)
        bank.fill(qRgba(0, 0, 0, 255));
    std::array<int, 16> used {};
    std::vector<int>& tileBank = result.tileBank;
    tileBank.resize(size_t(blocks.size()));
    std::vector<std::array<uchar, 64>>& tilePixels = result.tilePixels;
    tilePixels.resize(size_t(blocks.size()));
    for (int i = 0; i < blocks.size(); ++i) {
        // The tile's own colours in order of first appearance.
        std::array<int, 256> ownSlot;
        ownSlot.fill(-1);
        QRgb own[64];
        int ownCount = 0;
        std::array<uchar, 64> pixels;
        for (int p = 0; p < 64; ++p) {
            const int index = int((blocks.at(i)[size_t(p / 8)] >> (8 * (p % 8))) & 0xFF);
            if (ownSlot[size_t(index)] < 0) {
                ownSlot[size_t(index)] = ownCount;
                own[ownCount++] = table[index];
            }
            pixels[size_t(p)] = uchar(ownSlot[size_t(index)]);
        }
        int chosen = 0;
        std::array<int, 64> slotOf {};
        for (; chosen < 16; ++chosen) {
            int matches = 0;
            for (int c = 0; c < ownCount; ++c)
                for (int s = 0; s < used[size_t(chosen)]; ++s)
                    matches += bankColours[size_t(chosen)][size_t(s)] == own[c] ? 1 : 0;
            if (matches == ownCount || ownCount - matches <= 16 - used[size_t(chosen)])
                break;
        }
        if (chosen == 16) {
            result.refusal = QStringLiteral(
                "Cannot import the image as its colours do not fit in sixteen palette banks of 16");
            return result;
        }
        auto& bank = bankColours[size_t(chosen)];
        for (int c = 0; c < ownCount; ++c) {
            int s = 0;
            while (s < used[size_t(chosen)] && bank[size_t(s)] != own[c])
                ++s;
            if (s == used[size_t(chosen)])
                bank[size_t(used[size_t(chosen)]++)] = own[c];
            slotOf[size_t(c)] = s;
        }
        for (int p = 0; p < 64; ++p)
            tilePixels[size_t(i)][size_t(p)] = uchar(slotOf[pixels[size_t(p)]] + chosen * 16);
        tileBank[size_t(i)] = chosen;
    }

    return result;
}

// The floor's items, made through the model from its arrays outside its
// timing, for the comparison: the refusal, or nothing.
QString floorItems(const FloorCut& cut, Project* project)
{
    if (!cut.refusal.isEmpty())
        return cut.refusal;
    const auto& bankColours = cut.bankColours;
    const auto& tileBank = cut.tileBank;
    const auto& tilePixels = cut.tilePixels;
    const auto& cells = cut.cells;
    const int across = cut.across;
    const int down = cut.down;
    Palette colours;
    for (int b = 0; b < 16; ++b)
        for (int s = 0; s < 16; ++s)
            colours.setColour(b * 16 + s, QColor::fromRgb(bankColours[size_t(b)][size_t(s)]));
    const QString name = QStringLiteral("bench");
    Palette* palette = project->createPalette(CreateAction::BlankPalette, name, QUuid());
    palette->setEntries(colours.entries());
    TileSet* tileSet = project->createTileSet(name, palette->id());
    const QList<QRgb> shown = palette->colourTable();
    for (int i = 0; i < int(tilePixels.size()); ++i) {
        QImage image(8, 8, QImage::Format_Indexed8);
        image.setColorTable(shown);
        for (int y = 0; y < 8; ++y)
            std::copy_n(tilePixels[size_t(i)].begin() + y * 8, 8, image.scanLine(y));
        Tile* tile = tileSet->tile(i);
        tile->setPaletteOffset(tileBank[size_t(i)]);
        tile->setImage(image);
        tileSet->notifyImageChanged(i);
    }
    Map* map = project->createMap(name, tileSet->id(), QSize(across, down));
    TileMap* layer = map->tileMap();
    TileMap::Rows rows = layer->tiles();
    for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
            const Cell& cell = cells[size_t(y * across + x)];
            // A cell of its own naming the tile of its number, with no key
            // of the cell the new map had there.
            TileMap::TileData& data = rows[y][x];
            data = layer->withTile(TileMap::TileData(), cell.index);
            data.rotate = (cell.transform & 4) != 0;
            data.flip = (cell.transform & 1) != 0;
            data.mirror = (cell.transform & 2) != 0;
            data.paletteOffset = tileBank[size_t(cell.index)];
            data.visible = true;
        }
    }
    map->tileMap()->setTiles(rows);
    return QString();
}

// The project's one item of a kind, or null.
template<typename T> const T* onlyItem(const QHash<QUuid, QPointer<T>>& items)
{
    return items.size() == 1 ? items.cbegin().value().data() : nullptr;
}

// Cells of two projects name their tiles by keys of their own: they are
// compared as a save writes them.
bool sameAsWritten(const TileMap& layerA, const TileMap& layerB)
{
    const TileMap::Rows& a = layerA.tiles();
    const TileMap::Rows& b = layerB.tiles();
    if (a.size() != b.size() || layerA.size() != layerB.size())
        return false;
    for (qsizetype y = 0; y < a.size(); ++y) {
        if (a.at(y).size() != b.at(y).size())
            return false;
        for (qsizetype x = 0; x < a.at(y).size(); ++x) {
            char first[TileMap::CellRecordBytes];
            char second[TileMap::CellRecordBytes];
            TileMap::writeCellRecord(first, a.at(y).at(x), layerA.numberAt(int(x), int(y)));
            TileMap::writeCellRecord(second, b.at(y).at(x), layerB.numberAt(int(x), int(y)));
            if (std::memcmp(first, second, sizeof first) != 0)
                return false;
        }
    }
    return true;
}

bool sameImport(const MapImportResult& ours, const QString& refusal, const Project& floorProject)
{
    if (ours.reason != refusal)
        return false;
    if (!refusal.isEmpty())
        return true;
    const Palette* palette = onlyItem(floorProject.palettes());
    const TileSet* tileSet = onlyItem(floorProject.tileSets());
    const Map* map = onlyItem(floorProject.maps());
    if (!ours.succeeded() || palette == nullptr || tileSet == nullptr || map == nullptr
        || ours.palette->entries() != palette->entries() || ours.tileSet->tileCount() != tileSet->tileCount()
        || !sameAsWritten(*ours.map->tileMap(), *map->tileMap()))
        return false;
    for (int i = 0; i < tileSet->tileCount(); ++i) {
        const Tile* a = ours.tileSet->tile(i);
        const Tile* b = tileSet->tile(i);
        if (a->paletteOffset() != b->paletteOffset() || (a->image() == nullptr) != (b->image() == nullptr)
            || (a->image() != nullptr && *a->image() != *b->image()))
            return false;
    }
    return true;
}

bool measure(const QSize& size, const QImage& picture, const QString& label)
{
    MapImportResult result;
    std::unique_ptr<Project> ourProject;
    const double ours = BenchTimer::bestMs(Runs, [&] {
        ourProject = std::make_unique<Project>();
        result = ImageMapImport(ourProject.get()).run(picture, QStringLiteral("bench"));
    });
    const Levels levels = nextLevels();
    FloorCut cut;
    const double floor = BenchTimer::bestMs(Runs, [&] { cut = floorCut(picture, levels); });
    std::unique_ptr<Project> floorProject = std::make_unique<Project>();
    QString refusal;
    const double items = BenchTimer::onceMs([&] { refusal = floorItems(cut, floorProject.get()); });
    const double conversion = BenchTimer::bestMs(Runs, [&] {
        NxImage next;
        next.setImage(picture);
        next.toIndexed();
    });
    BenchTimer::reportGoal(QStringLiteral("import %1x%2 %3").arg(size.width()).arg(size.height()).arg(label),
                           ours, floor, Goal);
    const QString outcome = result.succeeded() ? QStringLiteral("imported")
                                               : QString(result.reason).replace(QLatin1Char('\n'), ' ');
    std::printf("    %s; our conversion (NxImage) alone %.3f ms; the floor's items made through the model "
                "%.3f ms\n",
                qPrintable(outcome), conversion, items);
    if (!sameImport(result, refusal, *floorProject)) {
        std::printf("    MISMATCH: the import differs from the floor's\n");
        return false;
    }
    return true;
}

// The whole command as the user meets it, for information: no floor.
void measureFromFile(const QImage& picture, const QString& folder)
{
    const QString path = folder + QStringLiteral("/bench.png");
    picture.save(path);
    const double decode = BenchTimer::bestMs(Runs, [&] { QImage(path).isNull(); });
    const double withBox = BenchTimer::bestMs(Runs, [&] {
        Project project;
        MapImportProgress::run(
            &project, path, [](const QString& reason) { std::printf("refused: %s\n", qPrintable(reason)); });
    });
    std::printf("    from the file with the progress box %.3f ms (decoding alone %.3f ms)\n", withBox,
                decode);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<QSize> sizes
        = BenchTimer::sizes(argc, argv, { QSize(512, 512), QSize(1024, 1024), QSize(2048, 2048) });
    QTemporaryDir folder;
    // One untimed import first, so that no first-use cost of Qt lands in a
    // measurement.
    {
        Project project;
        ImageMapImport(&project).run(makeUsualPicture(QSize(64, 8)), QStringLiteral("warm-up"));
    }
    std::printf(
        "Picture to map import, best of %d runs; floor: raw-key cut, one-pass banks, items from arrays\n",
        Runs);
    bool same = true;
    for (const QSize& size : sizes) {
        const QImage usual = makeUsualPicture(size);
        same = measure(size, usual, QStringLiteral("512 tiles")) && same;
        measureFromFile(usual, folder.path());
        for (int repeats : { 0, 50, 95 })
            same = measure(size, repeatPicture(size, repeats), QStringLiteral("%1% repeats").arg(repeats))
                && same;
    }
    return same ? BenchTimer::goalsStatus() : 1;
}
