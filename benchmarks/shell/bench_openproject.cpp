// Opening a project of the storage benchmark in the main window, with every
// map listed as an open document, until every editor is ready, against the
// floor of the same answer without the product: inflating, parsing and
// decoding the file's entries (kept deflated in a plain file: no archive, no
// model) and showing one plain tab per open map in a shown window. The floor
// draws no map and builds no tool window, so its ratio is an upper bound.
// Prints the shares of ProjectStore::load, of taking the content that tells
// later whether the project was modified, and of building the editors, and,
// as a reference with no goal, the whole opening against the load alone.
// Neither side times closing what it opened before, and the two take turns.
// Arguments: scale names (small, medium, large) or counts N (see
// benchcontent.h); without arguments the large project.

#include "common/benchcontent.h"
#include "common/benchtimer.h"
#include "shell/mainwindow.h"
#include "storage/projectstore.h"

#include "quiethome.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace BenchContent;

constexpr int Runs = 5;

// Writes the project of the scale with every map open, and the floor file of
// its entries; returns the digest of its content, empty on failure.
QByteArray writeProject(const Scale& scale, const QString& path, const QString& floorPath, int* openMaps)
{
    ProjectStore store;
    Project* project = store.createProject(QString::fromLatin1(scale.name));
    if (!project)
        return {};
    BenchProject::fillProject(project, scale);
    if (!BenchProject::mapsHold(*project))
        return {};
    QStringList open;
    for (const QPointer<Map>& map : project->maps())
        open << map->id().toString();
    project->setOpenDocuments(open);
    *openMaps = int(open.size());
    store.setFilePath(path);
    if (!store.save(false) || !writeFloorFile(floorPath, ProjectFile::pack(project, true)))
        return {};
    return digest(decodedProject(project));
}

// The floor's window: the decoded content, and a plain tab for every open map.
struct FloorWindow
{
    QMainWindow window;
    QTabWidget tabs;
    FloorContent content;

    FloorWindow()
    {
        // Destroyed before the window, the tabs leave it on their own.
        window.setCentralWidget(&tabs);
        window.resize(1024, 768);
        window.show();
    }

    // What the window showed before, taken down outside the timing as ours
    // is.
    void close()
    {
        while (tabs.count() > 0)
            delete tabs.widget(0);
        content = FloorContent();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void open(const QString& floorPath)
    {
        content = loadFloorFile(floorPath);
        const QJsonObject document = content.document.object();
        QHash<QString, QString> names;
        for (const QJsonValue& map : document.value("maps").toArray())
            names.insert(map.toObject().value("id").toString(), map.toObject().value("name").toString());
        for (const QJsonValue& id : document.value("opendocuments").toArray()) {
            if (names.contains(id.toString()))
                tabs.addTab(new QWidget, names.value(id.toString()));
        }
        QCoreApplication::processEvents();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    writeQuietPreferences();
    QList<QByteArray> names;
    const QList<Scale> scales = scalesFrom(argc, argv, { BenchProject::Scales[2] }, &names);
    QTemporaryDir folder;
    MainWindow window;
    FloorWindow floorWindow;
    int failures = 0;

    for (const Scale& scale : scales) {
        const QString path = folder.filePath(QStringLiteral("%1.quorvane").arg(scale.name));
        const QString floorPath = folder.filePath(QStringLiteral("%1.floor").arg(scale.name));
        int openMaps = 0;
        const QByteArray expected = writeProject(scale, path, floorPath, &openMaps);
        if (expected.isEmpty()) {
            std::fprintf(stderr, "could not write the %s project\n", scale.name);
            return 1;
        }

        // Each run opens over the project the last one opened; closing it is
        // no part of opening, so it happens, deferred deletions and all,
        // before the clock starts, on both sides.
        const BenchTimer::Pair open = BenchTimer::bestInTurn(
            Runs,
            [&] {
                window._projects.openProject(path);
                QCoreApplication::processEvents();
            },
            [&] { floorWindow.open(floorPath); },
            [&] {
                window._projects.close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
            },
            [&] { floorWindow.close(); });
        const double ours = open.ours;
        const double floor = open.floor;
        const Project* opened = window._projects.project();
        const bool same = opened && digest(decodedProject(opened)) == expected
            && window._tabs.count() == openMaps && floorWindow.content.ok
            && digest(decodedFloor(floorWindow.content)) == expected && floorWindow.tabs.count() == openMaps;
        if (!same) {
            std::fprintf(stderr, "%s: the opened project differs from its floor\n", scale.name);
            ++failures;
        }
        BenchTimer::reportGoal(QStringLiteral("open %1, %2 map editors").arg(scale.name).arg(openMaps), ours,
                               floor, 3, 52);

        double load = 1e300;
        double saved = 0;
        for (int run = 0; run < Runs; ++run) {
            ProjectStore store;
            store.createProject("loading...");
            load = qMin(load, BenchTimer::onceMs([&] { store.load(path); }));
            if (run == 0)
                saved = BenchTimer::bestMs(Runs, [&] { store.content(); });
        }
        const double building = qMax(0.0, ours - load - saved);
        std::printf("  shares of ours: ProjectStore::load %.0f%% (%.1f ms), taking the saved content %.0f%% "
                    "(%.1f ms), building the editors %.0f%% (%.1f ms)\n",
                    100 * load / ours, load, 100 * saved / ours, saved, 100 * building / ours, building);
        BenchTimer::reportReference(QStringLiteral("open %1 against ProjectStore::load alone").arg(scale.name),
                                    ours, load, 52);
        std::fflush(stdout);
    }
    return failures ? 1 : BenchTimer::goalsStatus();
}
