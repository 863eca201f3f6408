#pragma once

// What the storage and shell benchmarks load, and how they tell that a load
// and its floor made the same thing: the scales named on the command line,
// the decoded content of a project (pixels, cells, items of the document),
// and the floor of a load (inflating, parsing and decoding entries kept
// deflated in a plain file, with no archive and no model).

#include "benchproject.h"
#include "storage/projectfile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace BenchContent {

using BenchProject::Scale;

inline constexpr char ScaleUsage[] = "[small | medium | large | N ...]";

// The scales the arguments name: "small", "medium", "large", or a count N
// (the large project's structure with N tile sets, 2N maps, N sprite banks,
// N images and 4N block lists; 8 is large). Without arguments the defaults.
// names keeps the names of counted scales alive. A bad argument prints the
// usage and ends the process with status 2.
inline QList<Scale> scalesFrom(int argc, char** argv, const QList<Scale>& defaults, QList<QByteArray>* names)
{
    QList<Scale> scales;
    for (int i = 1; i < argc; ++i) {
        const auto named = std::find_if(std::begin(BenchProject::Scales), std::end(BenchProject::Scales),
                                        [&](const Scale& s) { return qstrcmp(s.name, argv[i]) == 0; });
        if (named != std::end(BenchProject::Scales)) {
            scales.append(*named);
            continue;
        }
        bool ok = false;
        const int sets = QByteArray(argv[i]).toInt(&ok);
        if (!ok || sets <= 0 || sets > 64) {
            std::fprintf(stderr, "%s: not a scale: %s\nusage: %s %s\n", argv[0], argv[i], argv[0],
                         ScaleUsage);
            std::exit(2);
        }
        names->append(QByteArray::number(sets) + "-sets");
        scales.append(
            { nullptr, sets, 1024, 2 * sets, 256, sets, 256, sets, Quorvane::Layer2_640x256, 4 * sets });
    }
    for (qsizetype i = 0, n = 0; i < scales.size(); ++i) {
        if (!scales[i].name)
            scales[i].name = names->at(n++).constData();
    }
    return scales.isEmpty() ? defaults : scales;
}

// The pixels of an image, row after row, one byte a pixel.
inline QByteArray pixelRows(const QImage& image)
{
    const QImage indexed
        = image.format() == QImage::Format_Indexed8 ? image : image.convertToFormat(QImage::Format_Indexed8);
    QByteArray rows;
    rows.reserve(qsizetype(indexed.width()) * indexed.height());
    for (int y = 0; y < indexed.height(); ++y)
        rows.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), indexed.width());
    return rows;
}

// What a load has to make of a file, per entry: the decoded pixels, the cell
// stream, or (for the document) the name and the numbers of items.
using Decoded = QMap<QString, QByteArray>;

inline QByteArray documentSummary(const QJsonObject& document)
{
    QByteArray summary = document.value("name").toString().toUtf8();
    for (const char* key : { "palettes", "tilesets", "maps", "mapObjects", "sprites", "images" })
        summary += ' ' + QByteArray::number(document.value(key).toArray().size());
    return summary;
}

inline Decoded decodedProject(const Project* project)
{
    Decoded decoded;
    decoded.insert(
        ProjectFile::DocumentEntry,
        documentSummary(QJsonDocument::fromJson(ProjectFile::projectToJson(project, false)).object()));
    for (const QPointer<TileSet>& tileSet : project->tileSets()) {
        QByteArray pixels;
        for (const Tile* tile : tileSet->tiles())
            pixels += pixelRows(*tile->image());
        decoded.insert(ProjectFile::tileSetEntryName(tileSet->id()), pixels);
    }
    for (const QPointer<Map>& map : project->maps())
        decoded.insert(ProjectFile::tileMapEntryName(map->id()),
                       map->tileMap()->cellData(map->tileMap()->rect()));
    for (const QPointer<SpriteBank>& bank : project->spriteBanks())
        decoded.insert(ProjectFile::spriteEntryName(bank->id()), pixelRows(bank->sheet()));
    for (const QPointer<Image>& image : project->images())
        decoded.insert(ProjectFile::imageEntryName(image->id()), pixelRows(image->image()));
    decoded.insert(ProjectFile::ScratchEntry, pixelRows(project->scratchImage()));
    return decoded;
}

inline QByteArray digest(const Decoded& decoded)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) {
        sha1.addData(it.key().toUtf8());
        sha1.addData(it.value());
    }
    return sha1.result().toHex();
}

// Bytes the decoded content holds in memory: one a pixel, a TileData a cell.
inline qint64 decodedBytes(const Project* project)
{
    qint64 bytes = qint64(project->scratchImage().width()) * project->scratchImage().height();
    for (const QPointer<TileSet>& tileSet : project->tileSets())
        bytes += qint64(tileSet->tileCount()) * TileSet::TileSize * TileSet::TileSize;
    for (const QPointer<Map>& map : project->maps())
        bytes
            += qint64(map->tileMap()->width()) * map->tileMap()->height() * qint64(sizeof(TileMap::TileData));
    for (const QPointer<SpriteBank>& bank : project->spriteBanks())
        bytes += qint64(bank->sheet().width()) * bank->sheet().height();
    for (const QPointer<Image>& image : project->images())
        bytes += qint64(image->image().width()) * image->image().height();
    return bytes;
}

// The entries deflated at level 9, as one plain file of (name, bytes).
inline bool writeFloorFile(const QString& path, const ProjectFile::Entries& entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        out << it.key() << qCompress(it.value(), 9);
    return out.status() == QDataStream::Ok;
}

// What the load floor makes and holds: the parsed document, the decoded
// images and the cell streams.
struct FloorContent
{
    QJsonDocument document;
    QMap<QString, QImage> images;
    QMap<QString, QByteArray> cells;
    bool ok = true;
};

// Inflates, parses and decodes every entry of a floor file's bytes.
inline FloorContent loadFloor(const QByteArray& file)
{
    FloorContent content;
    QDataStream in(file);
    while (!in.atEnd() && content.ok) {
        QString name;
        QByteArray deflated;
        in >> name >> deflated;
        const QByteArray bytes = qUncompress(deflated);
        content.ok = in.status() == QDataStream::Ok;
        if (name == QLatin1String(ProjectFile::DocumentEntry)) {
            content.document = QJsonDocument::fromJson(bytes);
            content.ok = content.ok && content.document.isObject();
        } else if (name.endsWith(QLatin1String(".png"))) {
            content.images.insert(name, bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "png"));
        } else {
            content.cells.insert(name, bytes);
        }
    }
    return content;
}

inline FloorContent loadFloorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FloorContent failed;
        failed.ok = false;
        return failed;
    }
    return loadFloor(file.readAll());
}

inline Decoded decodedFloor(const FloorContent& content)
{
    Decoded decoded;
    decoded.insert(ProjectFile::DocumentEntry, documentSummary(content.document.object()));
    for (auto it = content.images.cbegin(); it != content.images.cend(); ++it)
        decoded.insert(it.key(), it.value().isNull() ? QByteArray() : pixelRows(it.value()));
    for (auto it = content.cells.cbegin(); it != content.cells.cend(); ++it)
        decoded.insert(it.key(), it.value());
    return decoded;
}

} // namespace BenchContent
