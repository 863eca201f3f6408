// Saving, loading and hashing a project, each against the floor of the work
// it cannot avoid:
//   save:   deflating the same entry bytes at level 9 and writing them, with
//           the same flush to disk (the entries are made once, outside the
//           timing, so this floor leaves out even the PNG encoding a file
//           of PNG entries needs);
//   save+markSaved: a save that keeps the content it wrote, against the
//           save floor alone (the floor has its entries already, keeping
//           them is no further work); printed beside a save followed by a
//           content hash, which packs the project a second time, against the
//           save floor plus the hash floor;
//   load:   in a warm process (best of several) and as the first load of a
//           fresh process (one child process per run), against inflating the
//           same entries, parsing the same JSON and decoding the same PNGs
//           (the first-load floor also in a fresh child process, reading the
//           deflated entries from a plain file); the peak memory of a first
//           load is printed beside the decoded size of the content;
//   hash:   SHA-1 over the document text (written by the floor's own
//           writer, checked to be the saved document's text byte for byte)
//           and the raw pixel and cell bytes, with no PNG encoding.
// Ours and each floor take turns, so that both meet the same load. Goals:
// a save within 1.5x its floor, a warm load within 2x.
// Arguments: scale names (small, medium, large) or counts N (the large
// project's structure with N tile sets, 2N maps, N sprite banks, N images
// and 4N block lists; 8 is large). Without arguments: small, medium, large.

#include "common/benchcontent.h"
#include "common/benchtimer.h"
#include "floordocument.h"
#include "storage/projectfile.h"
#include "storage/projectstore.h"
#include "storage/zipfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

using namespace BenchContent;
using BenchProject::fillProject;

constexpr char FirstLoadArgument[] = "--first-load";
constexpr char FirstLoadFloorArgument[] = "--first-load-floor";

int failures = 0;

void check(bool same, const char* scale, const char* what)
{
    if (same)
        return;
    std::fprintf(stderr, "%s: %s differs from its floor\n", scale, what);
    ++failures;
}

// --- Raw deflate, as the archive stores entries ------------------------------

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

// --- First load in a fresh process ---------------------------------------------

// What a child prints: its time, its peak memory and what it held before
// the load, and the digest of what it decoded.
struct FirstLoad
{
    double ms = 0;
    qint64 peak = 0;
    qint64 before = 0;
    QByteArray digest;
};

// The child: one load (ours or the floor's) of the file, reported on stdout.
int runChild(bool floor, const QString& path)
{
    FirstLoad result;
    result.before = BenchTimer::peakResidentBytes();
    if (floor) {
        FloorContent content;
        result.ms = BenchTimer::onceMs([&] { content = loadFloorFile(path); });
        result.peak = BenchTimer::peakResidentBytes();
        if (!content.ok)
            return 1;
        result.digest = digest(decodedFloor(content));
    } else {
        ProjectStore store;
        store.createProject(QStringLiteral("loading..."));
        bool loaded = false;
        result.ms = BenchTimer::onceMs([&] { loaded = store.load(path); });
        result.peak = BenchTimer::peakResidentBytes();
        if (!loaded)
            return 1;
        result.digest = digest(decodedProject(store.project()));
    }
    std::printf("%.3f %lld %lld %s\n", result.ms, static_cast<long long>(result.peak),
                static_cast<long long>(result.before), result.digest.constData());
    return 0;
}

FirstLoad firstLoad(bool floor, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                { QString::fromLatin1(floor ? FirstLoadFloorArgument : FirstLoadArgument), path });
    FirstLoad result;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return result;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return result;
    result.ms = fields.at(0).toDouble();
    result.peak = fields.at(1).toLongLong();
    result.before = fields.at(2).toLongLong();
    result.digest = fields.at(3);
    return result;
}

// The fastest of `runs` first loads of each, ours and the floor's in turn
// so that both meet the same load, with the highest peak of each; a side
// whose child failed comes back with no digest.
void bestFirstLoads(int runs, const QString& path, const QString& floorPath, FirstLoad* ours, FirstLoad* floor)
{
    ours->ms = floor->ms = 1e300;
    for (int run = 0; run < runs; ++run) {
        for (FirstLoad* best : { ours, floor }) {
            const FirstLoad one = firstLoad(best == floor, best == floor ? floorPath : path);
            if (one.digest.isEmpty()) {
                *best = one;
                return;
            }
            best->ms = qMin(best->ms, one.ms);
            best->peak = qMax(best->peak, one.peak);
            best->before = qMax(best->before, one.before);
            best->digest = one.digest;
        }
    }
}

// --- Hash floor --------------------------------------------------------------

void addRows(QCryptographicHash* sha1, const QImage& image)
{
    const qsizetype bytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        sha1->addData(QByteArrayView(image.constScanLine(y), bytes));
}

void addTable(QCryptographicHash* sha1, const QImage& image)
{
    const QList<QRgb> table = image.colorTable();
    sha1->addData(QByteArrayView(reinterpret_cast<const char*>(table.constData()),
                                 table.size() * qsizetype(sizeof(QRgb))));
}

