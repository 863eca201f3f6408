// A map or block cell read with a number its tile set has no tile for keeps
// that number, shown and saved, through every undo and redo of every step
// until a step writes that cell: also once the set has a tile of that
// number, and across the undo of a step that put all the cells back (a map
// resize, a block drawing).
#include <QUndoStack>

#include <functional>
#include <QtTest>

#include "storage/projectfile.h"
#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"

using namespace EditRecorderTest;

class TestKeptNumbers : public QObject
{
    Q_OBJECT

private slots:
    void keptNumberOutlivesStepsPuttingCellsBack_data();
    void keptNumberOutlivesStepsPuttingCellsBack();
};

namespace {

// The set's tile count: the kept number names its first place past the end.
constexpr int Kept = 16;
const QPoint MapCell(1, 1);

enum class Where { Map, Block };

// What happens between the Insert Tile and the Move Tile.
enum class Between {
    Nothing,
    // The map: Resize Map by one column, undone (and redone).
    ResizeUndone,
    ResizeUndoneRedone,
    // The block: its second frame drawn, undone (and redone); or the kept
    // cell itself drawn over and the drawing undone.
    DrawingUndone,
    DrawingUndoneRedone,
    KeptCellDrawnUndone,
};

// File > Save, Close and Open: the project packed and read again, a new
// recorder and empty stacks.
bool reopen(Fixture& f)
{
    bool ok = false;
    QString failed;
    const ProjectFile::Entries entries = ProjectFile::pack(f.project.get(), true, &ok, &failed);
    if (!ok)
        return false;
    const QUuid tiles = f.tiles->id();
    const QUuid blocks = f.blocks->id();
    const QUuid block1 = f.block1->id();
    const QUuid map = f.map->id();
    f.recorder.reset();
    f.provider.clear();
    f.project = std::make_unique<Project>();
    QString error;
    if (!ProjectFile::unpack(
            f.project.get(), [&entries](const QString& name) { return entries.value(name); }, &error))
        return false;
    f.tiles = f.project->tileSet(tiles);
    f.blocks = f.project->blocks(blocks);
    f.block1 = f.blocks ? f.blocks->animation(block1) : nullptr;
    f.map = f.project->map(map);
    f.makeRecorder(f.provider.recorderProvider());
    return f.tiles && f.blocks && f.block1 && f.map;
}

int shownNumber(const Fixture& f, Where where)
{
    return where == Where::Map ? f.map->tileMap()->numberAt(MapCell.x(), MapCell.y())
                               : f.block1->frame(0)->numberAt(0, 0);
}

// The number the file holds for the cell: saved and read back.
int savedNumber(const Fixture& f, Where where)
{
    bool ok = false;
    QString failed;
    const ProjectFile::Entries entries = ProjectFile::pack(f.project.get(), true, &ok, &failed);
    Project loaded;
    QString error;
    if (!ok
        || !ProjectFile::unpack(
            &loaded, [&entries](const QString& name) { return entries.value(name); }, &error))
        return -1;
    if (where == Where::Map) {
        const Map* map = loaded.map(f.map->id());
        return map ? map->tileMap()->numberAt(MapCell.x(), MapCell.y()) : -1;
    }
    const MapObjects* blocks = loaded.blocks(f.blocks->id());
    const TileAnimation* block = blocks ? blocks->animation(f.block1->id()) : nullptr;
    return block ? block->frame(0)->numberAt(0, 0) : -1;
}

// A block edit as the block editor makes it: the frame's cell written, the
// frame announcing it; the recorder takes the step.
void drawBlockCell(Fixture& f, int frame, int tile)
{
    AnimationFrame* target = f.block1->frame(frame);
    AnimationFrame::Cell cell = target->cell(0, 0);
    cell.key = f.block1->keyAt(tile);
    target->writeCell(0, 0, cell);
}

// Makes the steps; false when one left no step to undo.
bool between(Fixture& f, Between what)
{
    switch (what) {
    case Between::Nothing:
        return true;
    case Between::ResizeUndone:
    case Between::ResizeUndoneRedone: {
        QUndoStack* stack = f.provider.undoStackFor(f.map->id());
        const Map::State before = f.map->state();
        f.map->resize(f.map->tileMap()->size() + QSize(1, 0), Qt::AlignLeft | Qt::AlignTop);
        stack->push(new MapEditCommand(QStringLiteral("Resize Map"), f.map, before, f.map->state()));
        if (stack->count() != 1)
            return false;
        stack->undo();
        if (what == Between::ResizeUndoneRedone)
            stack->redo();
        return true;
    }
    case Between::DrawingUndone:
    case Between::DrawingUndoneRedone:
    case Between::KeptCellDrawnUndone: {
        drawBlockCell(f, what == Between::KeptCellDrawnUndone ? 0 : 1, 3);
        QUndoStack* stack = f.stack(BlocksOwner);
        if (!stack || stack->count() != 1)
            return false;
        stack->undo();
        if (what == Between::DrawingUndoneRedone)
            stack->redo();
        return true;
    }
    }
    return false;
}

// What the kept cell shows and saves at the end of a history, after each
// of its turns.
struct Outcome
{
    QList<int> shown;
    int saved = -1;

