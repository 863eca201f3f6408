/*
 * Assembles the main window and wires its parts together. Menu commands go straight to the project
 * controller, and its signals come back to the window's handlers, which bring tabs, docks and
 * menus into step. The controller in turn asks the window, through hooks, about the backup
 * preference and the undo stacks. The constructor finishes the layout, status bar, menus and hooks
 * before it shows the window, and the destructor closes the project while the members those
 * handlers use still exist.
 */
#include "shell/mainwindow.h"

#include "shell/applicationidentity.h"

#include <QStatusBar>
#include <QToolBar>
#include <QUndoStack>

// The lambdas given to the lazy dialogs run when a dialog is first asked for, not here. The one
// for the tile animation dialog connects to _actions, which is built later, so that dialog must
// not be requested while members are still being initialised.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , _projectWindow(this)
    , _paletteWindow(this)
    , _tileWindow(this)
    , _spriteWindow(this)
    , _tilePicker(this)
    , _blockSelector(this)
    , _mapSprites(this)
    , _mapToolBar(this)
    , _tabs(this)
    , _statusLabel(this)
    , _menuBar(this)
    , _projects(this)
    , _appState(this)
    , _preferencesDialog([this] { return new PreferencesDialog(this, &_preferences); })
    , _tileAnimationDialog([this] {
        auto* dialog = new TileAnimationDialog(this);
        connect(dialog, &TileAnimationDialog::accepted, &_actions, &ProjectActions::createBlocks);
        return dialog;
    })
    , _messageDialog([this] { return new MessageDialog(this); })
    , _updateDialog([this] { return new UpdateDialog(this); })
    , _updates(
          &_preferences, [this] { savePreferences(); }, this)
    , _updateNotifier(this, &_updates, [this] { return &_updateDialog.get(); })
    , _views(makeViews())
    , _documents(_views, &_projects, this)
    , _actions(this, _views, &_projects, &_documents)
    , _layout(this, docks(), &_menuBar.viewMenu())
{
    _projectWindow.setObjectName(QStringLiteral("ProjectWindow"));
    _paletteWindow.setObjectName(QStringLiteral("paletteWindow"));
    setUpWindow();
    connect(&_projects._store, &ProjectStore::loadError, this, &MainWindow::showError);
    connect(&_projects._store, &ProjectStore::saveError, this, &MainWindow::showError);
    setMenuBar(&_menuBar);
    createFileToolBar();
    _mapToolBar.setEnabled(false);
    addToolBar(&_mapToolBar);
    connectMenus();
    setProjectHooks();
    connectProjectController();
    // Stays off until projectOpened turns it on; projectClosing turns it off again.
    _menuBar.viewMenu().setScratchEnabled(false);
    _updateNotifier.attachHelpMenu(&_menuBar.helpMenu());
    _updateNotifier.connectAnswers();

    // The first show event runs inside show(): the saved state is back
    // before the constructor returns; the window icon and a due update check
    // follow its first picture.
    show();
    statusBar()->showMessage(windowTitle(), 0);
    _menuBar.tileMenu().setEnabled(false);
    _menuBar.spriteMenu().setEnabled(false);
    _menuBar.setProject(nullptr);
}

MainWindow::~MainWindow()
{
    // The project handlers run while every member is still alive.
    _projects.close();
}

// Called from the initialiser list: each member named here is declared before _views and so
// already built when its address is handed on.
DocumentViews MainWindow::makeViews()
{
    DocumentViews views;
    views.tabView = &_tabs;
    views.projectWindow = &_projectWindow;
    views.paletteWindow = &_paletteWindow;
    views.tileWindow = &_tileWindow;
    views.spriteWindow = &_spriteWindow;
    views.tilePicker = &_tilePicker;
    views.blockSelector = &_blockSelector;
    views.mapSprites = &_mapSprites;
    views.mapToolBar = &_mapToolBar;
    views.menuBar = &_menuBar;
    views.preferences = &_preferences;
    return views;
}

// The entries are matched by position, so their order has to follow LayoutController::Docks.
LayoutController::Docks MainWindow::docks()
{
    return { &_projectWindow, &_paletteWindow, &_tileWindow, &_spriteWindow,
             &_tilePicker,    &_blockSelector, &_mapSprites };
}

void MainWindow::setUpWindow()
{
    setUnifiedTitleAndToolBarOnMac(true);
    setDocumentMode(true);
    auto* bar = new QStatusBar(this);
    // The bar becomes the label's parent, but the label is a member and is destroyed first, which
    // takes it off the bar's list of children before the bar is deleted.
    bar->addPermanentWidget(&_statusLabel, 0);
    setStatusBar(bar);
    setWindowTitle(QString::fromLatin1(ApplicationIdentity::Name));
    resize(1024, 768);
    setCentralWidget(&_tabs);
    _layout.resetLayout();
}

