#include "shell/project/mapimportprogress.h"

#include <QProgressDialog>

#include "shell/project/mapimport.h"

MapImportProgress::MapImportProgress(MapImport* import, QObject* parent)
    : QObject(parent)
{
    connect(import, &MapImport::started, this, &MapImportProgress::start);
}

MapImportProgress::~MapImportProgress() = default;

void MapImportProgress::start(int cells)
{
    _dialog = std::make_unique<QProgressDialog>(tr("Processing image"), tr("Cancel"), 0, cells);
    _dialog->setCancelButton(nullptr);
    _dialog->setWindowModality(Qt::WindowModal);
    auto* import = qobject_cast<MapImport*>(sender());
    if (import)
        connect(import, &MapImport::processed, _dialog.get(), &QProgressDialog::setValue);
}

MapImportResult MapImportProgress::run(Project* project, const QString& filePath,
                                       const ShowRefusal& showImportIncomplete)
{
    if (!project)
        return MapImportResult();
    MapImport import(project);
    MapImportProgress progress(&import);
    const MapImportResult result = import.run(filePath);
    if (!result.succeeded() && showImportIncomplete)
        showImportIncomplete(result.reason);
    return result;
}