void addCells(QCryptographicHash* sha1, const TileMap* layer)
{
    QByteArray row;
    for (const QList<TileMap::TileData>& cells : layer->tiles()) {
        row.resize(cells.size() * 9);
        char* out = row.data();
        for (const TileMap::TileData& cell : cells) {
            std::memcpy(out, &cell.index, 4);
            std::memcpy(out + 4, &cell.paletteOffset, 4);
            out[8] = char(cell.rotate | cell.flip << 1 | cell.mirror << 2 | cell.visible << 3);
            out += 9;
        }
        sha1->addData(row);
    }
}

// SHA-1 over the document text and the raw pixels, colour tables and cells.
// The document text is written by the floor's own writer, straight into one
// buffer.
QByteArray hashFloor(const Project* project)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(FloorDocument::text(project));
    for (const QPointer<TileSet>& tileSet : project->tileSets()) {
        for (const Tile* tile : tileSet->tiles())
            addRows(&sha1, *tile->image());
    }
    for (const QPointer<Map>& map : project->maps())
        addCells(&sha1, map->tileMap());
    for (const QPointer<SpriteBank>& bank : project->spriteBanks()) {
        addTable(&sha1, bank->sheet());
        addRows(&sha1, bank->sheet());
    }
    for (const QPointer<Image>& image : project->images()) {
        addTable(&sha1, image->image());
        addRows(&sha1, image->image());
    }
    addTable(&sha1, project->scratchImage());
    addRows(&sha1, project->scratchImage());
    return sha1.result();
}

// Both hashes tell the same: unchanged content gives the same hash, a
// changed pixel or cell a different one, and undoing the change the first
// hash again.
bool sameVerdicts(ProjectStore* store)
{
    Project* project = store->project();
    const QByteArray ours = store->contentHash();
    const QByteArray floor = hashFloor(project);
    bool same = store->contentHash() == ours && hashFloor(project) == floor;

    QImage* pixels = project->tileSets().cbegin().value()->tile(0)->image();
    pixels->scanLine(3)[4] ^= 1;
    same = same && store->contentHash() != ours && hashFloor(project) != floor;
    pixels->scanLine(3)[4] ^= 1;

    TileMap* layer = project->maps().cbegin().value()->tileMap();
    TileMap::TileData cell = layer->tiles().at(2).at(5);
    const TileMap::TileData kept = cell;
    cell.mirror = !cell.mirror;
    layer->setCell(QPoint(5, 2), cell);
    same = same && store->contentHash() != ours && hashFloor(project) != floor;
    layer->setCell(QPoint(5, 2), kept);
    return same && store->contentHash() == ours && hashFloor(project) == floor;
}

// --- The cases ---------------------------------------------------------------

QString caseName(const Scale& scale, const char* what)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(scale.name), QLatin1String(what));
}

// Our archive holds exactly the entry bytes the floor deflated.
bool archiveHolds(const QString& file, const ProjectFile::Entries& entries)
{
    ZipFile zip;
    if (!zip.openRead(file))
        return false;
    bool same = true;
    for (auto it = entries.cbegin(); it != entries.cend() && same; ++it)
        same = zip.read(it.key()) == it.value();
    zip.finalize();
    return same;
}

// The floor of a save: the entries deflated and written, flushed to disk.
void saveFloor(const QString& file, const ProjectFile::Entries& entries)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        out.write(it.value().size() < 4 ? it.value() : deflateRaw(it.value()));
    out.flush();
    ::fsync(out.handle());
}

void benchSave(const Scale& scale, int runs, ProjectStore* store, const QString& floorFile,
               double hashFloorMs)
{
    const ProjectFile::Entries entries = ProjectFile::pack(store->project(), true);
    qint64 rawBytes = 0;
    for (const QByteArray& bytes : entries)
        rawBytes += bytes.size();
    const auto save = [&] {
        if (!store->save(false))
            ++failures;
    };
    const auto floor = [&] { saveFloor(floorFile, entries); };
    const BenchTimer::Pair saved = BenchTimer::bestInTurn(runs, save, floor);
    check(archiveHolds(store->filePath(), entries), scale.name, "saved archive");
    std::printf("%s: %d entries, %.1f MiB of entry bytes, archive %.1f MiB\n", scale.name,
                int(entries.size()), double(rawBytes) / 1048576.0,
                double(QFile(store->filePath()).size()) / 1048576.0);
    BenchTimer::reportGoal(caseName(scale, "save"), saved.ours, saved.floor, 1.5);

    // What marking the project saved costs on top of the save: the content the
    // save kept, against packing the project once more as before; each in
    // turn with the floor.
    ProjectContent keptContent;
    QByteArray kept;
    const BenchTimer::Pair marked = BenchTimer::bestInTurn(
        runs,
        [&] {
            save();
            keptContent = store->savedContent();
        },
        floor);
    const BenchTimer::Pair packed = BenchTimer::bestInTurn(
        runs,
        [&] {
            save();
            kept = store->contentHash();
        },
        floor);
    check(store->savedContent() == store->content(), scale.name, "content kept by the save");
    BenchTimer::report(caseName(scale, "save+markSaved"), marked.ours, marked.floor);
    BenchTimer::report(caseName(scale, "save+contentHash (packing again)"), packed.ours,
                       packed.floor + hashFloorMs);
}

