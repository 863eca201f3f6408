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

#include "../common/benchproject.h"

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

using namespace BenchProject;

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
