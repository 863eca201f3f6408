/*
 * Checks that opening, focusing and closing documents keeps the shell's tabs, docks, menus and
 * undo stacks in step. A tree signal or a direct controller call activates an id; the tests then
 * follow that id to its tab, to the stack kept under it, and to the docks and menu entries that
 * show the document. The active stack and the edit target are shared state: the current tab
 * decides them until a dock with a document loaded takes focus. A project must exist before
 * documents are made, and deleting a tab's widget ends its stack.
 */
#include "editors/block/blockeditorview.h"
#include "editors/canvas/edittarget.h"
#include "editors/image/view.h"
#include "editors/sprite/spriteeditorview.h"
#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilepickertool.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/toolbar.h"
#include "mapeditor/view.h"
#include "menus/menubar.h"
#include "model/image.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileset.h"
#include "shell/controllers/documentcontroller.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/documents/documenttabview.h"
#include "shell/documents/documenttype.h"
#include "shell/project/projectwindow.h"
#include "shell/settings/preferencesdialog.h"
#include "shell/support/documentfixture.h"
#include "shell/support/shelltestsupport.h"
#include "widgets/colour/palettewindow.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QTabBar>
#include <QUndoGroup>

namespace {

// An editor tab that records the Edit commands it receives.
class RecordingEditor : public QWidget, public EditTarget
{
    Q_OBJECT
    Q_INTERFACES(EditTarget)

public:
    // Names go in by order of arrival, so comparing the whole list catches a repeated or misrouted
    // command as well as a missing one.
    QStringList calls;
    void cut() override { calls << "cut"; }
    void copy() override { calls << "copy"; }
    void paste() override { calls << "paste"; }
    void selectAll() override { calls << "selectAll"; }
    void selectNone() override { calls << "selectNone"; }
};

// Searches the whole subtree, not just direct children, and returns the first visible widget that
// can take focus. A hidden one is passed over because it would get the focus only once it is
// shown. Null when nothing qualifies, so callers have to test the result.
QWidget* focusableChild(QWidget* parent)
{
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus && child->isVisible())
            return child;
    }
    return nullptr;
}

struct Fixture : DocumentFixture
{
    // Both properties are set before the tab is added, because the first tab turns current inside
    // addTab. The type claims an image editor although the widget is no ImageEditor::View; being
    // an EditTarget is what the edit commands need. The tab view becomes the owner, and the
    // QPointer turns null once the editor is deleted.
    QPointer<RecordingEditor> addRecordingTab(const QUuid& id)
    {
        auto* editor = new RecordingEditor;
        editor->setProperty(DocumentProperty::Id, QVariant(id));
        editor->setProperty(DocumentProperty::Type, static_cast<int>(DocumentType::ImageEditor));
        tabs.setCurrentIndex(tabs.addTab(editor, "recording"));
        return editor;
    }
};

} // namespace

