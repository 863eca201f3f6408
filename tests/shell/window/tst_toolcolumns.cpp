#include "mapeditor/maptoolpalette.h"
#include "mapeditor/view.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/project/treeinput.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "widgets/toolpalette.h"

#include <QScrollArea>
#include <QToolButton>

namespace {

// Whether a user can click the button: each scroll area around it first
// scrolls it into view, then every corner of it is the button itself, not
// cut off by a viewport or covered by a neighbour.
bool reachable(QToolButton* button, QString* why)
{
    for (QWidget* w = button->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            area->ensureWidgetVisible(button, 0, 0);
    }
    QWidget* window = button->window();
    const QRect inside = button->rect().adjusted(1, 1, -1, -1);
    for (const QPoint& corner :
         { inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight() }) {
        QWidget* hit = window->childAt(button->mapTo(window, corner));
        if (hit != button && !button->isAncestorOf(hit)) {
            *why = QStringLiteral("%1: %2 at (%3, %4) in the window")
                       .arg(button->toolTip(),
                            hit ? QString::fromLatin1(hit->metaObject()->className())
                                : QStringLiteral("nothing"))
                       .arg(button->mapTo(window, corner).x())
                       .arg(button->mapTo(window, corner).y());
            return false;
        }
    }
    return true;
}

// The editors' tool palettes and the map view's inside the widget.
QList<QWidget*> toolPalettes(QWidget* holder)
{
    QList<QWidget*> palettes;
    for (ToolPalette* palette : holder->findChildren<ToolPalette*>())
        palettes << palette;
    for (MapEditor::MapToolPalette* palette : holder->findChildren<MapEditor::MapToolPalette*>())
        palettes << palette;
    return palettes;
}

// Every enabled, shown button of every tool palette inside the widget.
QStringList unreachableButtons(QWidget* holder)
{
    QStringList failures;
    for (QWidget* palette : toolPalettes(holder)) {
        if (!palette->isVisibleTo(holder->window()))
            continue;
        for (QToolButton* button : palette->findChildren<QToolButton*>()) {
            if (!button->isVisibleTo(palette) || !button->isEnabled())
                continue;
            QString why;
            if (!reachable(button, &why))
                failures << why;
        }
    }
    return failures;
}

} // namespace

class TestToolColumns : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ShellTest::freshQuietConfig();
    }

    void everyToolButtonCanBeReached_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1600 x 1000") << QSize(1600, 1000);
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("1024 x 768") << QSize(1024, 768);
    }

    // In the default layout every editor's tool buttons can be clicked, if
    // need be after scrolling their column.
    void everyToolButtonCanBeReached()
    {
        QFETCH(QSize, size);
        MainWindow window;
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        emit window._menuBar.fileMenu().newProject("Game");
        Project* project = window._projects.project();
        QVERIFY(project);
        const QPointer<Palette> colours = project->createPalette(CreateAction::DefaultPalette, "colours");
        const QPointer<TileSet> tiles = project->createTileSet("tiles", colours->id(), 16);
        const QPointer<MapObjects> blocks = project->createBlockList("blocks", tiles->id());
        const QPointer<SpriteBank> bank
            = project->createSpriteBank(Quorvane::EightBit, "bank", colours->id());
        const QPointer<Image> image
            = project->createImage(Quorvane::ImageMode::Layer2_256x192, "pic", colours->id());
        window._documents.setActiveTileSet(tiles->id());
        window._documents.setActiveSpriteEditor(bank->id());
        window._documents.setActiveBlockEditor(blocks->id());
        window._documents.setActiveImageEditor(image->id());
        // The map opens as a user opens it; its column, the longest, is made
        // when its tab first shows.
        const QPointer<Map> map = project->createMap("level", tiles->id(), QSize(40, 32));
        ProjectTree& tree = *window._projectWindow.tree();
        QTreeWidgetItem* row = TreeInput::row(tree, "level");
        QVERIFY(row);
        tree.scrollToItem(row);
        TreeInput::doubleClick(tree, row);
        auto* mapView = qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
        QVERIFY(mapView);
        QCOMPARE(mapView->_map, map);
        QCOMPARE(window.size(), size);

        QStringList failures;
        for (int tab = 0; tab < window._tabs.count(); ++tab) {
            window._tabs.setCurrentIndex(tab);
            QApplication::processEvents();
            failures << unreachableButtons(window._tabs.widget(tab));
        }
        for (QDockWidget* dock : { static_cast<QDockWidget*>(&window._tileWindow),
                                   static_cast<QDockWidget*>(&window._spriteWindow) }) {
            dock->raise();
            QApplication::processEvents();
            failures << unreachableButtons(dock);
        }
        QVERIFY2(window._tabs.count() >= 4, qPrintable(QString::number(window._tabs.count())));
        // The map's column is among those checked while its tab shows, a
        // button for each of its tools.
        window._tabs.setCurrentWidget(mapView);
        const MapEditor::MapToolPalette& mapTools = mapView->_toolPalette;
        QVERIFY(toolPalettes(mapView).contains(&mapView->_toolPalette));
        QVERIFY(mapTools.isVisibleTo(&window));
        QCOMPARE(mapTools.findChildren<QToolButton*>().size(),
                 mapTools.findChildren<QAction*>(Qt::FindDirectChildrenOnly).size());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }
};

QUORVANE_SHELL_TEST_MAIN(TestToolColumns)
#include "tst_toolcolumns.moc"
