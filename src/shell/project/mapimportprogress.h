#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "shell/project/mapimportresult.h"

class MapImport;
class Project;
class QProgressDialog;

// The progress box of a picture import: "Processing image", modal, without
// a cancel button (the import cannot stop half-way), one step a cell. Made
// when the cutting begins; lives as long as this object.
class MapImportProgress : public QObject
{
    Q_OBJECT

public:
    using ShowRefusal = std::function<void(const QString& reason)>;

    explicit MapImportProgress(MapImport* import, QObject* parent = nullptr);
    ~MapImportProgress() override;

    // Null until a picture import begins.
    QProgressDialog* dialog() const { return _dialog.get(); }

    // What the project actions do with a chosen file: import it into the open
    // project with the progress box, and hand a refusal's reason to
    // showImportIncomplete. Nothing happens without a project.
    static MapImportResult run(Project* project, const QString& filePath,
                               const ShowRefusal& showImportIncomplete);

private:
    void start(int cells);

    QPointer<MapImport> _import;
    std::unique_ptr<QProgressDialog> _dialog;
};
