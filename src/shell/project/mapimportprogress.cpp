#include "shell/project/mapimportprogress.h"

#include <QProgressDialog>

#include "shell/project/mapimport.h"

MapImportProgress::MapImportProgress(MapImport* import, QObject* parent)
    : QObject(parent)
    , _import(import)
{
    connect(import, &MapImport::started, this, &MapImportProgress::start);
}

MapImportProgress::~MapImportProgress() = default;

void MapImportProgress::start(int cells)
{
    _dialog = std::make_unique<QProgressDialog>(tr("Processing image"), tr("Cancel"), 0, cells);
    _dialog->setCancelButton(nullptr);
    // Once the box shows, every step runs the event loop. A box without a
    // parent that is modal to its window blocks no other window, so the main
    // window could close the project under the running import: it blocks
    // them all.
    _dialog->setWindowModality(Qt::ApplicationModal);
    if (_import)
        connect(_import, &MapImport::processed, _dialog.get(), &QProgressDialog::setValue);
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
