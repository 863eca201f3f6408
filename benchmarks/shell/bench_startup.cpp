// Start-up to the first shown main window (construction and first show, with
// no state file and the update check switched off) at a window size, against
// the floor of a plain QMainWindow of the same frame shown at that size: as
// many menus, actions, tool bars (with as many actions on them) and dock
// widgets, a status bar and a tab widget in the middle. The floor's docks and
// dialogs hold nothing, so its ratio is an upper bound.
// Arguments: window sizes "WxH" or "N" (N x N); without arguments 1024x768.

#include "common/benchtimer.h"
#include "shell/mainwindow.h"

#include "quiethome.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <cstdio>
#include <memory>

namespace {

constexpr int Runs = 7;
const QSize InitialSize(1024, 768);

// The frame of a main window, by the kind of object.
struct Census
{
    qsizetype topMenus = 0;
    qsizetype menus = 0;
    qsizetype actions = 0;
    qsizetype toolBars = 0;
    qsizetype toolBarActions = 0;
    qsizetype docks = 0;

    bool operator==(const Census& other) const
    {
        return topMenus == other.topMenus && menus == other.menus && actions == other.actions
            && toolBars == other.toolBars && toolBarActions == other.toolBarActions && docks == other.docks;
    }
};

Census censusOf(const QMainWindow& window)
{
    Census census;
    for (const QAction* action : window.menuBar()->actions())
        census.topMenus += action->menu() ? 1 : 0;
    census.menus = window.findChildren<QMenu*>().size();
    census.actions = window.findChildren<QAction*>().size();
    const QList<QToolBar*> toolBars = window.findChildren<QToolBar*>();
    census.toolBars = toolBars.size();
    for (const QToolBar* toolBar : toolBars)
        census.toolBarActions += toolBar->actions().size();
    census.docks = window.findChildren<QDockWidget*>().size();
    return census;
}

// A plain main window with the census given, shown at size.
std::unique_ptr<QMainWindow> floorWindow(const Census& census, const QSize& size)
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QTabWidget);
    window->setStatusBar(new QStatusBar);
    QList<QMenu*> menus;
    for (qsizetype i = 0; i < census.topMenus; ++i)
        menus.append(window->menuBar()->addMenu(QStringLiteral("Menu %1").arg(i)));
    QList<QToolBar*> toolBars;
    for (qsizetype i = 0; i < census.toolBars; ++i)
        toolBars.append(window->addToolBar(QStringLiteral("Tools %1").arg(i)));
    for (qsizetype i = 0; i < census.toolBarActions && !toolBars.isEmpty(); ++i)
        toolBars.at(i % toolBars.size())->addAction(QStringLiteral("Tool %1").arg(i));
    for (qsizetype i = 0; i < census.docks; ++i) {
        auto* dock = new QDockWidget(QStringLiteral("Dock %1").arg(i), window.get());
        dock->setWidget(new QWidget);
        window->addDockWidget(i % 2 ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, dock);
    }
    window->resize(InitialSize);
    window->show();
    window->resize(size);
    QCoreApplication::processEvents();
    // The rest of the menus as submenus, the rest of the actions as menu
    // entries: the frame makes some of each on its own, some only once shown.
    for (qsizetype i = window->findChildren<QMenu*>().size(); i < census.menus && !menus.isEmpty(); ++i)
        menus.first()->addMenu(QStringLiteral("Submenu %1").arg(i));
    for (qsizetype i = window->findChildren<QAction*>().size(); i < census.actions && !menus.isEmpty(); ++i)
        menus.at(i % menus.size())->addAction(QStringLiteral("Action %1").arg(i));
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    writeQuietPreferences();
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { InitialSize }, "[N | WxH ...]");
    const QString state = QDir::home().filePath(".config/quorvane/state.json");

    Census ours;
    {
        MainWindow window;
        QCoreApplication::processEvents();
        ours = censusOf(window);
    }
    int failures = 0;
    for (const QSize& size : sizes) {
        Census floorCensus;
        QSize floorShown;
        const double floor = BenchTimer::bestMs(Runs, [&] {
            const std::unique_ptr<QMainWindow> window = floorWindow(ours, size);
            floorCensus = censusOf(*window);
            floorShown = window->isVisible() ? window->size() : QSize();
        });
        QSize shown;
        const double time = BenchTimer::bestMs(Runs, [&] {
            QFile::remove(state);
            MainWindow window;
            window.resize(size);
            QCoreApplication::processEvents();
            shown = window.isVisible() ? window.size() : QSize();
        });
        if (!(floorCensus == ours) || shown != size || floorShown != size) {
            std::fprintf(stderr, "%dx%d: the window differs from its floor\n", size.width(), size.height());
            ++failures;
        }
        BenchTimer::report(QStringLiteral("start-up to a shown %1x%2 window (goal: under 500 ms: %3)")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(time < 500.0 ? "met" : "missed"),
                           time, floor, 62);
    }
    std::printf("  frame: %lld menus (%lld in the menu bar), %lld actions, %lld tool bars with %lld actions, "
                "%lld docks\n",
                static_cast<long long>(ours.menus), static_cast<long long>(ours.topMenus),
                static_cast<long long>(ours.actions), static_cast<long long>(ours.toolBars),
                static_cast<long long>(ours.toolBarActions), static_cast<long long>(ours.docks));
    return failures ? 1 : 0;
}
