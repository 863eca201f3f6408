// Opening the large project of the storage benchmark in the main window, with
// every map listed as an open document, until every editor is ready, against
// the floor of ProjectStore::load of the same file alone. Prints the share of
// the content hash and of building the editors.

#include "shell/mainwindow.h"
#include "storage/projectstore.h"

#include "../common/benchproject.h"
#include "quiethome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int Runs = 3;

double bestOf(const std::function<void()>& work)
{
    double best = 1e300;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

bool writeLargeProject(const QString& path)
{
    ProjectStore store;
    Project* project = store.createProject("Large");
    if (!project)
        return false;
    BenchProject::fillProject(project, BenchProject::Scales[2]);
    QStringList open;
    for (const QPointer<Map>& map : project->maps())
        open << map->id().toString();
    project->setOpenDocuments(open);
    store.setFilePath(path);
    return store.save(false);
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
    QTemporaryDir folder;
    const QString path = folder.filePath("large.quorvane");
    if (!writeLargeProject(path)) {
        std::fprintf(stderr, "could not write the large project\n");
        return 1;
    }

    const double floor = bestOf([&path] {
        ProjectStore store;
        store.createProject("loading...");
        store.load(path);
    });
    double hash = 1e300;
    {
        ProjectStore store;
        store.createProject("loading...");
        store.load(path);
        hash = bestOf([&store] { store.contentHash(); });
    }

    MainWindow window;
    int editors = 0;
    const double ours = bestOf([&] {
        window._projects.close();
        window._projects.openProject(path);
        QCoreApplication::processEvents();
        editors = window._tabs.count();
    });
    const double building = qMax(0.0, ours - floor - hash);
    std::printf("open large project with %d map editors: ours %.1f ms, floor (ProjectStore::load) %.1f ms, "
                "ratio %.2fx, goal within 3x: %s\n",
                editors, ours, floor, ours / floor, ours <= 3 * floor ? "met" : "missed");
    std::printf("  shares of ours: load %.0f%%, content hash %.0f%% (%.1f ms), building the editors %.0f%% "
                "(%.1f ms)\n",
                100 * floor / ours, 100 * hash / ours, hash, 100 * building / ours, building);
    return 0;
}
