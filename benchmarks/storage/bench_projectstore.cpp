// Saving, loading and hashing a project, each against the floor of the work
// it cannot avoid:
//   save: deflating the same entry bytes at level 9 and writing them (with
//         the same flush to disk that a save does);
//   load: inflating the same entries, parsing the same JSON and decoding the
//         same PNGs;
//   hash: producing the same entries and SHA-1 over them.

#include "common/benchtimer.h"
#include "model/animationframe.h"
#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectfile.h"
#include "storage/projectstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

struct Scale
{
    const char* name;
    int tileSets;
    int tilesPerSet;
    int maps;
    int mapSide;
    int spriteBanks;
    int spritesPerBank;
    int images;
    Quorvane::ImageMode imageMode;
    int blockLists;
};

const Scale Scales[] = {
    { "small", 1, 256, 1, 64, 1, 16, 1, Quorvane::Layer2_256x192, 2 },
    { "medium", 4, 512, 4, 128, 4, 64, 4, Quorvane::Layer2_320x256, 8 },
    { "large", 8, 1024, 16, 256, 8, 256, 8, Quorvane::Layer2_640x256, 32 },
};

// A small fixed generator, so every run builds the same content.
struct Random
{
    quint32 state;
    quint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return int(next() % quint32(n)); }
};

// Content with the structure of real graphics (shapes, runs, a little noise),
// so that compression works as hard as it does on a user's project.
void fillProject(Project* project, const Scale& scale)
{
    Random random { 12345 };
    QList<QUuid> palettes;
    for (int p = 0; p < qMax(1, scale.tileSets); ++p) {
        Palette* palette
            = project->createPalette(CreateAction::DefaultPalette, QStringLiteral("Palette %1").arg(p))
                  .data();
        for (int i = 0; i < 256; i += 7)
            palette->setEntry(i, ushort(random.next()));
        palettes.append(palette->id());
    }
    project->setScratchPaletteId(palettes.first());

    QList<QUuid> tileSets;
    for (int t = 0; t < scale.tileSets; ++t) {
        TileSet* tiles
            = project->createTileSet(QStringLiteral("Tiles %1").arg(t), palettes.at(t), scale.tilesPerSet)
                  .data();
        for (int i = 0; i < tiles->tileCount(); ++i) {
            Tile* tile = tiles->tile(i);
            const int shape = i % 4;
            for (int y = 0; y < 8; ++y) {
                uchar* line = tile->image()->scanLine(y);
                for (int x = 0; x < 8; ++x) {
                    int v = shape == 0 ? (x + y + i) : shape == 1 ? (x ^ y) : shape == 2 ? (i % 16) : x * y;
                    if (random.below(8) == 0)
                        v = random.below(16);
                    line[x] = uchar(v & 15);
                }
            }
            tile->setPaletteOffset(i % 16);
            tile->setAttributes(i % 3 ? 0 : 0x0F);
            tile->setValue(i % 7);
        }
        tileSets.append(tiles->id());
    }

    for (int m = 0; m < scale.maps; ++m) {
        Map* map = project
                       ->createMap(QStringLiteral("Map %1").arg(m), tileSets.at(m % tileSets.size()),
                                   QSize(scale.mapSide, scale.mapSide))
                       .data();
        TileMap::Rows rows = map->tileMap()->tiles();
        for (int y = 0; y < rows.size(); ++y) {
            for (int x = 0; x < rows[y].size(); ++x) {
                TileMap::TileData& cell = rows[y][x];
                // Runs of floor, walls at the edges of rooms, scattered objects.
                cell.index = (x % 16 == 0 || y % 12 == 0) ? 1
                    : random.below(10) == 0               ? random.below(scale.tilesPerSet)
                                                          : 0;
                cell.paletteOffset = (x / 32 + y / 32) % 4;
                cell.mirror = random.below(16) == 0;
                cell.visible = true;
            }
        }
        map->tileMap()->setTiles(rows);
    }

    for (int b = 0; b < scale.spriteBanks; ++b) {
        SpriteBank* bank
            = project
                  ->createSpriteBank(b % 2 ? Quorvane::FourBit : Quorvane::EightBit,
                                     QStringLiteral("Sprites %1").arg(b), palettes.at(b % palettes.size()))
                  .data();
        while (bank->spriteCount() < scale.spritesPerBank)
            bank->addSprite(false);
        QImage& sheet = bank->sheet();
        for (int y = 0; y < sheet.height(); ++y) {
            uchar* line = sheet.scanLine(y);
            for (int x = 0; x < sheet.width(); ++x) {
                const int dx = x - 8, dy = y % 16 - 8;
                line[x] = dx * dx + dy * dy < 40 ? uchar((y / 16 + x / 4) % 256) : uchar(227);
            }
        }
        for (int a = 0; a < 4; ++a) {
            if (SpriteAnim* animation = bank->createAnimation().data()) {
                for (int f = 0; f < 4; ++f) {
                    AnimationFrame* frame = animation->addFrame();
                    frame->setCell(
                        0, 0,
                        AnimationFrame::Cell { random.below(scale.spritesPerBank), 0, false, false, false });
                }
            }
        }
    }

    for (int i = 0; i < scale.images; ++i) {
        Image* image = project
                           ->createImage(scale.imageMode, QStringLiteral("Image %1").arg(i),
                                         palettes.at(i % palettes.size()))
                           .data();
        QImage pixels = image->image();
        for (int y = 0; y < pixels.height(); ++y) {
            uchar* line = pixels.scanLine(y);
            for (int x = 0; x < pixels.width(); ++x)
                line[x] = uchar(((x / 8) ^ (y / 8)) + (random.below(4) == 0 ? random.below(4) : 0));
        }
        image->setImage(pixels);
    }

    for (int l = 0; l < scale.blockLists; ++l) {
        MapObjects* blocks
            = project->createBlockList(QStringLiteral("Blocks %1").arg(l), tileSets.at(l % tileSets.size()))
                  .data();
        for (int k = 0; k < 8; ++k) {
            TileAnimation* block = blocks->createTileAnimation(QStringLiteral("Block %1").arg(k)).data();
            if (!block)
                continue;
            block->setSize(QSize(2, 2));
            for (int f = 0; f < 4; ++f) {
                AnimationFrame* frame = block->addFrame();
                for (int r = 0; r < 2; ++r) {
                    for (int c = 0; c < 2; ++c)
                        frame->setCell(
                            r, c,
                            AnimationFrame::Cell { random.below(scale.tilesPerSet), 1, false, false, false });
                }
            }
        }
    }

    for (int y = 0; y < project->scratchImage().height(); ++y)
        memset(project->scratchImage().scanLine(y), y % 16, size_t(project->scratchImage().width()));
}

