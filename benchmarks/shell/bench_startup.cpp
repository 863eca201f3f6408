// Start-up to the first shown main window (construction and first show, with
// no state file and the update check switched off) against the floor of an
// empty QMainWindow shown on the same platform.

#include "quiethome.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int Runs = 7;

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

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    writeQuietPreferences();
    const QString state = QDir::home().filePath(".config/quorvane/state.json");

    const double floor = bestOf([] {
        QMainWindow window;
        window.resize(1024, 768);
        window.show();
        QCoreApplication::processEvents();
    });
    const double ours = bestOf([&state] {
        QFile::remove(state);
        MainWindow window;
        QCoreApplication::processEvents();
    });
    std::printf(
        "start-up to first shown window: ours %.1f ms, floor (empty QMainWindow) %.1f ms, ratio %.1fx, "
        "goal under 500 ms: %s\n",
        ours, floor, ours / floor, ours < 500.0 ? "met" : "missed");
    return 0;
}
