/*
 * Exercises what the shell does when an item is created, copied or deleted, by emitting the
 * signals of the menus, the project tree and the document controller and then reading the state of
 * the project, docks, tabs, tree and warning box. Each test builds its own Fixture, so projects
 * and windows are not shared between tests, though the clipboard belongs to the whole process. The
 * checks follow straight after each emit, so the handlers must have finished their work by the
 * time it returns. Items are mostly held in QPointers, which turn null when the object is
 * destroyed and so show whether a delete took place.
 */
#include "editors/sprite/spritewindow.h"
#include "editors/tile/tilepickertool.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/toolbar.h"
#include "mapeditor/view.h"
#include "menus/menubar.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/controllers/documentcontroller.h"
#include "shell/controllers/projectactions.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/documents/documenttabview.h"
#include "shell/documents/documenttype.h"
#include "shell/project/projectwindow.h"
#include "shell/settings/preferencesdialog.h"
#include "shell/support/documentfixture.h"
#include "shell/support/shelltestsupport.h"
#include "widgets/colour/palettewindow.h"

#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QTreeWidget>

namespace {

// Opens a project named p on construction, so a test can create items at once. The menus, docks,
// tabs and tree that the tests read come from DocumentFixture.
struct Fixture : DocumentFixture
{
    Fixture() { projects.newProject("p"); }

    // Hands back a guarded pointer, so a test can go on holding it past a delete and see it become
    // null.
    QPointer<Palette> newPalette(const QString& name)
    {
        return project()->createPalette(CreateAction::DefaultPalette, name);
    }

    // Searches below the top level too, and needs the whole name to match, so "tiles" is not found
    // through "tiles (copy)". The kind of item is not looked at: a palette and a tile set with the
    // same name both satisfy it.
    bool listed(const QString& name)
    {
        return !tree.tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    }

