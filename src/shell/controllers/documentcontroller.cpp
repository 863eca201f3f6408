/*
 * Routes undo, redo and the Edit commands to whichever document the user is working on, and sets
 * up and tears down that state with the project. Tab changes and focus changes both end in
 * choosing an edit target and the active stack of the undo group; the Edit menu then acts on that
 * pair. Documents are keyed by id, which a tab carries as a widget property. Opening a project
 * creates the recorder first and restores the saved tabs last; closing removes the recorder before
 * the stacks.
 */
#include "shell/controllers/documentcontroller.h"

#include <QTabBar>

#include "editors/canvas/edittarget.h"
#include "editors/image/view.h"
#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/toolbar.h"
#include "mapeditor/view.h"
#include "menus/menubar.h"
#include "model/project.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/documents/documenttabview.h"
#include "shell/documents/documenttype.h"
#include "shell/project/projectwindow.h"
#include "undo/editrecorder.h"
#include "widgets/colour/palettewindow.h"
#include "widgets/quorvaneui.h"

#include <QApplication>
#include <QLabel>
#include <QVariant>

#include <utility>

namespace {

// Walks up the QObject parents, starting with the widget itself, so the container counts as inside
// itself. A null widget or a null container gives false.
bool isInside(const QObject* widget, const QObject* container)
{
    for (const QObject* object = widget; object; object = object->parent()) {
        if (object == container)
            return true;
    }
    return false;
}

} // namespace

DocumentController::DocumentController(const DocumentViews& views, ProjectController* projectController,
                                       QObject* parent)
    : QObject(parent)
    , _views(views)
    , _projectController(projectController)
    , _stacks(this)
{
    // The project tree may be absent; the tab view, menu bar and docks are used below without a
    // check and must exist by now.
    if (ProjectWindow* tree = _views.projectWindow) {
        connect(tree, &ProjectWindow::selectedPaletteChanged, this, &DocumentController::setActivePalette);
        connect(tree, &ProjectWindow::selectedTileSetChanged, this, &DocumentController::setActiveTileSet);
        connect(tree, &ProjectWindow::selectedMapChanged, this, &DocumentController::setActiveMap);
        connect(tree, &ProjectWindow::selectedBlocksChanged, this, &DocumentController::setActiveBlockEditor);
        connect(tree, &ProjectWindow::selectedSpritesChanged, this,
                &DocumentController::setActiveSpriteEditor);
        connect(tree, &ProjectWindow::selectedImageChanged, this, &DocumentController::setActiveImageEditor);
    }
    DocumentTabView* tabs = _views.tabView;
    connect(tabs, &DocumentTabView::MapEditorActivated, this, &DocumentController::setActiveMap);
    connect(tabs, &DocumentTabView::ScratchEditorActivated, this,
            &DocumentController::scratchEditorActivated);
    connect(tabs, &DocumentTabView::SpriteEditorActivated, this, &DocumentController::setActiveSpriteEditor);
    connect(tabs->scratchEditor(), &ImageEditor::View::imageChanged, this,
            &DocumentController::setScratchImage);
    createUndoActions();
    connect(tabs, &QTabWidget::currentChanged, this, &DocumentController::currentTabChanged);
    // A click on the tab already shown chooses its document too: Edit > Undo
    // then works on it, also when a dock's editor had the focus.
    connect(tabs->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index == _views.tabView->currentIndex())
            currentTabChanged();
    });
    connectEditMenu();
    // The docks ask for a stack by id when they need one, so they keep working across a change of
    // project.
    _views.tileWindow->undoStackProvider = editorsProvider();
    _views.spriteWindow->undoStackProvider = editorsProvider();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
    connect(_views.blockSelector, &QDockWidget::visibilityChanged, this,
            [this](bool visible) { dockShown(visible, Quorvane::Ui::PlaceAnim); });
    connect(_views.mapSprites, &QDockWidget::visibilityChanged, this,
            [this](bool visible) { dockShown(visible, Quorvane::Ui::PlaceSprite); });
}

// _stacks is a member and is destroyed before the QObject base deletes its children, so the
// recorder can't be left to parent ownership.
DocumentController::~DocumentController()
{
    // The recorder must not outlive the stacks it pushes on.
    delete _editRecorder.data();
}

Project* DocumentController::project() const
{
    return _projectController ? _projectController->project() : nullptr;
}

QUndoStack* DocumentController::undoStackFor(const QUuid& id)
{
    return _stacks.undoStackFor(id);
}

void DocumentController::removeUndoStack(const QUuid& id)
{
    _stacks.remove(id);
}

