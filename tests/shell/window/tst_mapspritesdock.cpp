// The "Map Sprites" dock offers the sprite banks as they are now, whatever
// document is in front: banks made from the Sprites menu, renamed and
// deleted in the project tree, without the map's tab clicked again.
#include "mapeditor/view.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/project/treeinput.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The banks the dock's chooser lists, in its order.
QStringList offered(MapSpritesWindow& dock)
{
    QStringList names;
    const QComboBox* banks = dock.selector()->bankCombo();
    for (int i = 0; i < banks->count(); ++i)
        names << banks->itemText(i);
    return names;
}

// The banks whose placed sprites the map's grid draws.
QStringList drawn(const MapEditor::View* view)
{
    QStringList names;
    for (const QPointer<SpriteBank>& bank : view->_mapGrid.spriteBanks())
        names << (bank ? bank->name() : QString());
    names.sort();
    return names;
}

bool showsContent(MapSpritesWindow& dock)
{
    return dock._stack->currentIndex() == 1;
}

} // namespace

class TestMapSpritesDock : public QObject
{
    Q_OBJECT

private slots:
    void init() { ShellTest::freshQuietConfig(); }
    void followsBanks_data();
    void followsBanks();

private:
    // Sprites > New, the name typed into the dialog and Ok clicked.
    static void newBank(MainWindow& window, const QString& name);
    // The bank's row in the project tree (its palette has the same name),
    // and a context menu entry on it.
    static void onBankRow(MainWindow& window, const QString& bank, const QString& entry);
};

void TestMapSpritesDock::newBank(MainWindow& window, const QString& name)
{
    SpriteMenu& menu = window._menuBar.spriteMenu();
    menu.newAction()->trigger();
    SpriteDialog& dialog = menu.spriteDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* edit = dialog.findChild<QLineEdit*>();
    QVERIFY(edit);
    // The dialog keeps the name last typed.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QPushButton* ok = WindowInput::button(&dialog, "Ok");
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
}

void TestMapSpritesDock::onBankRow(MainWindow& window, const QString& bank, const QString& entry)
{
    QUuid id;
    for (const QPointer<SpriteBank>& each : window._projects.project()->spriteBanks()) {
        if (each && each->name() == bank)
            id = each->id();
    }
    ProjectTree& tree = *window._projectWindow.tree();
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItem* row : tree.findItems(bank, Qt::MatchExactly | Qt::MatchRecursive)) {
        if (row->data(0, Qt::UserRole).toUuid() == id)
            item = row;
    }
    QVERIFY2(item && !id.isNull(), qPrintable(bank));
    QVERIFY(!TreeInput::chooseFromContextMenu(tree, item, entry).isEmpty());
}

void TestMapSpritesDock::followsBanks_data()
{
    QTest::addColumn<bool>("scratchInFront");
    QTest::newRow("map in front") << false;
    QTest::newRow("scratch image in front") << true;
}

void TestMapSpritesDock::followsBanks()
{
    QFETCH(bool, scratchInFront);
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window._projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    emit window._menuBar.fileMenu().newProject("Game");
    emit window._menuBar.tileMenu().createTiles("tiles", QUuid(), 16, false);
    QSize size(40, 32);
    emit window._menuBar.mapMenu().create("Level", window._tileWindow.tileSet()->id(), size);
    const auto* map = qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
    QVERIFY(map);
    MapSpritesWindow& dock = window._mapSprites;
    QVERIFY(offered(dock).isEmpty());
    QVERIFY(!showsContent(dock));
    if (scratchInFront) {
        window._menuBar.viewMenu().scratchAction()->trigger();
        QCOMPARE(window._tabs.currentWidget(), window._tabs.scratchEditor());
    }
    QWidget* inFront = window._tabs.currentWidget();

    newBank(window, "Hero");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(offered(dock), QStringList { "Hero" });
    QVERIFY(showsContent(dock));
    QCOMPARE(dock.selector()->bankCombo()->currentText(), QString("Hero"));
    QCOMPARE(dock.selector()->spriteList()->count(), 1);
    // A sprite of it placed on the map is drawn.
    QCOMPARE(drawn(map), QStringList { "Hero" });

    newBank(window, "Ghost");
    if (QTest::currentTestFailed())
        return;
    QStringList names = offered(dock);
    names.sort();
    QCOMPARE(names, (QStringList { "Ghost", "Hero" }));
    dock.selector()->bankCombo()->setCurrentIndex(int(offered(dock).indexOf("Ghost")));

    // Renaming another bank keeps the one shown.
    onBankRow(window, "Hero", "Rename");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(TreeInput::typeAndCommit(*window._projectWindow.tree(), "Villain"));
    names = offered(dock);
    names.sort();
    QCOMPARE(names, (QStringList { "Ghost", "Villain" }));
    QCOMPARE(dock.selector()->bankCombo()->currentText(), QString("Ghost"));

    onBankRow(window, "Villain", "Delete");
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(offered(dock), QStringList { "Ghost" });
    QCOMPARE(dock.selector()->bankCombo()->currentText(), QString("Ghost"));
    QCOMPARE(drawn(map), QStringList { "Ghost" });
    QVERIFY(showsContent(dock));

    onBankRow(window, "Ghost", "Delete");
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(offered(dock).isEmpty());
    QVERIFY(!showsContent(dock));
    // All along, the same document stayed in front.
    QCOMPARE(window._tabs.currentWidget(), inFront);
}

QUORVANE_SHELL_TEST_MAIN(TestMapSpritesDock)
#include "tst_mapspritesdock.moc"
