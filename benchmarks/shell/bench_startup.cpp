// Start-up as a user sees it: from starting the real program as a process to
// its main window first painted on screen, against the floor of a plain Qt
// program that shows the same first picture: the menu bar with its menus'
// titles, the two tool bars with their icons, boxes and labels, the docks on
// screen with their titles and texts, the dock tabs and the status text,
// built directly, with no model and no settings. Both are timed by the same
// watcher (ExitWhenExposed), which reads the monotonic clock once the first
// exposure is painted, so neither side's teardown is timed. Both run in a
// home folder of their own with the update check off, on the platform the
// caller sets (offscreen when none), in turn, each run starting with the
// other, so both meet the same load.
// Before anything is timed, the floor is checked to show what ours shows
// (FirstPicture's lines, printed after the clock reading); every timed run
// is checked again.
// Arguments: the number of runs of each (13 when none). Prints min / median /
// max of each, the ratio of the medians and the goal; exits 1 when a process
// fails, the two pictures differ or the goal is missed.

#include "common/benchtimer.h"
#include "shell/startup/exitwhenexposed.h"

#include "quiethome.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSpinBox>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

long long monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int DefaultRuns = 13;
constexpr double Goal = 1.5;
constexpr char FloorArgument[] = "--floor";
constexpr int ProcessDeadlineMs = 120000;

// The floor's own program: the window's first picture, made of plain widgets.

QIcon svgIcon(const QString& resource, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(resource).render(&painter);
    painter.end();
    return QIcon(pixmap);
}

QAction* addIconAction(QToolBar* bar, const QString& text, const QString& icon, bool enabled)
{
    QAction* action = bar->addAction(svgIcon(icon, bar->iconSize().width()), text);
    action->setEnabled(enabled);
    return action;
}

void addLabel(QToolBar* bar, const QString& text)
{
    auto* label = new QLabel(text, bar);
    label->setContentsMargins(6, 0, 4, 0);
    bar->addWidget(label);
}

void addBox(QToolBar* bar, int minimum, int maximum, int value, const QString& specialText = QString())
{
    auto* box = new QSpinBox(bar);
    box->setRange(minimum, maximum);
    box->setSpecialValueText(specialText);
    box->setValue(value);
    bar->addWidget(box);
}

void addMenus(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    for (const char* title : { "File", "Edit", "Palette", "Tiles", "Map", "Sprites", "Image", "View", "Help" })
        bar->addAction(QString::fromLatin1(title));
    const QList<QAction*> titles = bar->actions();
    for (int i = 2; i <= 6; ++i)
        titles.at(i)->setEnabled(false);
}

void addToolBars(QMainWindow& window)
{
    auto* file = new QToolBar(&window);
    file->setIconSize(QSize(18, 18));
    addIconAction(file, QStringLiteral("New"), QStringLiteral(":tb-new-file"), true);
    addIconAction(file, QStringLiteral("Open"), QStringLiteral(":tb-open-file"), true);
    addIconAction(file, QStringLiteral("Save"), QStringLiteral(":tb-save-file"), false);
    addIconAction(file, QStringLiteral("Save As"), QStringLiteral(":tb-save-file-as"), false);
    addIconAction(file, QStringLiteral("Close"), QStringLiteral(":tb-close-document"), false);
    file->addSeparator();
    addIconAction(file, QStringLiteral("Quit"), QStringLiteral(":tb-exit-application"), true);
    window.addToolBar(file);

    auto* map = new QToolBar(&window);
    map->setIconSize(QSize(24, 24));
    for (const auto& [text, icon] : { std::pair { "Tiles", ":/LayerTiles" }, std::pair { "Objects", ":/LayerObjects" },
                                      std::pair { "Sprites", ":/LayerSprites" } }) {
        QAction* action = addIconAction(map, QString::fromLatin1(text), QString::fromLatin1(icon), true);
        action->setCheckable(true);
        action->setChecked(true);
    }
    map->addSeparator();
    addLabel(map, QStringLiteral("Viewport"));
    addBox(map, 1, 1000, 40);
    addLabel(map, QStringLiteral("\u00d7"));
    addBox(map, 1, 1000, 32);
    map->addSeparator();
    addLabel(map, QStringLiteral("Background"));
    addBox(map, -1, 1024, -1, QStringLiteral("None"));
    addLabel(map, QStringLiteral("Transparency"));
    addBox(map, -1, 15, -1, QStringLiteral("Off"));
    map->addSeparator();
    addLabel(map, QStringLiteral("Snap"));
    addBox(map, 1, 16, 1, QStringLiteral("Off"));
    map->addSeparator();
    map->setEnabled(false);
    window.addToolBar(map);
}

// A dock with its title and, when it is on screen, its one line of text.
QDockWidget* addDock(QMainWindow& window, Qt::DockWidgetArea area, const QString& title,
                     const QString& text = QString())
{
    auto* dock = new QDockWidget(title, &window);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, dock);
        label->setAlignment(Qt::AlignCenter);
        label->setForegroundRole(QPalette::PlaceholderText);
        dock->setWidget(label);
    }
    window.addDockWidget(area, dock);
    return dock;
}