// The lambda holds a guarded pointer instead of this, because the docks keep the provider and may
// call it after the controller is gone. The project is looked up on each call, so the answer
// follows opening and closing.
DocumentController::StackProvider DocumentController::editorsProvider()
{
    return [controller = QPointer<DocumentController>(this)](const QUuid& id) -> QUndoStack* {
        if (!controller || !controller->project())
            return nullptr;
        return controller->undoStackFor(id);
    };
}

void DocumentController::createUndoActions()
{
    EditMenu& edit = _views.menuBar->editMenu();
    // Actions made by the group follow its active stack, in text and in enabled state, so they are
    // created once and changing document only means calling setActiveStack().
    QAction* undo = _stacks.group()->createUndoAction(&edit, QString());
    QAction* redo = _stacks.group()->createRedoAction(&edit, QString());
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);
    edit.setUndoActions(undo, redo);
}

void DocumentController::connectEditMenu()
{
    EditMenu& edit = _views.menuBar->editMenu();
    // The lambdas capture nothing, so they convert to the plain function pointer dispatch() takes.
    // Their casts go unchecked because dispatch() has already made the same cast on the same
    // widget.
    connect(&edit, &EditMenu::cut, this,
            [this] { dispatch([](QWidget* w) { qobject_cast<EditTarget*>(w)->cut(); }); });
    connect(&edit, &EditMenu::copy, this,
            [this] { dispatch([](QWidget* w) { qobject_cast<EditTarget*>(w)->copy(); }); });
    connect(&edit, &EditMenu::paste, this,
            [this] { dispatch([](QWidget* w) { qobject_cast<EditTarget*>(w)->paste(); }); });
    connect(&edit, &EditMenu::selectAll, this,
            [this] { dispatch([](QWidget* w) { qobject_cast<EditTarget*>(w)->selectAll(); }); });
    connect(&edit, &EditMenu::selectNone, this,
            [this] { dispatch([](QWidget* w) { qobject_cast<EditTarget*>(w)->selectNone(); }); });
}

// Does nothing when the target has been destroyed, which clears the guarded pointer, or when it
// isn't an EditTarget, which currentTabChanged() may well have stored.
void DocumentController::dispatch(void (*operation)(QWidget*))
{
    if (_editTarget && qobject_cast<EditTarget*>(_editTarget.data()))
        operation(_editTarget);
}

// Sets the target and the active stack together, so that Cut and Undo can't end up working on
// different documents.
void DocumentController::takeEditRole(QWidget* target, const QUuid& id)
{
    _editTarget = target;
    _stacks.group()->setActiveStack(undoStackFor(id));
    _views.menuBar->editMenu().setActionsEnabled(true);
}

void DocumentController::focusChanged(QWidget* now)
{
    // A null widget means the application has lost the focus; the last document keeps the edit
    // role until another one takes it. Focus moving to a place not handled below leaves the role
    // alone too.
    if (!project() || !now)
        return;
    TileWindow* tiles = _views.tileWindow;
    if (isInside(now, tiles) && tiles->tileSet()) {
        takeEditRole(tiles, tiles->tileSet()->id());
        return;
    }
    SpriteWindow* sprites = _views.spriteWindow;
    if (isInside(now, sprites) && sprites->sprites()) {
        takeEditRole(sprites, sprites->sprites()->id());
        return;
    }
    // Within the tab view the document is the current tab, whichever of its child widgets has the
    // focus.
    if (isInside(now, _views.tabView))
        currentTabChanged();
}

void DocumentController::currentTabChanged()
{
    QWidget* current = _views.tabView->currentWidget();
    // Without a project even a map view counts as no map, so the tool bar is released and
    // disabled.
    MapEditor::View* map = project() ? qobject_cast<MapEditor::View*>(current) : nullptr;
    // The old view lets go of the tool bar before the new one is bound. When the same map is
    // chosen again there is nothing to detach, and a deleted view already reads as null.
    if (_activeMapView && _activeMapView != map)
        detachToolBar(_activeMapView);
    _activeMapView = map;
    if (map)
        bindToolBar(map);
    if (_views.mapToolBar) {
        _views.mapToolBar->setEnabled(map != nullptr);
        // Bound to no map, the bar names no map's size.
        if (!map)
            _views.mapToolBar->sizeLabel()->clear();
    }

    _editTarget = current;
    EditMenu& edit = _views.menuBar->editMenu();
    if (current && project()) {
        // A widget without the property yields a null id, which is also the key openProject() uses
        // for the scratch editor's stack.
        const QUuid id = current->property(DocumentProperty::Id).toUuid();
        _stacks.group()->setActiveStack(undoStackFor(id));
        edit.setActionsEnabled(qobject_cast<EditTarget*>(current) != nullptr);
    } else {
        _stacks.group()->setActiveStack(nullptr);
        edit.setActionsEnabled(false);
    }
}

