#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRgb>
#include <QString>
#include <QUuid>

#include "storage/projectfile.h"

class Project;

// Deterministic projects and hand-made entries for the storage tests.
class ProjectFactory
{
public:
    enum Size { Small, Medium };

    // A project holding every kind of item: palettes (one with a transparency
    // index and priority bits), tile sets with and without palette and one
    // without tiles, block lists with blocks of several sizes, maps with
    // cells, placed blocks and placed sprites, 4- and 8-bit sprite banks with
    // animations, images of several modes and a drawn scratch image. The same
    // seed gives the same content (ids aside).
    static Project* create(Size size = Small, quint32 seed = 1);

    // The ids of the items fillSample makes.
    struct Sample
    {
        QUuid palette;
        QUuid tileSet;
        QUuid map;
        QUuid bank;
        QUuid image;
        QUuid blocks;
    };
    // Fills a project (as a project store makes it) with one item of every
    // kind and content that differs from the defaults everywhere, so that a
    // lost value shows in a round trip. The same seed gives the same content
    // (ids aside).
    static Sample fillSample(Project* project, quint32 seed = 1);

    // An entry reader over a map of entries.
    static ProjectFile::EntryReader reader(const ProjectFile::Entries& entries);

    // The "project.json" text of a document object.
    static QByteArray documentText(const QJsonObject& document);

    // PNG bytes of an image (no check of the result).
    static QByteArray png(const QImage& image);
    // An 8-bit indexed image with pixel (x, y) = (x + y * width + first) & 0xFF
    // and the given colour table (256 opaque greys with a red tint when empty).
    static QImage indexedImage(int width, int height, int first = 0, QList<QRgb> table = {});
    // The cell stream of rows x columns cells, cell k = (tile k, visible when k
    // is odd, offset k % 16, rotate/flip/mirror from the low bits of k),
    // followed by a null tile set id; cut to the given length when it is 0 or
    // more.
    static QByteArray cellStream(qint32 rows, qint32 columns, qsizetype cutTo = -1);
};
