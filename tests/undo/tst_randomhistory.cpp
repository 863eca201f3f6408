// Random histories of edits, undo and redo over one project, made the way the
// editors make them and checked after every step against what a user sees.
//
// Two functions: histories, where undo and redo keep one order over all
// stacks, and looseHistories, where they take any stack in any order.
// Runs: kDefaultSeeds and kDefaultLooseSeeds seeds, kDefaultOperations
// operations each, and the first kDefaultWideSeeds and
// kDefaultWideLooseSeeds of them again made wide (-wide below). More or
// other runs:
//   undo_tst_randomhistory -seeds 2000       seeds 1..2000 (histories)
//   undo_tst_randomhistory -looseseeds 500   seeds 1..500 (looseHistories)
//   undo_tst_randomhistory -seed 17          seed 17 alone (both)
//   undo_tst_randomhistory -first 501 -seeds 500   seeds 501..1000
//   undo_tst_randomhistory histories -seeds 9      one function (QTest)
//   undo_tst_randomhistory -ops 300          operations a seed
//   undo_tst_randomhistory -shrink 5         failing seeds cut down to a
//                                            short failing sequence (default 2)
//   undo_tst_randomhistory -kinds paint,undo only these operations (the names
//                                            in kWeights)
//   undo_tst_randomhistory -wide             also the wide operations: palette
//                                            colour edits (merged ones too),
//                                            blocks and sprite animations added
//                                            and deleted, a second tile set and
//                                            sprite bank, maps, that bank and
//                                            a second block list deleted, Scroll
//                                            steps merged, Copy and Clear
//                                            Sprite, tiles and sprites deleted
//                                            down to the last; checked against
//                                            what undo promises (pairs, own
//                                            places, global order: run.h)
//                                            instead of today's step rules
// or the same through QUORVANE_SEEDS, QUORVANE_LOOSE_SEEDS, QUORVANE_SEED,
// QUORVANE_OPS, QUORVANE_SHRINK and QUORVANE_WIDE=1. A failing seed prints its
// operations, and the shortest sequence found that still fails the same way.
// The default run's seeds that are not made wide make the operations they
// always made.
#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <utility>
#include <vector>

#include "undo/support/randomhistory/op.h"
#include "undo/support/randomhistory/run.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

RunSettings settings;

} // namespace History

using namespace History;

namespace {

// Seeds past the default range that the default run also makes, each with
// its number of operations: each is the first found to catch a fault the
// range misses (73: a tile order an Undo+Redo pair merged, carried over to a
// later undo; 502: of equal placed sprites, the one a step removed put back
// in another's place; 5291: equal placed sprites told apart by value alone;
// 5941: a placed sprite coming back read by number, not by key, where only
// the step's order names its bank; 6110: a tile a delete's undo gave back
// still owed, and written again over what a later undo puts back; 258: a
// placed sprite a sprite delete's undo could not put back, lost instead of
// owed to the next apply; 2825: that sprite found again by value, not by its
// key, after a resize moved it; 773: a drawing's Undo+Redo pair that
// forgets it found the picture already as it leaves it; 37 of 300
// operations: the cells under blocks a resize took away compared where they
// lay before it).
struct KeptSeed
{
    quint64 seed;
    int operations;
};
const QList<KeptSeed> kKeptSeeds {
    { 73, kDefaultOperations },   { 502, kDefaultOperations },  { 5291, kDefaultOperations },
    { 5941, kDefaultOperations }, { 6110, kDefaultOperations }, { 258, kDefaultOperations },
    { 2825, kDefaultOperations }, { 773, kDefaultOperations },  { 37, 300 }
};
// The same for looseHistories (595: a tile set step's Undo+Redo pair that
// forgets it found a tile's content already as it leaves it; 37: a tile an
// insert's undo took out put back beside the tile before it in the step's
// order, not into the gap it was taken from; 18143: a delete undone in
// order, its tile taken by another document's delete since, leaving it
// out).
const QList<KeptSeed> kLooseKeptSeeds { { 595, kDefaultOperations },
                                        { 37, kDefaultOperations },
                                        { 18143, kDefaultOperations } };

// A shorter sequence that fails the same way, by dropping runs of
// operations while the failure stays (within a budget of replays).
QList<Op> shrink(quint64 seed, bool inOrder, QList<Op> ops, const QString& category, int* replays)
{
    const auto fails = [&](const QList<Op>& candidate) {
        ++*replays;
        Run run(seed, candidate, false, inOrder);
        run.run(0);
        return run.category() == category;
    };
    QElapsedTimer budget;
    budget.start();
    for (int chunk = std::max(1, int(ops.size()) / 2); chunk >= 1; chunk /= 2) {
        for (int start = int(ops.size()) - chunk; start >= 0; start -= chunk) {
            if (budget.elapsed() > 120000)
                return ops;
            QList<Op> candidate = ops;
            candidate.remove(start, chunk);
            if (fails(candidate))
                ops = candidate;
        }
        if (chunk == 1)
            break;
    }
    // Single operations once more, now that the others are gone.
    for (int start = int(ops.size()) - 1; start >= 0 && budget.elapsed() <= 120000; --start) {
        QList<Op> candidate = ops;
        candidate.removeAt(start);
        if (fails(candidate))
            ops = candidate;
    }
    return ops;
}

} // namespace

