// Saving and loading a project, each against the floor of the work it
// cannot avoid:
//   save:   deflating the same entry bytes at level 9 and writing them, with
//           the same flush to disk (the entries are made once, outside the
//           timing, so this floor leaves out even the PNG encoding a file
//           of PNG entries needs);
//   save+markSaved: a save that keeps the content it wrote, as the shell's
//           save does to tell a modified project later, against the save
//           floor alone (the floor has its entries already, keeping them is
//           no further work);
//   document text: the saved document written by ours, against the
//           floor's own writer of the same text straight into one buffer
//           (checked to be the saved document's text byte for byte);
//   load:   in a warm process (best of several) and as the first load of a
//           fresh process (one child process per run), against inflating the
//           same entries, parsing the same JSON and decoding the same PNGs
//           (the first-load floor also in a fresh child process, reading the
//           deflated entries from a plain file); the peak memory of a first
//           load is printed beside the decoded size of the content.
// Ours and each floor take turns, so that both meet the same load. Goals:
// a save, with or without keeping its content, within 1.5x its floor, the
// document text within 4x, a warm load within 2x.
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
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// With the zip library's own memory level (the largest): the archive holds
// that stream, which a smaller level's hash tables would not give.
QByteArray deflateRaw(const QByteArray& bytes)
{
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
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

void benchSave(const Scale& scale, int runs, ProjectStore* store, const QString& floorFile)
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

    // A save as the shell makes it, which takes the content the save kept to
    // compare later content with.
    ProjectContent keptContent;
    const BenchTimer::Pair marked = BenchTimer::bestInTurn(
        runs,
        [&] {
            save();
            keptContent = store->savedContent();
        },
        floor);
    check(!keptContent.isNull() && keptContent == store->content(), scale.name, "content kept by the save");
    BenchTimer::reportGoal(caseName(scale, "save+markSaved"), marked.ours, marked.floor, 1.5);
}

void benchDocument(const Scale& scale, int runs, const Project* project)
{
    QByteArray ours;
    QByteArray floor;
    // Nine runs at least, even where a save gets three: the first runs of a
    // fresh process take the pages ours's tree of values needs from the
    // system, and a document is cheap beside a save.
    const BenchTimer::Pair written = BenchTimer::bestInTurn(
        qMax(runs, 9), [&] { ours = ProjectFile::projectToJson(project, false); },
        [&] { floor = FloorDocument::text(project); });
    check(floor == ours, scale.name, "floor's document text");
    BenchTimer::reportGoal(caseName(scale, "document text"), written.ours, written.floor, 4);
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
        if (!BenchProject::mapsHold(*project))
            return 1;
        const QString file = dir.filePath(QStringLiteral("%1.quorvane").arg(scale.name));
        const QString floorFile = dir.filePath(QStringLiteral("%1.floor").arg(scale.name));
        store.setFilePath(file);

        benchDocument(scale, runs, project);
        benchSave(scale, runs, &store, dir.filePath(QStringLiteral("%1.deflated").arg(scale.name)));
        if (!writeFloorFile(floorFile, ProjectFile::pack(project, true)))
            return 1;
        benchLoad(scale, runs, project, file, floorFile);
    }
    if (failures)
        std::fprintf(stderr, "%d result(s) differ from their floors\n", failures);
    return failures ? 1 : BenchTimer::goalsStatus();
}