void benchLoad(const Scale& scale, int runs, const Project* project, const QString& file,
               const QString& floorFile)
{
    const QByteArray expected = digest(decodedProject(project));
    QFile floorSource(floorFile);
    const QByteArray floorBytes
        = floorSource.open(QIODevice::ReadOnly) ? floorSource.readAll() : QByteArray();
    // Making the placeholder and tearing the loaded project down again are
    // no part of a load, on either side: they happen before the clock starts.
    std::unique_ptr<ProjectStore> reader;
    FloorContent content;
    const BenchTimer::Pair load = BenchTimer::bestInTurn(
        runs,
        [&] {
            if (!reader->load(file))
                ++failures;
        },
        [&] { content = loadFloor(floorBytes); },
        [&] {
            reader = std::make_unique<ProjectStore>();
            reader->createProject(QStringLiteral("loading..."));
        },
        [&] { content = FloorContent(); });
    const QByteArray loadedDigest = digest(decodedProject(reader->project()));
    check(loadedDigest == expected, scale.name, "loaded content");
    check(content.ok && digest(decodedFloor(content)) == expected, scale.name, "floor's loaded content");
    BenchTimer::reportGoal(caseName(scale, "load, warm"), load.ours, load.floor, 2);

    const int children = qMax(3, runs / 3);
    FirstLoad first;
    FirstLoad firstFloor;
    bestFirstLoads(children, file, floorFile, &first, &firstFloor);
    check(first.digest == expected, scale.name, "first load's content");
    check(firstFloor.digest == expected, scale.name, "first load floor's content");
    BenchTimer::report(caseName(scale, "load, first in a fresh process"), first.ms, firstFloor.ms);
    const qint64 decoded = decodedBytes(project);
    const double mib = 1048576.0;
    std::printf(
        "%s: first load peak %.1f MiB (%.1f MiB before the load, so %.1f MiB for it), floor's %.1f MiB "
        "for it; decoded content %.1f MiB; ours for the load / decoded %.2fx\n",
        scale.name, first.peak / mib, first.before / mib, (first.peak - first.before) / mib,
        (firstFloor.peak - firstFloor.before) / mib, decoded / mib,
        double(first.peak - first.before) / double(decoded));
    std::fflush(stdout);
}

double benchHash(const Scale& scale, int runs, ProjectStore* store)
{
    const Project* project = store->project();
    const BenchTimer::Pair hashed
        = BenchTimer::bestInTurn(runs, [&] { store->contentHash(); }, [&] { hashFloor(project); });
    const double hash = hashed.ours;
    const double floor = hashed.floor;
    const BenchTimer::Pair documents = BenchTimer::bestInTurn(
        runs, [&] { ProjectFile::projectToJson(project, false); }, [&] { FloorDocument::text(project); });
    check(sameVerdicts(store), scale.name, "content hash's verdict");
    check(FloorDocument::text(project) == ProjectFile::projectToJson(project, false), scale.name,
          "floor's document text");
    BenchTimer::report(caseName(scale, "hash"), hash, floor);
    std::printf("%s: the document text takes %.3f ms in ours, %.3f ms in the floor\n", scale.name,
                documents.ours, documents.floor);
    std::fflush(stdout);
    return floor;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], FirstLoadArgument) == 0)
        return runChild(false, QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], FirstLoadFloorArgument) == 0)
        return runChild(true, QString::fromLocal8Bit(argv[2]));

    QList<QByteArray> names;
    const QList<Scale> scales = scalesFrom(
        argc, argv, QList<Scale>(std::begin(BenchProject::Scales), std::end(BenchProject::Scales)), &names);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    for (const Scale& scale : scales) {
        const int runs = scale.maps > 4 ? 3 : 9;
        ProjectStore store;
        Project* project = store.createProject(QString::fromLatin1(scale.name));
        fillProject(project, scale);
        const QString file = dir.filePath(QStringLiteral("%1.quorvane").arg(scale.name));
        const QString floorFile = dir.filePath(QStringLiteral("%1.floor").arg(scale.name));
        store.setFilePath(file);

        const double hashFloorMs = benchHash(scale, runs, &store);
        benchSave(scale, runs, &store, dir.filePath(QStringLiteral("%1.deflated").arg(scale.name)),
                  hashFloorMs);
        if (!writeFloorFile(floorFile, ProjectFile::pack(project, true)))
            return 1;
        benchLoad(scale, runs, project, file, floorFile);
    }
    if (failures)
        std::fprintf(stderr, "%d result(s) differ from their floors\n", failures);
    return failures ? 1 : 0;
}
