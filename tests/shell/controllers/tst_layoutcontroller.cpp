/*
 * Checks the dock arrangement that the layout controller gives a window of seven empty docks. The
 * fixture hands over the window, the docks and the View menu; checkLayout then compares
 * visibility, areas, tab groups and tab style with one fixed arrangement. It runs on a new window
 * and again after the docks were scattered and the reset entry triggered, so both ways must end in
 * the same layout.
 */
#include "shell/controllers/layoutcontroller.h"

#include "menus/viewmenu.h"
#include "shell/support/shelltestsupport.h"

#include <QDockWidget>
#include <QMainWindow>

class TestLayoutController : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        QMainWindow window;
        ViewMenu menu { &window };
        QList<QDockWidget*> docks;
        LayoutController* layout = nullptr;

        Fixture()
        {
            // The docks are handed to the controller in this order, and the checks rely on it:
            // index 1 is Palette, 4 is Picker.
            const QStringList names {
                "Project", "Palette", "Tile", "Sprite", "Picker", "Objects", "Sprites"
            };
            for (const QString& name : names) {
                auto* dock = new QDockWidget(name, &window);
                dock->setObjectName(name);
                dock->setWidget(new QWidget);
                docks.append(dock);
            }
            window.setCentralWidget(new QWidget);
            layout = new LayoutController(
                &window, { docks[0], docks[1], docks[2], docks[3], docks[4], docks[5], docks[6] }, &menu);
            // Runs before the window is shown, so the first layout a test sees is the default one.
            layout->resetLayout();
            window.resize(1024, 768);
            window.show();
        }
    };

    static void checkLayout(Fixture& f)
    {
        const QList<QDockWidget*>& d = f.docks;
        for (QDockWidget* dock : d) {
            QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
            QVERIFY2(!dock->isFloating(), qPrintable(dock->objectName()));
        }
        QCOMPARE(f.window.dockWidgetArea(d[0]), Qt::LeftDockWidgetArea);
        QCOMPARE(f.window.dockWidgetArea(d[5]), Qt::LeftDockWidgetArea);
        QCOMPARE(f.window.dockWidgetArea(d[6]), Qt::LeftDockWidgetArea);
        QCOMPARE(f.window.dockWidgetArea(d[1]), Qt::RightDockWidgetArea);
        QCOMPARE(f.window.dockWidgetArea(d[2]), Qt::RightDockWidgetArea);
        QCOMPARE(f.window.dockWidgetArea(d[3]), Qt::RightDockWidgetArea);
        QCOMPARE(f.window.dockWidgetArea(d[4]), Qt::BottomDockWidgetArea);
        QCOMPARE(f.window.tabifiedDockWidgets(d[5]), QList<QDockWidget*> { d[6] });
        QVERIFY(f.window.tabifiedDockWidgets(d[0]).isEmpty());
        QList<QDockWidget*> right = f.window.tabifiedDockWidgets(d[1]);
        // The list leaves out the queried dock, and its order is not part of the rule, so both
        // sides are sorted before comparing.
        std::sort(right.begin(), right.end());
        QList<QDockWidget*> expected { d[2], d[3] };
        std::sort(expected.begin(), expected.end());
        QCOMPARE(right, expected);
        QCOMPARE(f.window.tabPosition(Qt::LeftDockWidgetArea), QTabWidget::South);
        QCOMPARE(f.window.tabPosition(Qt::BottomDockWidgetArea), QTabWidget::South);
        QCOMPARE(f.window.tabShape(), QTabWidget::Rounded);
    }

private slots:
    void togglesGoBeforeTheScratchEntry()
    {
        Fixture f;
        const QList<QAction*> actions = f.menu.windowMenu()->actions();
        const int scratch = actions.indexOf(f.menu.scratchAction());
        // Seven toggles fill positions 0 to 6, which puts the scratch entry at 7; indexOf would
        // give -1 if it were missing.
        QCOMPARE(scratch, 7);
        for (int index = 0; index < 7; ++index)
            QCOMPARE(actions[index], f.docks[index]->toggleViewAction());
    }

    void initialLayout()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        checkLayout(f);
    }

    void resetAfterFloatingAndClosing()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.docks[0]->setFloating(true);
        f.docks[4]->setFloating(true);
        f.docks[2]->close();
        f.window.addDockWidget(Qt::TopDockWidgetArea, f.docks[1]);
        // Toggling a shown dock hides it. Together with the steps above, reset has to undo
        // floating, closing, moving and hiding.
        f.docks[6]->toggleViewAction()->trigger();
        QVERIFY(!f.docks[6]->isVisible());

        f.menu.resetLayoutAction()->trigger();
        checkLayout(f);
    }
};

QUORVANE_SHELL_TEST_MAIN(TestLayoutController)
#include "tst_layoutcontroller.moc"