    // The header and the text the warning box shows, sorted.
    QStringList warning()
    {
        QStringList texts;
        // Labels without text are skipped, so the result holds just the strings a user could read
        // in the box.
        for (QLabel* label : actions->messageDialog().findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        // The order of findChildren follows the object tree rather than the layout. Sorting here,
        // and sorting the expected list in refusedDeletes, keeps the comparison free of that
        // order.
        texts.sort();
        return texts;
    }
};

// Collects the names of a project table for comparison with a literal list. A QHash has no fixed
// order, hence the sort; the pointers are dereferenced unchecked, so the table must hold live
// items.
template<typename Item> QStringList names(const QHash<QUuid, QPointer<Item>>& table)
{
    QStringList result;
    for (const QPointer<Item>& item : table)
        result << item->name();
    result.sort();
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the rows for
// the test of the same name.
class TestProjectActions : public QObject
{
    Q_OBJECT

private slots:
    void tileSetWithAndWithoutPalette()
    {
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        // The id names an existing palette, which must be reused: the project still has one
        // palette afterwards, and both the new set and the tile dock refer to it.
        emit f.menus.tileMenu().createTiles("own", colours->id(), 64, false);
        QCOMPARE(f.project()->palettes().size(), 1);
        QCOMPARE(f.tiles.tileSet()->name(), QString("own"));
        QCOMPARE(f.tiles.tileSet()->palette(), colours);
        QCOMPARE(f.tiles.palette(), colours);
        QCOMPARE(f.tiles.tileSet()->tiles().size(), 64);

        // With a null id the set gets a palette of its own, named after the set.
        emit f.menus.tileMenu().createTiles("fresh", QUuid(), 512, true);
        QPointer<TileSet> fresh = f.tiles.tileSet();
        QCOMPARE(fresh->name(), QString("fresh"));
        // The pointer is tested first, because a null palette would also differ from colours.
        QVERIFY(fresh->palette() && fresh->palette() != colours);
        QCOMPARE(fresh->palette()->name(), QString("fresh"));
        QCOMPARE(fresh->palette()->entry(200), ushort(0));
        QCOMPARE(f.tiles.palette(), fresh->palette());
        QVERIFY(f.listed("fresh"));

        // A palette id that names none gets a palette of its own as well.
        emit f.menus.tileMenu().createTiles("stray", QUuid::createUuid(), 8, false);
        QVERIFY(f.tiles.tileSet()->palette());
        QCOMPARE(f.tiles.tileSet()->palette()->name(), QString("stray"));
    }

    void spriteBankOptions_data()
    {
        // Options and depth travel through the table as plain ints; the test turns the options
        // back into CreateOptions before emitting.
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("newPalette");
        QTest::addColumn<int>("depth");
        QTest::newRow("new palette, 4-bit") << int(SpriteDialog::CreateNewPalette | SpriteDialog::FourBit)
                                            << true << int(Quorvane::Sprite::FourBit);
        QTest::newRow("new palette, 8-bit") << int(SpriteDialog::CreateNewPalette | SpriteDialog::EightBit)
                                            << true << int(Quorvane::Sprite::EightBit);
        QTest::newRow("project palette, 8-bit")
            << int(SpriteDialog::UseProjectPalette | SpriteDialog::EightBit) << false
            << int(Quorvane::Sprite::EightBit);
        // With neither depth flag given, the bank is still created, and as a 4-bit one.
        QTest::newRow("no depth flag")
            << int(SpriteDialog::UseProjectPalette) << false << int(Quorvane::Sprite::FourBit);
    }

    void spriteBankOptions()
    {
        QFETCH(int, options);
        QFETCH(bool, newPalette);
        QFETCH(int, depth);
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        // The id of colours is passed in every row. In the CreateNewPalette rows the flag must win
        // over it, which is why those rows expect two palettes and the others one.
        emit f.menus.spriteMenu().create(SpriteDialog::CreateOptions(options), "bank", colours->id());
        QPointer<SpriteBank> bank = f.sprites.sprites();
        QVERIFY(bank);
        QCOMPARE(bank->name(), QString("bank"));
        QCOMPARE(int(bank->depth()), depth);
        // A new bank appears in the sprite dock without opening a tab.
        QCOMPARE(f.tabs.count(), 0);
        if (newPalette) {
            QCOMPARE(f.project()->palettes().size(), 2);
            QCOMPARE(bank->palette()->name(), QString("bank"));
            QCOMPARE(bank->palette()->entry(255), ushort(0));
        } else {
            QCOMPARE(f.project()->palettes().size(), 1);
            QCOMPARE(bank->palette(), colours);
        }
    }

    void mapFromSelection_data()
    {
        // Decides what the clipboard offers: cells in the map's own format, or text that the new
        // map must ignore.
        QTest::addColumn<bool>("cellsOnClipboard");
        QTest::newRow("map cells") << true;
        QTest::newRow("plain text") << false;
    }

    void mapFromSelection()
    {
        QFETCH(bool, cellsOnClipboard);
        Fixture f;
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", f.newPalette("colours")->id());
        QPointer<Map> source = f.project()->createMap("Level 1", tileSet->id(), QSize(40, 32));
        TileMap::TileData cell;
        cell.mirror = true;
        // Puts a mirrored tile 7 at (5, 6), the top left corner of the 2 by 2 area copied below.
        // It must therefore arrive at (0, 0) of the new map, with both the number and the mirror
        // flag kept.
        source->tileMap()->setCell(QPoint(5, 6), source->tileMap()->withTile(cell, 7));
        auto* mime = new QMimeData;
        if (cellsOnClipboard)
            mime->setData("quorvane-map-toNextData", source->tileMap()->cellData(QRect(5, 6, 2, 2)));
        else
            mime->setText("not cells");
        // The clipboard takes ownership of the mime data, so the test must not delete it.
        QGuiApplication::clipboard()->setMimeData(mime);

        emit f.documents->createMapFromSelection(source->id(), QSize(2, 2));
        QPointer<Map> part;
        // The table is a hash, so the new map is found by its name: that of the source with "
        // Part" added.
        for (const QPointer<Map>& map : f.project()->maps()) {
            if (map->name() == "Level 1 Part")
                part = map;
        }
        QVERIFY(part);
        QCOMPARE(part->tileSet(), tileSet);
        QCOMPARE(part->tileMap()->rect(), QRect(0, 0, 2, 2));
        // With text on the clipboard the map is still made in the requested size, but its first
        // cell keeps number 0 and is not mirrored.
        QCOMPARE(part->tileMap()->numberAt(0, 0), cellsOnClipboard ? 7 : 0);
        QCOMPARE(part->tileMap()->cells()[0][0].mirror, cellsOnClipboard);
        QCOMPARE(f.tiles.tileSet(), tileSet);

        // A request for a map that is gone makes nothing.
        const int maps = f.project()->maps().size();
        // Copied before the delete, since source is null once the map is gone.
        const QUuid gone = source->id();
        f.project()->deleteMap(gone);
        emit f.documents->createMapFromSelection(gone, QSize(2, 2));
        // The count was taken before the delete, so one less means that the delete alone changed
        // it and the request added nothing.
        QCOMPARE(f.project()->maps().size(), maps - 1);
    }

    void copiesOfEveryKind()
    {
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", colours->id());
        QPointer<Map> map = f.project()->createMap("level", tileSet->id(), QSize(40, 32));
        QPointer<MapObjects> blocks = f.project()->createBlockList("blocks", tileSet->id());
        QPointer<SpriteBank> bank
            = f.project()->createSpriteBank(Quorvane::Sprite::FourBit, "bank", colours->id());
        QPointer<Image> image
            = f.project()->createImage(Quorvane::ImageMode::Layer2_256x192, "pic", colours->id());
        // Starts from an empty tab bar, so the later count of 0 shows that the copies opened no
        // tab.
        f.tabs.closeAllTabs();

        emit f.tree.copyItemTriggered(ProjectTree::Palette, colours->id());
        emit f.tree.copyItemTriggered(ProjectTree::TileSet, tileSet->id());
        emit f.tree.copyItemTriggered(ProjectTree::Map, map->id());
        // The tables are read after all three copies. Two palettes and two tile sets therefore
        // also show that copying a tile set does not copy its palette, and copying a map does not
        // copy its tile set.
        QCOMPARE(names(f.project()->palettes()), (QStringList { "colours", "colours (copy)" }));
        QCOMPARE(names(f.project()->tileSets()), (QStringList { "tiles", "tiles (copy)" }));
        QCOMPARE(names(f.project()->maps()), (QStringList { "level", "level (copy)" }));
        QVERIFY(f.listed("tiles (copy)"));
        QVERIFY(f.listed("level (copy)"));
        QCOMPARE(f.tabs.count(), 0);

        // Created only now, so it catches the messages of the three kinds that cannot be copied,
        // one for each emit and in that order. The sizes below confirm that nothing was added.
        WarningLog log;
        emit f.tree.copyItemTriggered(ProjectTree::MapObjects, blocks->id());
        emit f.tree.copyItemTriggered(ProjectTree::SpriteBank, bank->id());
        emit f.tree.copyItemTriggered(ProjectTree::Image, image->id());
        QCOMPARE(log.messages(),
                 (QStringList { "2 Not implemented", "3 Not implemented", "5 Not implemented" }));
        QCOMPARE(f.project()->blockLists().size(), 1);
        QCOMPARE(f.project()->spriteBanks().size(), 1);
        QCOMPARE(f.project()->images().size(), 1);
    }

    void refusedDeletes()
    {
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", colours->id());
        QPointer<Map> map = f.project()->createMap("level", tileSet->id(), QSize(40, 32));
        QPointer<MapObjects> blocks = f.project()->createBlockList("blocks", tileSet->id());
        // Creating a block list also enters its id in the tile set it was made for; this is
        // checked before the deletes are tried.
        QVERIFY(tileSet->blockLists().contains(blocks->id()));

        // One refused delete: the node and id to emit, and the header and text that the box must
        // then show.
        struct Case
        {
            ProjectTree::ProjectNode node;
            QUuid id;
            QString header;
            QString text;
        };
        const QList<Case> cases {
            { ProjectTree::Palette, colours->id(), "Palette In Use",
              "You may not delete this palette; it is used by one or more sprites, tiles or images" },
            { ProjectTree::TileSet, tileSet->id(), "Tile Set In Use",
              "You may not delete this Tile Set; it is used by one or more maps" },
            { ProjectTree::MapObjects, blocks->id(), "Objects in use",
              "You may not delete these objects; they are in use by one or more maps" },
        };
        for (const Case& c : cases) {
            // The same box serves every case. Closing it first means that finding it visible is
            // due to this emit. The emit has to return while the box is open, so showing it must
            // not block.
            f.actions->messageDialog().close();
            emit f.tree.deleteItemTriggered(c.node, c.id);
            QVERIFY(f.actions->messageDialog().isVisible());
            // The box shows its header with heading markup around it, so the expected string
            // carries the same.
            QStringList expected { QString("<h2>%1</h2>").arg(c.header), c.text };
            expected.sort();
            QCOMPARE(f.warning(), expected);
        }
        // None of the refused deletes may destroy anything: the guarded pointers are still set.
        QVERIFY(colours && tileSet && blocks && map);
        QVERIFY(f.listed("tiles"));
        QVERIFY(f.listed("blocks"));
    }

    // The active tile set is not the one deleted here, yet the docks are emptied all the same.
    void deletedTileSetEmptiesEveryTileDock()
    {
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        QPointer<TileSet> shown = f.project()->createTileSet("shown", colours->id());
        QPointer<TileSet> doomed = f.project()->createTileSet("doomed", colours->id());
        f.documents->setActiveTileSet(shown->id());
        // Held in a guarded pointer, so that the end of the stack together with its tile set can
        // be seen below.
        QPointer<QUndoStack> stack = f.documents->undoStackFor(doomed->id());

        emit f.tree.deleteItemTriggered(ProjectTree::TileSet, doomed->id());
        QVERIFY(!doomed);
        QVERIFY(!stack);
        QVERIFY(!f.tiles.tileSet());
        QVERIFY(!f.picker.tileSet());
        // The menu as a whole stays usable, because a new tile set can still be made; only the
        // actions that need a current tile set are switched off.
        QVERIFY(f.menus.tileMenu().isEnabled());
        QVERIFY(f.menus.tileMenu().newTileSetAction()->isEnabled());
        QVERIFY(!f.menus.tileMenu().tileSetActions()->isEnabled());
        QVERIFY(!f.listed("doomed"));
        QVERIFY(f.listed("shown"));
        QVERIFY(!f.actions->messageDialog().isVisible());
    }

    void deletedPaletteClearsDockAndMenu()
    {
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        f.documents->setActivePalette(colours->id());
        QCOMPARE(f.palette.palette(), colours);
        // Nothing uses this palette, so the delete goes through, unlike the palette in
        // refusedDeletes.
        emit f.tree.deleteItemTriggered(ProjectTree::Palette, colours->id());
        QVERIFY(!colours);
        QVERIFY(!f.palette.palette());
        QCOMPARE(f.palette.windowTitle(), QString("Palette Editor"));
    }

    // An edit of a tile set made while a map is in front lands on the map's undo stack. Deleting
    // the map must not lose that step: it moves to the tile set's own stack.
    void deletedMapHandsTheTileSetItsSteps()
    {
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", colours->id());
        QPointer<Map> map = f.project()->createMap("doomed", tileSet->id(), QSize(8, 8));
        f.documents->setActiveMap(map->id());
        QCOMPARE(f.active(), f.stackOf(map->id()));
        const int tiles = tileSet->tileCount();
        // Recorded on the stack in front: the map's.
        tileSet->insertTile(0);
        QCOMPARE(f.stackOf(map->id())->count(), 1);

        emit f.tree.deleteItemTriggered(ProjectTree::Map, map->id());
        QVERIFY(!map);
        QCOMPARE(f.tabs.count(), 0);
        QUndoStack* stack = f.stackOf(tileSet->id());
        QVERIFY(stack);
        // Index 1 means the step arrives as already done. The tile count stays at tiles + 1, so
        // moving the step did not run it a second time, and undo then takes the count back to
        // tiles.
        QCOMPARE(stack->index(), 1);
        QCOMPARE(tileSet->tileCount(), tiles + 1);
        stack->undo();
        QCOMPARE(tileSet->tileCount(), tiles);
        stack->redo();
        QCOMPARE(tileSet->tileCount(), tiles + 1);
    }

    void deletedDocumentsCloseTheirTab_data()
    {
        QTest::addColumn<int>("node");
        QTest::newRow("block list") << int(ProjectTree::MapObjects);
        QTest::newRow("sprite bank") << int(ProjectTree::SpriteBank);
        QTest::newRow("map") << int(ProjectTree::Map);
    }

    void deletedDocumentsCloseTheirTab()
    {
        QFETCH(int, node);
        Fixture f;
        QPointer<Palette> colours = f.newPalette("colours");
        QPointer<TileSet> tileSet = f.project()->createTileSet("tiles", colours->id());
        // Typed as QObject so that the three kinds of item can share one check for destruction.
        QPointer<QObject> item;
        QUuid itemId;
        switch (node) {
        case ProjectTree::MapObjects: {
            QPointer<MapObjects> blocks = f.project()->createBlockList("doomed", tileSet->id());
            item = blocks.data();
            itemId = blocks->id();
            break;
        }
        case ProjectTree::SpriteBank: {
            QPointer<SpriteBank> bank
                = f.project()->createSpriteBank(Quorvane::Sprite::FourBit, "doomed", colours->id());
            item = bank.data();
            itemId = bank->id();
            break;
        }
        // Reached by the map row, the one kind without a case of its own.
        default: {
            QPointer<Map> map = f.project()->createMap("doomed", tileSet->id(), QSize(40, 32));
            item = map.data();
            itemId = map->id();
            break;
        }
        }
        // The sprite bank is made active through the controller, so the dock and the menu hold it
        // and have something to let go of after the delete.
        if (node == ProjectTree::SpriteBank) {
            f.documents->setActiveSpriteEditor(itemId);
            QCOMPARE(f.menus.spriteMenu().currentSpriteBank().data(), item.data());
        }
        // A sprite bank's activation opened its real editor tab already.
        QPointer<QWidget> editor
            = node == ProjectTree::SpriteBank ? f.tabs.widget(f.tabs.findTab(itemId)) : new QWidget;
        // The id property ties a widget to its document. The plain widget used for maps and block
        // lists has it set before it goes into a tab, as nothing else but the title links it to
        // the item.
        editor->setProperty(DocumentProperty::Id, QVariant(itemId));
        if (node != ProjectTree::SpriteBank)
            f.tabs.addTab(editor, "doomed");
        QCOMPARE(f.tabs.count(), 1);
        QPointer<QUndoStack> stack = f.documents->undoStackFor(itemId);
        QVERIFY(f.listed("doomed"));

        emit f.tree.deleteItemTriggered(ProjectTree::ProjectNode(node), itemId);
        // Item, editor and stack must be destroyed before the emit returns. A deletion still
        // waiting for the event loop would leave these pointers set.
        QVERIFY(!item);
        QVERIFY(!editor);
        QVERIFY(!stack);
        QVERIFY(!f.listed("doomed"));
        QCOMPARE(f.tabs.count(), 0);
        QVERIFY(!f.actions->messageDialog().isVisible());
        if (node == ProjectTree::SpriteBank) {
            QVERIFY(!f.sprites.sprites());
            QVERIFY(!f.menus.spriteMenu().currentSpriteBank());
        }
    }
};

QUORVANE_SHELL_TEST_MAIN(TestProjectActions)
#include "tst_projectactions.moc"
