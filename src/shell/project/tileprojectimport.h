#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QString>

#include "shell/project/mapimportresult.h"

class Project;
class QDataStream;

// Reads a tile project of the older tile tool: four files of one base name
// (".nxp" palette, ".nxt" tiles, ".nxb" 2 x 2 blocks, ".nxm" a map of blocks)
// into a new palette, tile set and map named after the chosen file.
class TileProjectImport
{
    Q_DECLARE_TR_FUNCTIONS(TileProjectImport)

public:
    // A block table this long holds 65,536 blocks, as many as a map word can
    // name; anything longer is no block table.
    static constexpr qint64 MaxBlockFileSize = 512 * 1024;
    // Bytes of one band record: block indexes, then filler up to this size.
    static constexpr int BandBytes = 256;

    explicit TileProjectImport(Project* project);

    MapImportResult run(const QFileInfo& chosen);

    // The file of the set with the given lower-case suffix ("nxp", ...),
    // beside the chosen one.
    static QString partnerPath(const QFileInfo& chosen, const QString& suffix);

private:
    // The block table as words, or false when the file is too long to be one.
    // A file that cannot be opened gives no words.
    static bool readBlockWords(const QString& path, QList<quint16>* words);
    // Fills the map from the stream; false at the first block that cannot be
    // read or names no block. The cells read until then are kept.
    bool readCells(QDataStream& in, const QList<quint16>& words, Map* map);

    Project* _project;
};