void MainWindow::createFileToolBar()
{
    FileMenu& file = _menuBar.fileMenu();
    _fileToolBar = new QToolBar(this);
    _fileToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Keeps a right click from reaching QMainWindow, whose popup menu would offer to hide this
    // bar.
    _fileToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // QMainWindow::saveState identifies tool bars by object name; a changed name would no longer
    // match a stored state.
    _fileToolBar->setObjectName(QStringLiteral("File Toolbar"));
    _fileToolBar->setIconSize(QSize(18, 18));
    // These are the File menu's own actions, so their enabled state and triggers are shared with
    // the menu.
    _fileToolBar->addActions(
        { file.newAction(), file.openAction(), file.saveAction(), file.saveAsAction(), file.closeAction() });
    _fileToolBar->addSeparator();
    _fileToolBar->addAction(file.quitAction());
    addToolBar(_fileToolBar);
}

void MainWindow::connectMenus()
{
    TileMenu& tiles = _menuBar.tileMenu();
    // Needs the bar installed by setUpWindow: statusBar() would otherwise create another one,
    // which setStatusBar would then replace, losing these connections.
    connect(&_projects._store, &ProjectStore::showMessage, statusBar(), &QStatusBar::showMessage);
    connect(&_documents, &DocumentController::showMessage, statusBar(), &QStatusBar::showMessage);
    // An expired or cleared message arrives here as an empty text, and the handler puts the
    // permanent text back. That text is not empty, so the signal it causes ends there.
    connect(statusBar(), &QStatusBar::messageChanged, this, &MainWindow::messageChanged);
    connect(&_menuBar.spriteMenu(), &SpriteMenu::swapPalette, this, &MainWindow::changeSpritePalette);
    connect(&tiles, &TileMenu::swapPalette, this, &MainWindow::changeTilePalette);
    connect(&tiles, &TileMenu::importZXFont, this, &MainWindow::importZXFont);
    connect(&tiles, &TileMenu::nextTile, this, &MainWindow::nextTile);
    connect(&tiles, &TileMenu::previousTile, this, &MainWindow::previousTile);

    // The picker's context menu and the Tiles menu share one checked level.
    QMenu* magnification = tiles.magnificationMenu();
    magnification->clear();
    magnification->addActions(_tilePicker.grid().zoomActions());
}

// The hooks look up the preference and the stacks at each call, so later changes count. They reach
// _documents, which is destroyed before _projects, and must not be called after that.
void MainWindow::setProjectHooks()
{
    _projects._backupOnSave = [this] {
        return _preferences.general.backupOnSave;
    };
    _projects._isClean = [this] {
        // One changed stack settles the answer; with no stacks the loop is skipped and the history
        // counts as clean.
        for (QUndoStack* stack : _documents.undoStacks()) {
            if (!stack->isClean())
                return false;
        }
        return true;
    };
    _projects._markClean = [this] {
        // Marks each stack's present position, so undoing past it makes the stack unclean again.
        for (QUndoStack* stack : _documents.undoStacks())
            stack->setClean();
    };
}

void MainWindow::connectProjectController()
{
    // The handlers run inside the controller's emit: when this one returns, the map animations are
    // stopped and the project has its list of open tabs. saveFinished then restarts those that
    // were running.
    connect(&_projects, &ProjectController::aboutToSave, this, &MainWindow::aboutToSave);
    connect(&_projects, &ProjectController::saveFinished, this, &MainWindow::saveFinished);
    connect(&_projects, &ProjectController::projectOpened, this, &MainWindow::projectOpened);
    connect(&_projects, &ProjectController::projectClosing, this, &MainWindow::projectClosing);
    connect(&_projects, &ProjectController::projectClosed, this, &MainWindow::projectClosed);
    connect(&_projects, &ProjectController::error, this, &MainWindow::showError);

    FileMenu& file = _menuBar.fileMenu();
    connect(&file, &FileMenu::newProject, &_projects, &ProjectController::newProject);
    connect(&file, &FileMenu::openProject, &_projects, &ProjectController::openProject);
    connect(&file, &FileMenu::saveProject, &_projects, &ProjectController::save);
    connect(&file, &FileMenu::saveProjectAs, &_projects, &ProjectController::saveAs);
    // Not close(), which is the step without the question about unsaved changes.
    connect(&file, &FileMenu::closeProject, &_projects, &ProjectController::closeProject);
    connect(&_projects, &ProjectController::addRecentProject, &file, &FileMenu::addRecentProject);

    // The lambda puts off building the dialog; naming it as the receiver would create it during
    // start-up.
    connect(&file, &FileMenu::displayPreferences, this, [this] { preferencesDialog().show(); });
    // Goes through closeEvent, as the window's own close button does.
    connect(&file, &FileMenu::quit, this, &QWidget::close);
    ViewMenu& view = _menuBar.viewMenu();
    connect(&view, &ViewMenu::toggleStatusBar, statusBar(), &QWidget::setVisible);
    connect(&view, &ViewMenu::toggleScratch, &_tabs, &DocumentTabView::setScratchEditorVisible);
}
