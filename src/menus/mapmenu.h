#pragma once

#include "menus/warningbox.h"
#include "widgets/dialogs/mapdialog.h"
#include "widgets/lazywidget.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUuid>

class Project;

// The "Map" menu: asks for a new map and passes it on as a request, passes
// on a file to import as a map, and exports the current map's tile layer as
// a Next tile map file.
//
// create carries the size by reference, as the map dialog's accepted signal
// does: every connection to it must be direct, so that the reference still
// names the sender's value while the receiver runs.
class MapMenu : public QMenu
{
    Q_OBJECT

public:
    explicit MapMenu(QWidget* parent);
    ~MapMenu() override;

    void setProject(QPointer<Project> project);
    QPointer<Project> project() const { return _project; }
    QUuid currentMap() const { return _mapId; }

    QAction* newMapAction() { return &_newMap; }
    QAction* importAction() { return &_import; }
    QAction* exportAction() { return &_export; }
    QActionGroup* mapActions() { return &_mapActions; }
    MapDialog& mapDialog() { return _mapDialog.get(); }
    QFileDialog& exportDialog() { return _exportDialog.get(); }
    QFileDialog& importDialog() { return _importDialog.get(); }

    WarningBox _warning;

signals:
    void create(QString name, QUuid tileSetId, QSize& size);
    void importRequested(QString filePath);

public slots:
    void displayMapDialog();
    // Takes the id as it comes, without a lookup; "Export" is enabled for
    // any id but the null one.
    void setMap(QUuid mapId);
    void exportMap();

private slots:
    void showExportDialog();
    void showImportDialog();
    void importAccepted();

private:
    QActionGroup _mapActions;
    QAction _newMap;
    QAction _export;
    QAction _import;
    LazyWidget<MapDialog> _mapDialog;
    LazyWidget<QFileDialog> _exportDialog;
    LazyWidget<QFileDialog> _importDialog;
    QPointer<Project> _project;
    QUuid _mapId;
};
