// Start-up as a user sees it: from starting the real program as a process to
// its main window first painted on screen, against the floor of a plain
// QMainWindow program of the same size started and timed the same way. Each
// says the monotonic clock's reading once its first exposure is painted, so
// neither side's teardown is timed. Both run in a home
// folder of their own with the update check off, on the platform the caller
// sets (offscreen when none), interleaved so both meet the same load.
// Beside it, for reference and with no goal, the same plain window with one
// line of text in its status bar: the first text a program shows pays for
// loading the system's font configuration, which a window without text never
// does.
// Arguments: the number of runs of each (13 when none). Prints min / median /
// max of each, the ratio of the medians and the goal; exits 1 when a process
// fails or the two windows differ.

#include "common/benchtimer.h"

#include "quiethome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>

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
constexpr char PlainWindowArgument[] = "--plain-window";
constexpr char TextWindowArgument[] = "--plain-window-with-text";
constexpr int ProcessDeadlineMs = 120000;

// The floor's own program: a plain main window that ends once it is exposed.
class PlainWindow : public QMainWindow
{
protected:
    bool event(QEvent* event) override
    {
        const bool handled = QMainWindow::event(event);
        if (event->type() == QEvent::Show && !_watching) {
            _watching = true;
            windowHandle()->installEventFilter(this);
            if (windowHandle()->isExposed())
                QMetaObject::invokeMethod(this, &PlainWindow::done, Qt::QueuedConnection);
        }
        return handled;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued, so the clock is read once this exposure is painted.
        if (event->type() == QEvent::Expose && windowHandle()->isExposed())
            QMetaObject::invokeMethod(this, &PlainWindow::done, Qt::QueuedConnection);
        return QMainWindow::eventFilter(watched, event);
    }

private:
    void done()
    {
        if (_done)
            return;
        _done = true;
        std::printf("shown %dx%d\nclock %lld\n", width(), height(), monotonicNs());
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

    bool _watching = false;
    bool _done = false;
};

int runPlainWindow(int argc, char** argv, bool withText)
{
    QApplication app(argc, argv);
    PlainWindow window;
    window.setWindowTitle(QStringLiteral("Plain"));
    if (withText)
        window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}

struct Run
{
    double ms = 0;
    QByteArray said;
    bool ok = false;
};

// The "shown" line and the clock reading the program printed after it.
bool readShown(const QByteArray& output, QByteArray* shown, long long* clock)
{
    const QList<QByteArray> lines = output.split('\n');
    if (lines.size() != 2 || !lines.at(0).startsWith("shown ") || !lines.at(1).startsWith("clock "))
        return false;
    bool ok = false;
    *shown = lines.at(0);
    *clock = lines.at(1).mid(6).toLongLong(&ok);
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
    if (argc > 1 && std::strcmp(argv[1], PlainWindowArgument) == 0)
        return runPlainWindow(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], TextWindowArgument) == 0)
        return runPlainWindow(argc, argv, true);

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

    QList<double> ours;
    QList<double> floor;
    QList<double> withText;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        // Every start of the program is a first start: no saved window state.
        QFile::remove(stateFile);
        const Run real = startAndWait(program, {}, environment);
        const Run plain = startAndWait(QCoreApplication::applicationFilePath(), { PlainWindowArgument }, environment);
        const Run text = startAndWait(QCoreApplication::applicationFilePath(), { TextWindowArgument }, environment);
        if (!real.ok || !plain.ok || !text.ok || real.said != plain.said || text.said != plain.said
            || !plain.said.startsWith("shown ")) {
            std::fprintf(stderr, "run %d: the program said \"%s\", the plain windows \"%s\" and \"%s\"\n", i + 1,
                         real.said.constData(), plain.said.constData(), text.said.constData());
            ++failures;
        }
        ours.append(real.ms);
        floor.append(plain.ms);
        withText.append(text.ms);
    }
    const Spread o = spreadOf(ours);
    const Spread f = spreadOf(floor);
    const Spread t = spreadOf(withText);
    std::printf("start-up, process start to the first shown main window (%d runs each, %s)\n", runs,
                qPrintable(environment.value("QT_QPA_PLATFORM")));
    print("quorvane", o);
    print("plain QMainWindow program", f);
    print("the same with one status text", t);
    BenchTimer::reportGoal(QStringLiteral("median start-up to a shown window"), o.median, f.median, Goal);
    BenchTimer::reportReference(QStringLiteral("  against the plain window with text"), o.median, t.median);
    return failures ? 1 : BenchTimer::goalsStatus();
}