void addDocks(QMainWindow& window)
{
    window.setTabShape(QTabWidget::Rounded);
    window.setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::South);
    addDock(window, Qt::LeftDockWidgetArea, QStringLiteral("Project"), QStringLiteral("No project loaded"));
    QDockWidget* objects = addDock(window, Qt::LeftDockWidgetArea, QStringLiteral("Map Objects"),
                                   QStringLiteral("No tile active tile set"));
    window.tabifyDockWidget(objects, addDock(window, Qt::LeftDockWidgetArea, QStringLiteral("Map Sprites")));
    QDockWidget* tiles = addDock(window, Qt::RightDockWidgetArea, QStringLiteral("Tile Editor"));
    QDockWidget* palette = addDock(window, Qt::RightDockWidgetArea, QStringLiteral("Palette Editor"),
                                   QStringLiteral("No palette selected"));
    window.tabifyDockWidget(palette, tiles);
    window.tabifyDockWidget(palette, addDock(window, Qt::RightDockWidgetArea, QStringLiteral("Sprite Editor")));
    addDock(window, Qt::BottomDockWidgetArea, QStringLiteral("Tiles"), QStringLiteral("No active tile set"));
    objects->raise();
    palette->raise();
}

int runFloor(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvane"));
    window.setDocumentMode(true);
    addMenus(window);
    addToolBars(window);
    auto* tabs = new QTabWidget(&window);
    tabs->setDocumentMode(true);
    window.setCentralWidget(tabs);
    addDocks(window);
    window.statusBar()->showMessage(QStringLiteral("Quorvane"));
    window.resize(1024, 768);
    window.show();
    ExitWhenExposed exitWhenExposed(&window);
    exitWhenExposed.watch();
    return app.exec();
}

struct Run
{
    double ms = 0;
    // The "shown" line and the "picture" lines.
    QList<QByteArray> said;
    bool ok = false;
};

// The lines the program printed, but the clock reading, which is taken out.
bool readShown(const QByteArray& output, QList<QByteArray>* said, long long* clock)
{
    QList<QByteArray> lines = output.split('\n');
    if (lines.size() < 3 || !lines.at(0).startsWith("shown ") || !lines.at(1).startsWith("clock "))
        return false;
    bool ok = false;
    *clock = lines.takeAt(1).mid(6).toLongLong(&ok);
    *said = lines;
    return ok;
}

Run startAndWait(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = monotonicNs();
    process.start(program, arguments);
    Run run;
    const bool finished = process.waitForStarted(ProcessDeadlineMs) && process.waitForFinished(ProcessDeadlineMs);
    long long shownAt = 0;
    run.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
             && readShown(process.readAllStandardOutput().trimmed(), &run.said, &shownAt) && shownAt > started;
    run.ms = double(shownAt - started) / 1e6;
    if (!run.ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return run;
}

// Whether both showed the same; prints the lines that differ when not.
bool samePicture(const Run& ours, const Run& floor)
{
    if (ours.said == floor.said)
        return true;
    for (const QByteArray& line : ours.said) {
        if (!floor.said.contains(line))
            std::fprintf(stderr, "  only ours:  %s\n", line.constData());
    }
    for (const QByteArray& line : floor.said) {
        if (!ours.said.contains(line))
            std::fprintf(stderr, "  only floor: %s\n", line.constData());
    }
    if (ours.said.size() == floor.said.size())
        std::fprintf(stderr, "  the same lines in another order\n");
    return false;
}

struct Spread
{
    double min, median, max;
};

Spread spreadOf(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return { times.first(), times.at(times.size() / 2), times.last() };
}

void print(const char* name, const Spread& s)
{
    std::printf("  %-34s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", name, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], FloorArgument) == 0)
        return runFloor(argc, argv);

    QCoreApplication app(argc, argv);
    const QList<int> counts = BenchTimer::counts(argc, argv, { DefaultRuns }, "[runs]");
    const int runs = counts.first();
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("quorvane");
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "no program at %s\n", qPrintable(program));
        return 1;
    }

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    writeQuietPreferences();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("QUORVANE_EXIT_AFTER_SHOW", "1");
    if (!environment.contains("QT_QPA_PLATFORM"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString stateFile = QDir(home.path()).filePath(".config/quorvane/state.json");
    const QString self = QCoreApplication::applicationFilePath();

    // Every start of the program is a first start: no saved window state.
    const auto startOurs = [&] {
        QFile::remove(stateFile);
        return startAndWait(program, {}, environment);
    };
    const auto startFloor = [&] { return startAndWait(self, { FloorArgument }, environment); };

    const Run firstOurs = startOurs();
    const Run firstFloor = startFloor();
    if (!firstOurs.ok || !firstFloor.ok || !samePicture(firstOurs, firstFloor)) {
        std::fprintf(stderr, "the floor does not show what the program shows\n");
        return 1;
    }

    QList<double> ours;
    QList<double> floor;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        Run real;
        Run plain;
        if (i % 2 == 0) {
            real = startOurs();
            plain = startFloor();
        } else {
            plain = startFloor();
            real = startOurs();
        }
        if (!real.ok || !plain.ok || !samePicture(real, plain)) {
            std::fprintf(stderr, "run %d: the two pictures differ or a program failed\n", i + 1);
            ++failures;
        }
        ours.append(real.ms);
        floor.append(plain.ms);
    }
    const Spread o = spreadOf(ours);
    const Spread f = spreadOf(floor);
    std::printf("start-up, process start to the first painted main window (%d runs each, %s)\n", runs,
                qPrintable(environment.value("QT_QPA_PLATFORM")));
    print("quorvane", o);
    print("plain Qt window of the same picture", f);
    BenchTimer::reportGoal(QStringLiteral("median start-up to a painted window"), o.median, f.median, Goal);
    return failures ? 1 : BenchTimer::goalsStatus();
}
