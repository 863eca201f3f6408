// The window's first show, which restores the saved state, and its close,
// which writes it back.
#include "shell/mainwindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QShowEvent>
#include <QStatusBar>
#include <QWindow>

void MainWindow::showEvent(QShowEvent* event)
{
    if (_firstShow) {
        restoreSavedState();
        // What the first picture does not need waits until it is painted:
        // an exposure is painted while it is delivered, so a call queued on
        // it runs after the picture.
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this);
        else
            QMetaObject::invokeMethod(this, &MainWindow::afterFirstPaint, Qt::QueuedConnection);
    }
    QMainWindow::showEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &MainWindow::afterFirstPaint, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::afterFirstPaint()
{
    setWindowIcon(QIcon(QStringLiteral(":Application")));
    _updates.checkWhenDue(QDateTime::currentDateTimeUtc().date());
}

void MainWindow::restoreSavedState()
{
    _appState.load();
    _preferences.fromJson(_appState.readPreferences());
    restoreState(_appState._windowState, 0);
    restoreGeometry(_appState._windowGeometry);
    FileMenu& file = _menuBar.fileMenu();
    file.setRecentProjects(_appState._recent);
    file.rebuildRecentMenu();
    _tilePicker.grid().setZoom(_appState._tileZoom);
    file.setLastFolder(_appState._lastPath);
    _firstShow = false;
    _menuBar.viewMenu().setChecked(ViewMenu::StatusBar, !statusBar()->isHidden());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!_projects.maybeSave()) {
        event->ignore();
        return;
    }
    _tabs.closeAllTabs();
    const FileMenu& file = _menuBar.fileMenu();
    _appState._windowState = saveState(0);
    _appState._windowGeometry = saveGeometry();
    _appState._recent = file.recentProjects();
    _appState._tileZoom = _tilePicker.grid().zoom();
    _appState._lastPath = file.lastFolder().absolutePath();
    _appState.save();
    savePreferences();
    event->accept();
}

bool MainWindow::savePreferences()
{
    return _appState.savePreferences(_preferences.toJson());
}