    bool operator==(const Outcome& other) const { return shown == other.shown && saved == other.saved; }
};

char* toString(const Outcome& outcome)
{
    QStringList shown;
    for (const int number : outcome.shown)
        shown << QString::number(number);
    return qstrdup(
        qPrintable(QStringLiteral("shown %1, saved %2").arg(shown.join(QLatin1Char(' '))).arg(outcome.saved)));
}

// The cell names number 16 of a 16-tile set, as the loader names a number
// past the set (and, fromFile, read so from a saved file). Insert Tile at 0
// (tile 16 now exists), the steps, Move Tile 16 to 0, its undo and redo.
Outcome history(Where where, Between steps, bool fromFile)
{
    Outcome outcome;
    Fixture f;
    TileMap::TileData mapCell;
    mapCell.visible = true;
    f.map->tileMap()->setCell(MapCell, f.map->tileMap()->withTile(mapCell, Kept));
    Fixture::setCell(f.block1, Kept);
    // The project as it is now is where the history starts.
    if (fromFile && !reopen(f))
        return outcome;
    if (!fromFile)
        f.makeRecorder(f.provider.recorderProvider());
    const quint32 key = where == Where::Map ? f.map->tileMap()->tiles().at(MapCell.y()).at(MapCell.x()).key
                                            : f.block1->frame(0)->cell(0, 0).key;
    if (f.tiles->tileCount() != Kept || key != Numbering::numberKey(Kept))
        return outcome;
    outcome.shown << shownNumber(f, where);
    f.tiles->insertTile(0);
    outcome.shown << shownNumber(f, where);
    if (!between(f, steps))
        return outcome;
    outcome.shown << shownNumber(f, where);
    f.tiles->moveTile(Kept, 0);
    outcome.shown << shownNumber(f, where);
    QUndoStack* tileStack = f.stack(TileSetOwner);
    if (!tileStack || !tileStack->canUndo())
        return outcome;
    tileStack->undo();
    outcome.shown << shownNumber(f, where);
    tileStack->redo();
    outcome.shown << shownNumber(f, where);
    outcome.saved = savedNumber(f, where);
    return outcome;
}

} // namespace

void TestKeptNumbers::keptNumberOutlivesStepsPuttingCellsBack_data()
{
    QTest::addColumn<int>("whereColumn");
    QTest::addColumn<int>("stepsColumn");
    QTest::addColumn<bool>("fromFile");
    const struct
    {
        const char* name;
        Where where;
        Between steps;
    } rows[] = {
        { "map cell, resize undone", Where::Map, Between::ResizeUndone },
        { "map cell, resize undone and redone", Where::Map, Between::ResizeUndoneRedone },
        { "block cell, drawing undone", Where::Block, Between::DrawingUndone },
        { "block cell, drawing undone and redone", Where::Block, Between::DrawingUndoneRedone },
        { "block cell, drawing over it undone", Where::Block, Between::KeptCellDrawnUndone },
    };
    for (const auto& row : rows) {
        QTest::addRow("%s", row.name) << int(row.where) << int(row.steps) << false;
        QTest::addRow("%s, read from a saved file", row.name) << int(row.where) << int(row.steps) << true;
    }
}

// The cell shows and saves 16 throughout, as the same history without the
// steps that put its cells back leaves it.
void TestKeptNumbers::keptNumberOutlivesStepsPuttingCellsBack()
{
    QFETCH(int, whereColumn);
    QFETCH(int, stepsColumn);
    QFETCH(bool, fromFile);
    const Where where = Where(whereColumn);
    const Outcome without = history(where, Between::Nothing, fromFile);
    QCOMPARE(without, (Outcome { QList<int>(6, Kept), Kept }));
    QCOMPARE(history(where, Between(stepsColumn), fromFile), without);
}

QTEST_GUILESS_MAIN(TestKeptNumbers)
#include "tst_keptnumbers.moc"
