#pragma once

#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "shell/project/mapimportresult.h"

class ImageSlicer;
class Project;

// Turns a picture into a map: cut into 8 x 8 tiles, each distinct tile (in
// any orientation) stored once, the colours packed into sixteen banks of 16;
// a new palette, tile set and map named after the picture. Either everything
// is made or, on a refusal, nothing.
class ImageMapImport : public QObject
{
    Q_OBJECT

public:
    // Distinct tiles a new tile set holds.
    static constexpr int MaxTiles = 512;
    // Colours sixteen banks of 16 hold.
    static constexpr int MaxColours = 256;

    explicit ImageMapImport(Project* project, QObject* parent = nullptr);
    ~ImageMapImport() override;

    // Reads the picture file; its items are named after the file's base name.
    MapImportResult run(const QFileInfo& file);
    // Imports a picture already read.
    MapImportResult run(const QImage& image, const QString& name);

    // The refusal for a picture whose map (in cells) the project file cannot
    // hold; empty when it can.
    static QString sizeRefusal(const QSize& cells);

signals:
    // Once, when cutting begins: the number of cells to cut.
    void started(int cells);
    // Once per cell, with the number of cells finished before it.
    void processed(int progress);

private:
    // Fills the slicer's colours, tiles and cells from the picture; false when
    // the picture holds more colours than the banks can, or more distinct
    // tiles than a tile set.
    bool cutTiles(ImageSlicer& slicer, QString* reason);
    MapImportResult createItems(const ImageSlicer& slicer, const QString& name);

    Project* _project;
};