QByteArray deflateRaw(const QByteArray& bytes)
{
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray inflateRaw(const QByteArray& bytes, int size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream {};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return out;
}

void report(const char* scale, const char* what, double ours, double floor, double goal)
{
    std::printf("%-7s %-5s ours %9.2f ms   floor %9.2f ms   ratio %5.2f   (goal %.1fx)\n", scale, what, ours,
                floor, ours / floor, goal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    for (const Scale& scale : Scales) {
        const int runs = scale.maps > 4 ? 3 : 9;
        ProjectStore store;
        Project* project = store.createProject(QString::fromLatin1(scale.name));
        fillProject(project, scale);
        const QString file = dir.filePath(QStringLiteral("%1.quorvane").arg(scale.name));
        store.setFilePath(file);

        // Save.
        const ProjectFile::Entries entries = ProjectFile::pack(project, true);
        qint64 rawBytes = 0;
        for (const QByteArray& bytes : entries)
            rawBytes += bytes.size();
        const double save = BenchTimer::bestMs(runs, [&] {
            if (!store.save(false))
                std::fprintf(stderr, "save failed\n");
        });
        const QString floorFile = dir.filePath(QStringLiteral("%1.floor").arg(scale.name));
        const double saveFloor = BenchTimer::bestMs(runs, [&] {
            QFile out(floorFile);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                out.write(it.value().size() < 4 ? it.value() : deflateRaw(it.value()));
            out.flush();
            ::fsync(out.handle());
        });
        std::printf("%-7s %d entries, %.1f MiB of entry bytes, archive %.1f MiB\n", scale.name,
                    int(entries.size()), double(rawBytes) / 1048576.0,
                    double(QFile(file).size()) / 1048576.0);
        report(scale.name, "save", save, saveFloor, 1.5);

        // Load.
        QList<QPair<QByteArray, int>> compressed;
        QList<bool> isPng;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            compressed.append({ deflateRaw(it.value()), int(it.value().size()) });
            isPng.append(it.key().endsWith(QLatin1String(".png")));
        }
        // Only the load itself is timed: making the placeholder and tearing
        // the loaded project down again are not part of it.
        double load = 1e300;
        for (int i = 0; i < runs; ++i) {
            ProjectStore reader;
            reader.createProject(QStringLiteral("loading..."));
            QElapsedTimer timer;
            timer.start();
            if (!reader.load(file))
                std::fprintf(stderr, "load failed\n");
            load = qMin(load, double(timer.nsecsElapsed()) / 1e6);
        }
        const double loadFloor = BenchTimer::bestMs(runs, [&] {
            int i = 0;
            for (auto it = entries.cbegin(); it != entries.cend(); ++it, ++i) {
                const QByteArray bytes = inflateRaw(compressed.at(i).first, compressed.at(i).second);
                if (it.key() == QLatin1String(ProjectFile::DocumentEntry)) {
                    if (QJsonDocument::fromJson(bytes).isNull())
                        std::fprintf(stderr, "bad document\n");
                } else if (isPng.at(i) && !bytes.isEmpty()) {
                    if (QImage::fromData(bytes, "png").isNull())
                        std::fprintf(stderr, "bad png\n");
                }
            }
        });
        report(scale.name, "load", load, loadFloor, 2.0);

        // Content hash.
        QByteArray ourHash;
        const double hash = BenchTimer::bestMs(runs, [&] { ourHash = store.contentHash(); });
        QByteArray floorHash;
        const double hashFloor = BenchTimer::bestMs(runs, [&] {
            const ProjectFile::Entries hashed = ProjectFile::pack(project, false);
            QCryptographicHash sha1(QCryptographicHash::Sha1);
            for (auto it = hashed.cbegin(); it != hashed.cend(); ++it) {
                sha1.addData(it.key().toUtf8());
                sha1.addData(it.value());
            }
            floorHash = sha1.result();
        });
        if (ourHash != floorHash)
            std::fprintf(stderr, "hash mismatch\n");
        report(scale.name, "hash", hash, hashFloor, 1.2);
    }
    return 0;
}
