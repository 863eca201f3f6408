#include "model/palette.h"
#include "model/project.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "widgets/toolpalette.h"

#include <QDir>
#include <QScrollArea>
#include <QToolButton>

namespace {

using ShellTest::writeQuietPreferences;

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

// Every enabled, shown button of every tool palette inside the widget.
QStringList unreachableButtons(QWidget* holder)
{
    QStringList failures;
    for (ToolPalette* palette : holder->findChildren<ToolPalette*>()) {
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
        QDir(QDir::home().filePath(".config/quorvane")).removeRecursively();
        writeQuietPreferences();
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
        QVERIFY2(window._tabs.count() >= 3, qPrintable(QString::number(window._tabs.count())));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }
};

QUORVANE_SHELL_TEST_MAIN(TestToolColumns)
#include "tst_toolcolumns.moc"
