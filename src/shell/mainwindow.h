#pragma once

#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilepickertool.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/toolbar.h"
#include "menus/menubar.h"
#include "shell/controllers/documentcontroller.h"
#include "shell/controllers/layoutcontroller.h"
#include "shell/controllers/projectactions.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/documents/documenttabview.h"
#include "shell/documents/documentviews.h"
#include "shell/project/projectwindow.h"
#include "shell/settings/appstate.h"
#include "shell/settings/preferences.h"
#include "shell/settings/preferencesdialog.h"
#include "shell/update/updatecontroller.h"
#include "shell/update/updatedialog.h"
#include "shell/update/updatenotifier.h"
#include "widgets/colour/palettewindow.h"
#include "widgets/dialogs/messagedialog.h"
#include "widgets/dialogs/tileanimationdialog.h"
#include "widgets/lazywidget.h"

#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <QUuid>

class Project;
class QToolBar;

// The application's one window, where the whole editor is assembled: every
// dock, menu, dialog and controller is a member, built in this order and
// wired here. It restores the saved state at its first show and writes it
// back when it closes.
//
// Told in three files: mainwindow.cpp (construction and wiring),
// mainwindowstate.cpp (first show and close) and mainwindowprojects.cpp
// (project handlers and the window's own slots).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The project handlers, answering the project controller.
    void projectOpened(Project* project);
    void projectClosing();
    void projectClosed();
    void aboutToSave();
    void saveFinished();

    PreferencesDialog& preferencesDialog() { return _preferencesDialog.get(); }
    TileAnimationDialog& tileAnimationDialog() { return _tileAnimationDialog.get(); }
    MessageDialog& messageDialog() { return _messageDialog.get(); }

    // Members in construction order; reachable for the tests.
    ProjectWindow _projectWindow;
    PaletteWindow _paletteWindow;
    TileWindow _tileWindow;
    SpriteWindow _spriteWindow;
    TilePickerTool _tilePicker;
    BlockSelectorWindow _blockSelector;
    MapSpritesWindow _mapSprites;
    MapEditor::ToolBar _mapToolBar;
    DocumentTabView _tabs;
    QLabel _statusLabel;
    MenuBar _menuBar;
    ProjectController _projects;
    AppState _appState;
    bool _firstShow = true;
    // The settings, read at the first show; the dialog edits them.
    Preferences _preferences;
    // Built the first time each is needed, so the window shows sooner.
    LazyWidget<PreferencesDialog> _preferencesDialog;
    LazyWidget<TileAnimationDialog> _tileAnimationDialog;
    LazyWidget<MessageDialog> _messageDialog;
    LazyWidget<UpdateDialog> _updateDialog;
    UpdateController _updates;
    UpdateNotifier _updateNotifier;
    DocumentViews _views;
    DocumentController _documents;
    ProjectActions _actions;
    LayoutController _layout;
    QToolBar* _fileToolBar = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void showError(QString name);
    void messageChanged(QString message);
    void nextTile();
    void previousTile();
    void changeSpritePalette(QUuid paletteId);
    void changeTilePalette(QUuid paletteId);
    void importZXFont(int index, int foreIndex, int backIndex, int offset, QString file);

private:
    DocumentViews makeViews();
    LayoutController::Docks docks();
    void setUpWindow();
    void createFileToolBar();
    void connectMenus();
    void connectProjectController();
    void setProjectHooks();
    void restoreSavedState();
    void afterFirstPaint();
    bool savePreferences();
    void showTile(int index);
};