void DocumentController::setScratchImage(const QImage& image)
{
    if (Project* open = project())
        open->setScratchImage(image);
}

// The project controller must already return this project, since showScratchPalette() and the
// activation slots ask project() and not the parameter. Call closeProject() before opening
// another, as the recorder pointer is simply replaced here.
void DocumentController::openProject(Project* project)
{
    _editRecorder = new EditRecorder(project, _stacks.recorderProvider(), this);
    connect(project, &Project::imageCreated, this, [this](QPointer<Image> image) {
        if (image)
            openImageEditor(image);
    });
    // A palette made while the scratch editor is open is the one it follows
    // when the project has none.
    connect(project, &Project::paletteCreated, this, [this] {
        // Written with this-> because the parameter hides the method of the same name.
        Project* open = this->project();
        ImageEditor::View* scratch = _views.tabView->scratchEditor();
        if (!open || open->scratchPalette() || _views.tabView->indexOf(scratch) < 0)
            return;
        open->adoptFirstScratchPalette();
        showScratchPalette();
        // The palette dock follows the scratch image only while that is in front; otherwise it
        // would drop the palette of the document being edited.
        if (_views.tabView->currentWidget() == scratch)
            _views.paletteWindow->setPalette(open->scratchPalette());
    });
    ImageEditor::View* scratch = _views.tabView->scratchEditor();
    scratch->canvas()->setImage(project->scratchImage());
    showScratchPalette();
    scratch->setUndoStack(undoStackFor(QUuid()));
    reopenDocuments(project);
}

void DocumentController::showScratchPalette()
{
    Project* open = project();
    const QPointer<Palette> palette = open ? open->scratchPalette() : nullptr;
    ImageEditor::View* scratch = _views.tabView->scratchEditor();
    scratch->canvas()->setPalette(palette);
    scratch->colourPalette()->setPalette(palette);
    // Without a palette a stroke would show nothing: the editor takes none
    // and tells why instead.
    scratch->setNotice(palette ? QString()
                               : tr("The scratch image has no palette to draw in: the project has none "
                                    "yet.\nCreate one with Palette > New Palette, and the scratch image "
                                    "takes it."));
}

// An entry that names no map, block list or sprite bank in the project is passed over.
// reopenMaps() returns the index of the last map it used, so the loop resumes right after the run:
// for map, map, sprite bank, map it returns 1, the bank is handled at 2 and the last map forms a
// run of its own.
void DocumentController::reopenDocuments(Project* project)
{
    const QStringList entries = project->openDocuments();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QUuid id = QUuid::fromString(entries.at(i));
        if (project->map(id))
            i = reopenMaps(project, entries, i);
        else if (project->blocks(id))
            setActiveBlockEditor(id);
        else if (project->spriteBank(id))
            setActiveSpriteEditor(id);
    }
}

// Only the last map of a run is activated: its activation wires every dock
// and menu the others' would, and a tab that never turns current builds
// nothing it would only show.
qsizetype DocumentController::reopenMaps(Project* project, const QStringList& entries, qsizetype first)
{
    QList<Map*> run;
    // The caller has checked that the entry at first is a map, so the run holds at least one when
    // takeLast() is called.
    for (qsizetype i = first; i < entries.size(); ++i) {
        Map* map = project->map(QUuid::fromString(entries.at(i)));
        if (!map)
            break;
        run.append(map);
    }
    // Computed before takeLast() shortens the run: three maps from index 2 on give 4.
    const qsizetype last = first + run.size() - 1;
    Map* activated = run.takeLast();
    // The first tab of an empty tab view turns current as it is added, and
    // would be shown only to be hidden again: the map activated last then
    // comes first, and the others take their places in front of it.
    const bool activatedFirst = _views.tabView->count() == 0 && !run.contains(activated);
    if (activatedFirst)
        setActiveMap(activated->id());
    // Counts the tabs really inserted, so a map that already has one leaves no gap. For A, B, C on
    // an empty view, C is opened first, A goes in at 0 and B at 1, which restores the listed
    // order.
    int index = 0;
    for (Map* map : std::as_const(run)) {
        if (openMapInBackground(map, activatedFirst ? index : -1))
            ++index;
    }
    if (!activatedFirst)
        setActiveMap(activated->id());
    return last;
}

// The recorder goes before the stacks it pushes on. Deleting it clears the guarded pointer, so the
// destructor's own delete then does nothing.
void DocumentController::closeProject()
{
    delete _editRecorder.data();
    _stacks.clear();
    _views.menuBar->editMenu().setActionsEnabled(false);
}
