// The handlers that keep the window in step with the project, and the
// window's own slots for the status bar, errors and the Tiles and Sprites
// menus.
#include "shell/mainwindow.h"

#include "mapeditor/view.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileset.h"
#include "shell/applicationidentity.h"
#include "shell/documents/documenttype.h"

#include <QDir>
#include <QStatusBar>

void MainWindow::projectOpened(Project*)
{
    Project* project = _projects.project();
    if (!project)
        return;
    setWindowTitle(
        QStringLiteral("%2 - %1").arg(project->name(), QString::fromLatin1(ApplicationIdentity::Name)));
    _projectWindow.setEnabled(true);
    _projectWindow.showContent();
    _projectWindow.setProject(project);
    connect(project, &Project::showMessage, statusBar(), &QStatusBar::showMessage);
    connect(project, &Project::error, this, &MainWindow::showError);
    _menuBar.viewMenu().setScratchEnabled(true);
    _menuBar.tileMenu().setEnabled(false);
    _menuBar.setProject(project);
    _documents.openProject(project);
}

void MainWindow::projectClosing()
{
    _tabs.setEnabled(false);
    _tabs.closeAllTabs();
    _menuBar.viewMenu().setScratchEnabled(false);
    _projectWindow.showPlaceholder();
    // Emptied rather than only covered, so their titles no longer name the
    // closed project's tile set and palette.
    _tileWindow.setTileSet(nullptr);
    _paletteWindow.setPalette(nullptr);
    _documents.closeProject();
}

void MainWindow::projectClosed()
{
    // The closed project's name must not linger in the title, nor in the
    // status bar text that falls back to it.
    setWindowTitle(QString::fromLatin1(ApplicationIdentity::Name));
    // The permanent text named the project and its file; cleared, it falls
    // back to the title.
    statusBar()->clearMessage();
    _tabs.setEnabled(true);
    _menuBar.setProject(nullptr);
    _tilePicker.setTileSet(nullptr);
    _blockSelector.setTileSet(nullptr);
    _mapSprites.setSpriteBanks({});
}

void MainWindow::aboutToSave()
{
    for (const QPointer<MapEditor::View>& view : _tabs.editors()) {
        if (!view)
            continue;
        view->_animatingBeforeSave = view->_animator.timer().isActive();
        view->_animator.timer().stop();
    }
    QStringList documents;
    for (int index = 0; index < _tabs.count(); ++index)
        documents << _tabs.widget(index)->property(DocumentProperty::Id).toString();
    if (Project* project = _projects.project())
        project->setOpenDocuments(documents);
}

void MainWindow::saveFinished()
{
    for (const QPointer<MapEditor::View>& view : _tabs.editors()) {
        if (!view)
            continue;
        if (view->_animatingBeforeSave)
            view->_animator.timer().start();
        else
            view->_animator.timer().stop();
    }
}

void MainWindow::showError(QString name)
{
    messageDialog().showWarning(tr("Warning!"), name);
}

void MainWindow::messageChanged(QString message)
{
    if (!message.isEmpty())
        return;
    const QString path = _projects._store.filePath();
    Project* project = _projects.project();
    if (!path.isEmpty() && project)
        statusBar()->showMessage(QStringLiteral("%1 [%2]").arg(project->name(), path), 0);
    else
        statusBar()->showMessage(windowTitle(), 0);
}

void MainWindow::nextTile()
{
    if (QPointer<TileSet> tileSet = _tileWindow.tileSet())
        showTile(qMin(int(tileSet->tiles().size()) - 1, _tileWindow.currentNumber()));
}

void MainWindow::previousTile()
{
    if (_tileWindow.tileSet())
        showTile(qMax(0, _tileWindow.currentNumber() - 2));
}

void MainWindow::showTile(int index)
{
    _tileWindow.setTileIndex(index + 1);
    // The picker's selection is a tile of its own set (and the map's tile
    // to place): it does not follow a tile of another set.
    const QPointer<TileSet> picked = _tilePicker.tileSet();
    if (!picked || picked == _tileWindow.tileSet())
        _tilePicker.grid().setSelectedIndex(index);
}

void MainWindow::importZXFont(int index, int foreIndex, int backIndex, int offset, QString file)
{
    QPointer<TileSet> tileSet = _tileWindow.tileSet();
    if (!tileSet)
        return;
    // A file that cannot be read changes nothing, so the user must be told.
    if (!tileSet->importZXFont(index, foreIndex, backIndex, offset, file))
        showError(tr("Could not import the ZX font data from %1").arg(QDir::toNativeSeparators(file)));
}

void MainWindow::changeTilePalette(QUuid paletteId)
{
    Project* project = _projects.project();
    QPointer<Palette> palette = project ? project->palette(paletteId) : QPointer<Palette>();
    // The views follow the tile set's palette.
    if (QPointer<TileSet> tileSet = _tileWindow.tileSet())
        tileSet->setPalette(palette);
}

void MainWindow::changeSpritePalette(QUuid paletteId)
{
    Project* project = _projects.project();
    _spriteWindow.setSpritePalette(project ? project->palette(paletteId).data() : nullptr);
}