class TestRandomHistory : public QObject
{
    Q_OBJECT

private slots:
    void histories_data()
    {
        // The kept seeds' sequences are those of a run that is not wide.
        const bool defaults = settings.firstSeed == 1 && settings.seeds == kDefaultSeeds && !settings.wide;
        seedRows(settings.seeds, defaults ? kKeptSeeds : QList<KeptSeed>(), defaults ? kDefaultWideSeeds : 0);
    }
    // Undo takes back the newest step of all, redo the step undone last,
    // with Undo+Redo pairs on any stack between: undoing every step gives the
    // first pictures and orders back, redoing them the last.
    void histories() { runSeed(true, _inOrder); }
    void looseHistories_data()
    {
        const bool defaults
            = settings.firstSeed == 1 && settings.looseSeeds == kDefaultLooseSeeds && !settings.wide;
        seedRows(settings.looseSeeds, defaults ? kLooseKeptSeeds : QList<KeptSeed>(),
                 defaults ? kDefaultWideLooseSeeds : 0);
    }
    // Undo and redo on any stack in any order.
    void looseHistories() { runSeed(false, _loose); }
    void cleanupTestCase();

private:
    struct Counts
    {
        int passed = 0;
        int failed = 0;
        int shrunk = 0;
        int checkedFirst = 0;
        int checkedLast = 0;
    };
    // The run's seeds, the kept ones and, in the default run, the first
    // `wide` seeds made wide too.
    static void seedRows(int seeds, const QList<KeptSeed>& kept = {}, int wide = 0);
    static void runSeed(bool inOrder, Counts& counts);
    static void summary(const char* name, const Counts& counts);

    Counts _inOrder;
    Counts _loose;
};

void TestRandomHistory::seedRows(int seeds, const QList<KeptSeed>& kept, int wide)
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("operations");
    QTest::addColumn<bool>("wide");
    QList<KeptSeed> all;
    for (int s = 0; s < seeds; ++s)
        all.append({ quint64(settings.firstSeed + s), settings.operations });
    all << kept;
    for (const KeptSeed& row : std::as_const(all)) {
        if (row.operations == kDefaultOperations)
            QTest::addRow("seed %llu", static_cast<unsigned long long>(row.seed))
                << row.seed << row.operations << settings.wide;
        else
            QTest::addRow("seed %llu, %d operations", static_cast<unsigned long long>(row.seed),
                          row.operations)
                << row.seed << row.operations << settings.wide;
    }
    for (int s = 0; s < wide; ++s)
        QTest::addRow("wide seed %d", s + 1) << quint64(s + 1) << kDefaultOperations << true;
}

