#pragma once

#include <QObject>
#include <QString>

#include "shell/project/mapimportresult.h"

class Project;

// The Map menu's "Import Map Data": a file of a legacy tile project (".nxm",
// ".nxt", ".nxp" or ".nxb", any case) reads that project's four files, any
// other file is read as a picture. Runs to the end in the calling thread.
class MapImport : public QObject
{
    Q_OBJECT

public:
    explicit MapImport(Project* project, QObject* parent = nullptr);
    ~MapImport() override;

    // Whether the file is taken as one of a legacy tile project's files.
    static bool readsTileProject(const QString& filePath);

    // Imports the file into the project; with no project nothing happens and
    // the result carries no reason and no items.
    MapImportResult run(const QString& filePath);

signals:
    // A picture import begins cutting this many cells.
    void started(int cells);
    // One cell cut, with the number finished before it.
    void processed(int progress);

private:
    Project* _project;
};