class TestDocumentController : public QObject
{
    Q_OBJECT

private slots:
    void undoAndRedoHeadTheEditMenu()
    {
        Fixture f;
        const QList<QAction*> actions = f.edit().actions();
        QVERIFY(actions.size() > 3);
        QCOMPARE(actions[0], f.edit().undoAction());
        QCOMPARE(actions[1], f.edit().redoAction());
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3], f.edit().cutAction());
        QCOMPARE(f.edit().undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(f.edit().redoAction()->shortcut(), QKeySequence(QKeySequence::Redo));
        QVERIFY(!f.edit().undoAction()->isEnabled());
    }

    void providersWithoutAndWithProject()
    {
        Fixture f;
        // The provider is fetched before the project exists and called again after newProject, so
        // it has to look up the project at the time of the call. Without one it returns null.
        const DocumentController::StackProvider provider = f.documents->editorsProvider();
        QVERIFY(!provider(QUuid::createUuid()));
        f.projects.newProject("p");
        const QUuid id = QUuid::createUuid();
        QUndoStack* stack = provider(id);
        QVERIFY(stack);
        // A second request for the id returns the stack made by the first; otherwise an editor and
        // the Edit menu could work on different histories. Membership in the group lets the stack
        // become the active one.
        QCOMPARE(f.documents->undoStackFor(id), stack);
        QVERIFY(f.documents->undoGroup()->stacks().contains(stack));
    }

    void newImageOpensTaggedTabWithItsStackActive()
    {
        Fixture f;
        f.projects.newProject("p");
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCOMPARE(f.tabs.count(), 0);
        QPointer<Image> image = f.newImage("title");

        QCOMPARE(f.tabs.count(), 1);
        auto* view = qobject_cast<ImageEditor::View*>(f.tabs.currentWidget());
        QVERIFY(view);
        QCOMPARE(f.tabs.tabText(0), QString("title"));
        // The literal pins the stored type number, so a reordered enum fails here. Sprite tabs
        // carry 3, block tabs 4.
        QCOMPARE(view->property(DocumentProperty::Type).toInt(), 2);
        QCOMPARE(view->property(DocumentProperty::Id).toUuid(), image->id());
        // The first tab turns current inside addTab: its stack is active at once.
        QCOMPARE(f.active(), f.stackOf(image->id()));
        QCOMPARE(view->undoStack(), f.stackOf(image->id()));
        QVERIFY(f.edit().cutAction()->isEnabled());

        // Activating it again makes no second tab and shows its palette.
        f.tabs.setScratchEditorVisible(true);
        // The scratch tab was put in front first; otherwise the image tab would be current already
        // and the signal would prove nothing. Two tabs are the image and the scratch editor.
        emit f.tree.selectedImageChanged(image->id());
        QCOMPARE(f.tabs.count(), 2);
        QCOMPARE(f.tabs.currentWidget(), view);
        QCOMPARE(f.palette.palette(), image->palette());
        QCOMPARE(f.palette.windowTitle(), QString("Palette: title colours"));
    }

    void drawingInImageWritesBackAndUndoes()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Image> image = f.newImage("pic");
        auto* view = qobject_cast<ImageEditor::View*>(f.tabs.currentWidget());
        QVERIFY(view);
        // A QImage copy shares its pixels until written, so setPixel changes this copy and leaves
        // the model's image as it was. The 7 can reach the model only through the signal. On an
        // indexed image setPixel takes a colour index, which pixelIndex reads back.
        QImage changed = image->image();
        changed.setPixel(3, 4, 7);
        emit view->imageChanged(changed);
        QCOMPARE(image->image().pixelIndex(3, 4), 7);
    }

    // Closing a tab is played by deleting its widget. The controller has to drop the stack with
    // it, since commands kept from the old view would otherwise turn up again in the new one.
    void reopenedImageStartsWithEmptyHistory()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Image> image = f.newImage("pic");
        QUndoStack* first = f.stackOf(image->id());
        QPointer<QUndoStack> guard = first;
        // A command with text and no redo or undo code still counts as a step, which is enough to
        // turn Undo on. The stack owns it.
        first->push(new QUndoCommand("step"));
        QVERIFY(f.edit().undoAction()->isEnabled());

        delete f.tabs.currentWidget();
        QVERIFY(!guard);
        QVERIFY(!f.documents->undoStacks().contains(image->id()));

        f.documents->setActiveImageEditor(image->id());
        QCOMPARE(f.tabs.count(), 1);
        QVERIFY(f.stackOf(image->id()));
        // The history is judged by its count, not by comparing pointers: a new stack may be
        // allocated at the address of the deleted one.
        QCOMPARE(f.stackOf(image->id())->count(), 0);
        QCOMPARE(f.active(), f.stackOf(image->id()));
        QVERIFY(!f.edit().undoAction()->isEnabled());
    }

    void activeStackFollowsFocus()
    {
        Fixture f;
        f.projects.newProject("p");
        // Qt gives keyboard focus to widgets of the active window, so being exposed is not enough
        // here.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QPointer<Image> image = f.newImage("pic");
        QPointer<SpriteBank> bank
            = f.project()->createSpriteBank(Quorvane::Sprite::EightBit, "bank", image->palette()->id());
        QUndoStack* imageStack = f.stackOf(image->id());
        QCOMPARE(f.active(), imageStack);
        auto* imageView = qobject_cast<ImageEditor::View*>(f.tabs.currentWidget());
        QVERIFY(imageView);

        // The sprite dock without a bank takes nothing.
        QWidget* spriteChild = focusableChild(&f.sprites);
        if (spriteChild) {
            spriteChild->setFocus(Qt::MouseFocusReason);
            QCOMPARE(f.active(), imageStack);
        }

        f.documents->setActiveSpriteEditor(bank->id());
        QCOMPARE(f.sprites.sprites(), bank);
        QCOMPARE(f.menus.spriteMenu().currentSpriteBank(), bank);
        QVERIFY(f.menus.spriteMenu().spriteBankActions()->isEnabled());
        // Activating the bank made its own tab current, and with it the bank's stack. Going back
        // to the image tab first makes sure that the later switch comes from focus in the dock and
        // not from the tab.
        f.tabs.setCurrentWidget(imageView);
        QCOMPARE(f.active(), imageStack);
        // Searched again, because loading the bank may change which children are visible. This
        // time one has to be found.
        spriteChild = focusableChild(&f.sprites);
        QVERIFY(spriteChild);
        spriteChild->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(f.active(), f.stackOf(bank->id()));
        QCOMPARE(f.documents->editTarget(), &f.sprites);

        // The palette dock and the tree change nothing.
        f.tree.tree()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f.active(), f.stackOf(bank->id()));
        QCOMPARE(f.documents->editTarget(), &f.sprites);

        // Back into the tab view: the current tab decides again.
        imageView->canvas()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(f.active(), imageStack);
        QCOMPARE(f.documents->editTarget(), imageView);
    }

    // A dock takes over undo and edit commands on focus only if it holds a document; with an empty
    // dock the commands would have nothing to act on and the image would lose them.
    void tileDockTakesTheEditRoleOnlyWithATileSet()
    {
        Fixture f;
        f.projects.newProject("p");
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QPointer<Image> image = f.newImage("pic");
        QUndoStack* imageStack = f.stackOf(image->id());
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", image->palette()->id());

        QWidget* canvas = f.tiles.canvas();
        canvas->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f.active(), imageStack);
        QVERIFY(f.documents->editTarget() != &f.tiles);

        f.documents->setActiveTileSet(tileSet->id());
        QCOMPARE(f.tiles.tileSet(), tileSet);
        QCOMPARE(f.picker.tileSet(), tileSet);
        QCOMPARE(f.tiles.palette(), image->palette());
        QCOMPARE(f.menus.tileMenu().activeTileSet(), tileSet->id());
        QVERIFY(f.menus.tileMenu().tileSetActions()->isEnabled());
        // The canvas was given focus above, and setFocus on the widget that already has it causes
        // no focus change. Moving focus to the tab first makes the second setFocus count.
        f.tabs.currentWidget()->setFocus(Qt::MouseFocusReason);
        f.tiles.canvas()->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(f.active(), f.stackOf(tileSet->id()));
        QCOMPARE(f.documents->editTarget(), &f.tiles);
        QVERIFY(f.edit().cutAction()->isEnabled());
    }

    void tileSetActivationWithoutPaletteOrTileSet()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Palette> colours = f.project()->createPalette(CreateAction::DefaultPalette, "colours");
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", colours->id());
        QPointer<Palette> kept = f.project()->createPalette(CreateAction::DefaultPalette, "kept");
        // Both palettes are gone before the activation: the tile set is moved off the first, which
        // the project then deletes, and the second is destroyed directly. The tile set is left
        // with no palette to hand to the dock.
        tileSet->setPalette(kept);
        QVERIFY(f.project()->deletePalette(colours->id()));
        delete kept.data();

        f.documents->setActiveTileSet(tileSet->id());
        QCOMPARE(f.tiles.tileSet(), tileSet);
        QVERIFY(!f.tiles.palette());

        // An id that names no tile set empties the docks and the menu's tile set.
        f.documents->setActiveTileSet(QUuid::createUuid());
        QVERIFY(!f.tiles.tileSet());
        QVERIFY(!f.picker.tileSet());
        QVERIFY(f.menus.tileMenu().activeTileSet().isNull());
        QVERIFY(!f.menus.tileMenu().tileSetActions()->isEnabled());
    }

    void spriteBankOpensOneTab()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Palette> colours = f.project()->createPalette(CreateAction::DefaultPalette, "colours");
        QPointer<SpriteBank> bank
            = f.project()->createSpriteBank(Quorvane::Sprite::FourBit, "bank", colours->id());

        emit f.tree.selectedSpritesChanged(bank->id());
        QCOMPARE(f.tabs.count(), 1);
        auto* view = qobject_cast<SpriteEditor::View*>(f.tabs.currentWidget());
        QVERIFY(view);
        QCOMPARE(f.tabs.tabText(0), QString("bank"));
        QCOMPARE(view->property(DocumentProperty::Type).toInt(), 3);
        QCOMPARE(view->property(DocumentProperty::Id).toUuid(), bank->id());
        QCOMPARE(f.sprites.sprites(), bank);
        QCOMPARE(f.menus.spriteMenu().currentSpriteBank(), bank);
        QVERIFY(f.menus.spriteMenu().spriteBankActions()->isEnabled());
        QCOMPARE(f.active(), f.stackOf(bank->id()));
        // The sprite editor view is no edit target.
        QVERIFY(!f.edit().cutAction()->isEnabled());

        f.tabs.setScratchEditorVisible(true);
        emit f.tree.selectedSpritesChanged(bank->id());
        QCOMPARE(f.tabs.count(), 2);
        QCOMPARE(f.tabs.currentWidget(), view);
        QVERIFY(f.menus.spriteMenu().spriteBankActions()->isEnabled());

        // An id with neither bank nor tab only empties the dock and the menu.
        emit f.tree.selectedSpritesChanged(QUuid::createUuid());
        QCOMPARE(f.tabs.count(), 2);
        QVERIFY(!f.sprites.sprites());
        QVERIFY(!f.menus.spriteMenu().currentSpriteBank());
        QVERIFY(!f.menus.spriteMenu().spriteBankActions()->isEnabled());
    }

    // A block list names the tile set it was built on, so activating it fills the tile dock and
    // the picker as well. The active stack is still the block list's, as its tab is the current
    // one.
    void blockListOpensOneTabAndItsTileSet()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Palette> colours = f.project()->createPalette(CreateAction::DefaultPalette, "colours");
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", colours->id());
        QPointer<MapObjects> blocks = f.project()->createBlockList("blocks", tileSet->id());

        emit f.tree.selectedBlocksChanged(blocks->id());
        QCOMPARE(f.tabs.count(), 1);
        auto* view = qobject_cast<BlockEditor::View*>(f.tabs.currentWidget());
        QVERIFY(view);
        QCOMPARE(view->property(DocumentProperty::Type).toInt(), 4);
        QCOMPARE(view->property(DocumentProperty::Id).toUuid(), blocks->id());
        QCOMPARE(f.tiles.tileSet(), tileSet);
        QCOMPARE(f.picker.tileSet(), tileSet);
        QCOMPARE(f.active(), f.stackOf(blocks->id()));

        emit f.tree.selectedBlocksChanged(blocks->id());
        QCOMPARE(f.tabs.count(), 1);
        emit f.tree.selectedBlocksChanged(QUuid::createUuid());
        QCOMPARE(f.tabs.count(), 1);
    }

    void reopeningSkipsMissingEntries()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("reopen.quorvane");
        Fixture f;
        // Takes the place of the file dialog, which would wait for a user. The path is captured by
        // value.
        f.projects._chooseSaveFile = [path] {
            return path;
        };
        f.projects.newProject("p");
        QPointer<Palette> colours = f.project()->createPalette(CreateAction::DefaultPalette, "colours");
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", colours->id());
        const QUuid blocks = f.project()->createBlockList("blocks", tileSet->id())->id();
        const QUuid bank
            = f.project()->createSpriteBank(Quorvane::Sprite::EightBit, "bank", colours->id())->id();
        // Of the four entries the empty string and the random id name no document. Two tabs
        // remain, in list order: the bank at index 0 and the blocks at index 1, with the last one
        // opened current.
        f.project()->setOpenDocuments(
            { bank.toString(), QString(), QUuid::createUuid().toString(), blocks.toString() });
        f.projects.save();
        QVERIFY(QFile::exists(path));
        f.projects.close();
        QCOMPARE(f.tabs.count(), 0);

        f.projects.openProject(path);
        QVERIFY(f.project());
        QCOMPARE(f.tabs.count(), 2);
        QCOMPARE(f.tabs.widget(0)->property(DocumentProperty::Id).toUuid(), bank);
        QCOMPARE(f.tabs.widget(1)->property(DocumentProperty::Id).toUuid(), blocks);
        QCOMPARE(f.tabs.currentIndex(), 1);
        QCOMPARE(f.active(), f.stackOf(blocks));
    }

    // The scratch editor belongs to no document and uses the null id as its key in the stack
    // table. A bank is activated first, so that the sprite menu has something to lose when the
    // scratch tab comes to the front.
    void scratchTabActivatesTheNullStackAndScratchPalette()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Image> image = f.newImage("pic");
        QPointer<SpriteBank> bank
            = f.project()->createSpriteBank(Quorvane::Sprite::FourBit, "bank", image->palette()->id());
        f.documents->setActiveSpriteEditor(bank->id());
        QVERIFY(f.menus.spriteMenu().spriteBankActions()->isEnabled());

        f.tabs.setScratchEditorVisible(true);
        QCOMPARE(f.active(), f.stackOf(QUuid()));
        QCOMPARE(f.tabs.scratchEditor()->undoStack(), f.stackOf(QUuid()));
        QCOMPARE(f.palette.palette(), f.project()->scratchPalette());
        QVERIFY(!f.menus.spriteMenu().currentSpriteBank());
        QVERIFY(!f.menus.spriteMenu().spriteBankActions()->isEnabled());
        QVERIFY(f.edit().cutAction()->isEnabled());
    }

    void editCommandsReachTheCurrentTarget_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("cut") << "cut";
        QTest::newRow("copy") << "copy";
        QTest::newRow("paste") << "paste";
        QTest::newRow("selectAll") << "selectAll";
        QTest::newRow("selectNone") << "selectNone";
    }

    void editCommandsReachTheCurrentTarget()
    {
        QFETCH(QString, command);
        Fixture f;
        f.projects.newProject("p");
        QPointer<RecordingEditor> editor = f.addRecordingTab(QUuid::createUuid());
        // A const QHash returns a default value for an unknown key, here a null action, so a new
        // data row needs an entry in this table as well.
        const QHash<QString, QAction*> actions { { "cut", f.edit().cutAction() },
                                                 { "copy", f.edit().copyAction() },
                                                 { "paste", f.edit().pasteAction() },
                                                 { "selectAll", f.edit().selectAllAction() },
                                                 { "selectNone", f.edit().clearSelectionAction() } };
        QVERIFY(actions[command]->isEnabled());
        actions[command]->trigger();
        QCOMPARE(editor->calls, QStringList { command });

        // A tab that is no edit target gets nothing, and the entries go off.
        auto* plain = new QWidget;
        plain->setProperty(DocumentProperty::Id, QVariant(QUuid::createUuid()));
        f.tabs.setCurrentIndex(f.tabs.addTab(plain, "plain"));
        QVERIFY(!actions[command]->isEnabled());
        // A disabled QAction emits nothing when triggered, so the menu's signal is emitted by hand
        // to reach the controller behind it. The conditional picks the member function; the last
        // branch stands for selectNone.
        emit(f.edit()
             .*(command == "cut"             ? &EditMenu::cut
                    : command == "copy"      ? &EditMenu::copy
                    : command == "paste"     ? &EditMenu::paste
                    : command == "selectAll" ? &EditMenu::selectAll
                                             : &EditMenu::selectNone))();
        QCOMPARE(editor->calls, QStringList { command });
    }

    // A palette has no tab of its own here, so a colour change goes to the stack active at the
    // time, and to one under the palette's id when there is none.
    void recordedColourLandsOnActiveOrOwnStack()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Image> image = f.newImage("pic");
        QPointer<Palette> other = f.project()->createPalette(CreateAction::DefaultPalette, "other");

        // With the image's tab current its stack takes the change.
        other->setColour(5, QColor(255, 0, 0));
        QTRY_COMPARE(f.stackOf(image->id())->count(), 1);
        QVERIFY(!f.documents->undoStacks().contains(other->id()));

        // With no tab there is no active stack: the palette's own stack.
        delete f.tabs.currentWidget();
        QVERIFY(!f.active());
        other->setColour(6, QColor(0, 0, 255));
        // stackOf has to be non-null before count is called on it, hence the wait for the stack
        // itself.
        QTRY_VERIFY(f.stackOf(other->id()));
        QCOMPARE(f.stackOf(other->id())->count(), 1);
    }

    void removeUndoStackDeletesIt()
    {
        Fixture f;
        f.projects.newProject("p");
        const QUuid id = QUuid::createUuid();
        QPointer<QUndoStack> stack = f.documents->undoStackFor(id);
        // Made active first, to show that removal also clears the group's active stack and leaves
        // no pointer to a deleted one.
        f.documents->undoGroup()->setActiveStack(stack);
        f.documents->removeUndoStack(id);
        QVERIFY(!stack);
        QVERIFY(!f.active());
        QVERIFY(!f.documents->undoStacks().contains(id));
        f.documents->removeUndoStack(id);
        QVERIFY(f.documents->undoStackFor(id) != nullptr);
    }

    void closeProjectReleasesRecorderAndStacks()
    {
        Fixture f;
        f.projects.newProject("p");
        QPointer<Image> image = f.newImage("pic");
        f.stackOf(image->id())->push(new QUndoCommand("step"));
        QPointer<EditRecorder> recorder = f.documents->editRecorder();
        QVERIFY(recorder);
        // The guards are collected before the close, because the table is emptied by it and could
        // not name the old stacks any more.
        QList<QPointer<QUndoStack>> stacks;
        for (QUndoStack* stack : f.documents->undoStacks())
            stacks << stack;
        // An empty list would let the loop after the close pass without checking anything.
        QVERIFY(!stacks.isEmpty());
        QVERIFY(f.edit().undoAction()->isEnabled());

        f.projects.close();
        QVERIFY(!recorder);
        for (const QPointer<QUndoStack>& stack : stacks)
            QVERIFY(!stack);
        QVERIFY(f.documents->undoStacks().isEmpty());
        QVERIFY(!f.edit().undoAction()->isEnabled());
        QVERIFY(!f.edit().redoAction()->isEnabled());
        QVERIFY(!f.edit().cutAction()->isEnabled());
    }

    void scratchEditorFollowsTheProject()
    {
        Fixture f;
        f.projects.newProject("p");
        ImageEditor::View* scratch = f.tabs.scratchEditor();
        QCOMPARE(scratch->canvas()->image().size(), f.project()->scratchImage().size());
        QImage drawn(f.project()->scratchImage().size(), QImage::Format_Indexed8);
        // A new indexed image has an empty colour table; with 256 entries index 9 is a valid pixel
        // value.
        drawn.setColorCount(256);
        drawn.fill(9);
        emit scratch->imageChanged(drawn);
        QCOMPARE(f.project()->scratchImage(), drawn);
    }
};

QUORVANE_SHELL_TEST_MAIN(TestDocumentController)
#include "tst_documentcontroller.moc"
