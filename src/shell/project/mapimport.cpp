/*
 * Picks an importer by the file's suffix, builds it on the stack and runs it to its end, so the
 * result is complete on return. Only the picture import is connected to started and processed; a
 * tile project import reports no progress.
 */
#include "shell/project/mapimport.h"

#include <QFileInfo>

#include "shell/project/imagemapimport.h"
#include "shell/project/tileprojectimport.h"

MapImport::MapImport(Project* project, QObject* parent)
    : QObject(parent)
    , _project(project)
{ }

MapImport::~MapImport() = default;

bool MapImport::readsTileProject(const QString& filePath)
{
    // Only the part after the last dot counts: "a.nxm.png" is a picture.
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    return suffix == QLatin1String("nxm") || suffix == QLatin1String("nxt") || suffix == QLatin1String("nxp")
        || suffix == QLatin1String("nxb");
}

MapImportResult MapImport::run(const QString& filePath)
{
    if (!_project)
        return MapImportResult();
    const QFileInfo file(filePath);
    if (readsTileProject(filePath))
        return TileProjectImport(_project).run(file);
    ImageMapImport image(_project);
    connect(&image, &ImageMapImport::started, this, &MapImport::started);
    connect(&image, &ImageMapImport::processed, this, &MapImport::processed);
    return image.run(file);
}