void TestRandomHistory::runSeed(bool inOrder, Counts& counts)
{
    QFETCH(quint64, seed);
    QFETCH(int, operations);
    QFETCH(bool, wide);
    // The setting every part of the run reads, for this row alone.
    struct WideFor
    {
        bool was = settings.wide;
        explicit WideFor(bool wide) { settings.wide = wide; }
        ~WideFor() { settings.wide = was; }
    } wideFor(wide);
    Run run(seed, {}, true, inOrder);
    if (run.run(operations)) {
        ++counts.passed;
        counts.checkedFirst += run.checkedFirst();
        counts.checkedLast += run.checkedLast();
        return;
    }
    ++counts.failed;
    QString report
        = QStringLiteral("seed %1 failed (rerun alone with -seed %1 -ops %2%4):\n  %3\n  operations:\n")
              .arg(seed)
              .arg(operations)
              .arg(run.failure(), wide ? QStringLiteral(" -wide") : QString());
    for (int i = 0; i < run.log().size(); ++i)
        report += QStringLiteral("    %1\n").arg(run.log()[i]);
    if (counts.shrunk < settings.shrink) {
        ++counts.shrunk;
        int replays = 0;
        const QList<Op> shortest = shrink(seed, inOrder, run.ops(), run.category(), &replays);
        Run again(seed, shortest, false, inOrder);
        again.run(0);
        report
            += QStringLiteral("  shortest failing sequence found (%1 of %2 operations, %3 replays):\n  %4\n")
                   .arg(shortest.size())
                   .arg(run.ops().size())
                   .arg(replays)
                   .arg(again.failure());
        for (const QString& line : again.log())
            report += QStringLiteral("    %1\n").arg(line);
    }
    QFAIL(qPrintable(report));
}

void TestRandomHistory::summary(const char* name, const Counts& counts)
{
    if (counts.passed + counts.failed == 0)
        return;
    qInfo(
        "%s%s: %d of %d seeds of %d operations passed, %d failed; the first pictures came back in %d of the "
        "passed seeds, the last in %d",
        name, settings.wide ? " (wide)" : "", counts.passed, counts.passed + counts.failed,
        settings.operations, counts.failed, counts.checkedFirst, counts.checkedLast);
}

void TestRandomHistory::cleanupTestCase()
{
    summary("histories", _inOrder);
    summary("looseHistories", _loose);
}

// QTest refuses options it does not know: ours are taken out first.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto fromEnvironment = [](const char* name, int* target) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        if (ok)
            *target = value;
    };
    fromEnvironment("QUORVANE_SEEDS", &settings.seeds);
    fromEnvironment("QUORVANE_LOOSE_SEEDS", &settings.looseSeeds);
    fromEnvironment("QUORVANE_OPS", &settings.operations);
    fromEnvironment("QUORVANE_SHRINK", &settings.shrink);
    settings.wide = qEnvironmentVariableIntValue("QUORVANE_WIDE") != 0;
    bool single = false;
    int singleSeed = 0;
    {
        bool ok = false;
        singleSeed = qEnvironmentVariableIntValue("QUORVANE_SEED", &ok);
        single = ok;
    }
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-wide") {
            settings.wide = true;
            continue;
        }
        if (i + 1 < argc && arg == "-kinds") {
            settings.kinds = QString::fromLatin1(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
            continue;
        }
        if (i + 1 < argc
            && (arg == "-seeds" || arg == "-looseseeds" || arg == "-seed" || arg == "-first" || arg == "-ops"
                || arg == "-shrink")) {
            const int value = QByteArray(argv[i + 1]).toInt();
            if (arg == "-seeds")
                settings.seeds = value;
            else if (arg == "-looseseeds")
                settings.looseSeeds = value;
            else if (arg == "-ops")
                settings.operations = value;
            else if (arg == "-shrink")
                settings.shrink = value;
            else if (arg == "-first")
                settings.firstSeed = value;
            else {
                single = true;
                singleSeed = value;
            }
            ++i;
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (single) {
        settings.firstSeed = singleSeed;
        settings.seeds = 1;
        settings.looseSeeds = 1;
    }
    TestRandomHistory test;
    return QTest::qExec(&test, int(rest.size()), rest.data());
}

#include "tst_randomhistory.moc"
