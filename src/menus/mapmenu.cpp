/*
 * Runs the map commands through dialogs built on demand. Accepting the new map or import dialog
 * only passes a signal on to listeners, while exportMap does the export itself and shows a refusal
 * or failure through _warning. The project and the map id given from outside decide which actions
 * are enabled. setProject clears the map id, so a caller sets the project first and the map after
 * it.
 */
#include "menus/mapmenu.h"
#include "menus/liveitems.h"

#include "menus/formats/fileresult.h"
#include "model/project.h"

#include <QKeySequence>

MapMenu::MapMenu(QWidget* parent)
    : QMenu(tr("Map"), parent)
    , _mapActions(this)
    , _newMap(tr("New Map"))
    , _export(tr("Export"))
    , _import(tr("Import"))
    , _mapDialog([this, parent] {
        auto* dialog = new MapDialog(parent);
        // Passed on signal to signal, and only ever directly: the size is a
        // reference to the dialog's value, alive only while it emits.
        connect(dialog, &MapDialog::accepted, this, &MapMenu::create, Qt::DirectConnection);
        return dialog;
    })
    , _exportDialog([this, parent] {
        auto* dialog = new QFileDialog(parent, tr("Export Map Data"));
        dialog->setNameFilter(tr("Map Data (*.map)"));
        dialog->setDefaultSuffix(QStringLiteral(".map"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        connect(dialog, &QDialog::accepted, this, &MapMenu::exportMap);
        return dialog;
    })
    , _importDialog([this, parent] {
        auto* dialog = new QFileDialog(parent, tr("Import Map Data"));
        dialog->setNameFilters({ tr("Tesserani (*.nxm *.nxt *.nxp *.nxb)"),
                                 tr("Image files (*.png *.bmp *.gif *.jpg *.jpeg *.pbm *.pgm *.ppm "
                                    "*.xbm *.xpm)") });
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        connect(dialog, &QDialog::accepted, this, &MapMenu::importAccepted);
        return dialog;
    })
{
    // The group serves only to switch the actions that need a map on and off together, so no
    // exclusive checking is wanted.
    _mapActions.setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    _mapActions.addAction(&_export);

    _newMap.setShortcut(QKeySequence(tr("Ctrl+Alt+M")));

    addAction(&_newMap);
    addSeparator();
    addAction(&_import);
    addAction(&_export);

    connect(&_newMap, &QAction::triggered, this, &MapMenu::displayMapDialog);
    connect(&_import, &QAction::triggered, this, &MapMenu::showImportDialog);
    connect(&_export, &QAction::triggered, this, &MapMenu::showExportDialog);

    setEnabled(false);
    // Turns export off from the start; a later setMap with a real id turns it on.
    setMap(QUuid());
}

MapMenu::~MapMenu() = default;

void MapMenu::setProject(QPointer<Project> project)
{
    _project = project;
    const bool open = !_project.isNull();
    setEnabled(open);
    _import.setEnabled(open);
    // The old id belongs to the previous project, so it is dropped and export stays off until
    // setMap is called again.
    setMap(QUuid());
}

void MapMenu::setMap(QUuid mapId)
{
    _mapId = mapId;
    _mapActions.setEnabled(!_mapId.isNull());
}

void MapMenu::displayMapDialog()
{
    if (!_project)
        return;
    mapDialog().show(liveItems(_project->tileSets()));
}

void MapMenu::showExportDialog()
{
    if (_project)
        exportDialog().open();
}

void MapMenu::showImportDialog()
{
    if (_project)
        importDialog().open();
}

void MapMenu::exportMap()
{
    const QStringList files = exportDialog().selectedFiles();
    // The dialog opens without blocking, so the project or the map id may have changed before it
    // was accepted.
    if (!_project || _mapId.isNull() || files.size() != 1)
        return;
    const QPointer<Map> map = _project->map(_mapId);
    // _mapId is a plain id that does not follow the map's deletion, so the lookup can come back
    // null.
    if (!map)
        return;
    // Asked before exporting, so that the user sees the reason for a refusal and not just a
    // general failure.
    const QString refusal = map->exportRefusal();
    if (!refusal.isEmpty())
        _warning.show(FileResult::exportRefused(files.first(), refusal));
    else if (!map->exportData(files.first()))
        _warning.show(FileResult::exportFailed(files.first()));
}

void MapMenu::importAccepted()
{
    const QStringList files = importDialog().selectedFiles();
    if (!files.isEmpty())
        emit importRequested(files.first());
}
