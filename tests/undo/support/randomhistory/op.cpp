/*
 * Chooses the operations of a random run from a weighted table. generate() draws kinds until one
 * fits what the project holds now, then draws the numbers that say where and how. choosePairs()
 * comes once the operation is made and picks stacks for the undo and redo checks from what can be
 * undone or redone by then. Both find stacks through stacksThatCan(), so a stack is named by its
 * place in documents(). The choices come from the Random passed in, so the number and order of
 * draws decide what a seed gives.
 */
#include "undo/support/randomhistory/op.h"

#include <QHash>
#include <QList>
#include <QUndoStack>
#include <QUuid>

#include "undo/support/randomhistory/fixture.h"
#include "undo/support/randomhistory/random.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

struct Weighted
{
    OpKind kind;
    int weight;
    const char* name;
    bool wide = false; // made only in a wide run
};

// The order counts as well as the weights: generate() walks the table from the top, so an entry
// moved or reweighted gives other operations for the same seed. The entries before the wide ones
// add up to 109, the wide ones to 24 more.
const QList<Weighted> kWeights {
    { OpKind::Paint, 16, "paint" },
    { OpKind::PlaceBlock, 5, "placeblock" },
    { OpKind::RemoveBlock, 3, "removeblock" },
    { OpKind::PlaceSprite, 5, "placesprite" },
    { OpKind::RemovePlacedSprite, 3, "removesprite" },
    { OpKind::ResizeMap, 3, "resize" },
    { OpKind::MakeMap, 2, "makemap" },
    { OpKind::BlockFrame, 6, "blockframe" },
    { OpKind::AnimationFrame, 4, "animframe" },
    { OpKind::TilePixels, 6, "tilepixels" },
    { OpKind::SpritePixels, 4, "spritepixels" },
    { OpKind::MoveTile, 5, "movetile" },
    { OpKind::InsertTile, 4, "inserttile" },
    { OpKind::DeleteTile, 4, "deletetile" },
    { OpKind::CopyTile, 3, "copytile" },
    { OpKind::MoveSprite, 3, "movesprite" },
    { OpKind::DeleteSprite, 2, "deletesprite" },
    { OpKind::AddSprite, 1, "addsprite" },
    { OpKind::PlaceEqualSprite, 2, "placeequal" },
    { OpKind::CopyCells, 2, "copy" },
    { OpKind::PasteCells, 3, "paste" },
    { OpKind::Reopen, 1, "reopen" },
    { OpKind::Undo, 14, "undo" },
    { OpKind::Redo, 8, "redo" },
    // A wide run's own: weight 0 in every other run, so that those make
    // the same draws as ever.
    { OpKind::Colour, 4, "colour", true },
    { OpKind::AddBlock, 1, "addblock", true },
    { OpKind::DeleteBlock, 1, "deleteblock", true },
    { OpKind::AddAnimation, 1, "addanimation", true },
    { OpKind::DeleteAnimation, 1, "deleteanimation", true },
    { OpKind::DeleteMap, 1, "deletemap", true },
    { OpKind::ScrollTile, 4, "scrolltile", true },
    { OpKind::ScrollSprite, 3, "scrollsprite", true },
    { OpKind::CopySprite, 2, "copysprite", true },
    { OpKind::ClearSprite, 2, "clearsprite", true },
    { OpKind::DeleteSpriteBank, 1, "deletebank", true },
    { OpKind::DeleteBlockList, 1, "deletelist", true },
    { OpKind::ReopenKept, 1, "reopenkept", true },
    { OpKind::TilesElsewhere, 1, "elsewhere", true },
};

// The documents whose stacks can undo (or redo), by documents() index.
QList<int> stacksThatCan(const Fixture& f, bool undo)
{
    // Goes by documents() and not by the hash of stacks, whose order is not fixed, so that a drawn
    // number names the same stack on each run. A document without a stack gives null here and is
    // left out.
    QList<int> found;
    const QList<QUuid> ids = f.documents();
    const QHash<QUuid, QUndoStack*> stacks = f.provider.stacks();
    for (int i = 0; i < ids.size(); ++i) {
        const QUndoStack* stack = stacks.value(ids[i]);
        if (stack && (undo ? stack->canUndo() : stack->canRedo()))
            found.append(i);
    }
    return found;
}

} // namespace

Op generate(Random& random, const Fixture& f)
{
    // A weight of 0 keeps a kind from being drawn while its entry stays in the table. An empty
    // kinds setting leaves the weights as they are.
    const auto weightOf = [](const Weighted& w) {
        if (w.wide && !settings.wide)
            return 0;
        return settings.kinds.isEmpty() || settings.kinds.contains(QString::fromLatin1(w.name)) ? w.weight
                                                                                                : 0;
    };
    int total = 0;
    int undoRedo = 0;
    for (const Weighted& w : kWeights) {
        total += weightOf(w);
        if (w.kind == OpKind::Undo || w.kind == OpKind::Redo)
            undoRedo += weightOf(w);
    }
    Op op;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 1000) {
            // Nothing allowed can be made now.
            op.kind = OpKind::Undo;
            break;
        }
        // The pick walks down the table, less each weight passed: 18 is past paint's 16, and the 2
        // left is below placeblock's 5, so it makes a PlaceBlock. An entry of weight 0 is never
        // taken, as the pick does not fall below 0.
        int pick = random.below(total);
        for (const Weighted& w : kWeights) {
            if (pick < weightOf(w)) {
                op.kind = w.kind;
                break;
            }
            pick -= weightOf(w);
        }
        if (op.kind == OpKind::MakeMap && f.maps.size() >= kMaxMaps)
            continue;
        // A wide run deletes tiles and sprites down to the last one, of
        // either set or bank.
        if (op.kind == OpKind::DeleteTile
            && (settings.wide ? f.tiles->tileCount() <= 1 && (!f.tiles2 || f.tiles2->tileCount() <= 1)
                              : f.tiles->tileCount() <= 8))
            continue;
        if (op.kind == OpKind::InsertTile && f.tiles->tileCount() >= 24)
            continue;
        if (op.kind == OpKind::DeleteSprite
            && (settings.wide ? f.bank->spriteCount() <= 1 && (!f.bank2 || f.bank2->spriteCount() <= 1)
                              : f.bank->spriteCount() <= 2))
            continue;
        // The last map has to stay: the draw of op.document below takes its range from the number
        // of maps.
        if ((op.kind == OpKind::DeleteMap && f.maps.size() <= 1)
            || (op.kind == OpKind::DeleteBlock && f.blockList.size() <= 1)
            || (op.kind == OpKind::AddBlock && f.blockList.size() >= 5)
            || (op.kind == OpKind::DeleteAnimation && f.animations.size() <= 1)
            || (op.kind == OpKind::AddAnimation && f.animations.size() >= 4)
            || (op.kind == OpKind::DeleteSpriteBank && !f.bank2)
            || (op.kind == OpKind::DeleteBlockList && !f.props))
            continue;
        if (op.kind == OpKind::AddSprite && f.bank->spriteCount() >= 10)
            continue;
        if (op.kind == OpKind::Undo || op.kind == OpKind::Redo) {
            const QList<int> can = stacksThatCan(f, op.kind == OpKind::Undo);
            // With nothing to undo or redo, another kind is drawn if there is one. When the
            // settings allow only undo and redo, drawing again could go on in vain, so the
            // operation keeps document 0.
            if (can.isEmpty() && total > undoRedo)
                continue;
            if (can.isEmpty())
                break;
            op.document = can[random.below(int(can.size()))];
        }
        break;
    }
    const int documents = int(f.documents().size());
    // Places 0 to 2 in documents() are the tile set, the block list and the bank, so with two maps
    // this gives 3 or 4.
    if (op.kind != OpKind::Undo && op.kind != OpKind::Redo)
        op.document = 3 + random.below(int(f.maps.size()));
    op.front = random.below(documents);
    // Drawn for every kind, used or not, over a range far wider than the project's counts; wrap()
    // brings them down when they are used, as 50000 among 7 tiles becomes 6.
    op.a = random.below(1 << 16);
    op.b = random.below(1 << 16);
    op.c = random.below(1 << 16);
    op.d = random.below(1 << 16);
    op.e = random.below(1 << 16);
    op.bits = random.below(1 << 16);
    return op;
}

bool unrecorded(OpKind kind)
{
    // False is also the answer for Undo, Redo and the reopening kinds, so it does not by itself
    // mean that a step was pushed.
    switch (kind) {
    case OpKind::MakeMap:
    case OpKind::AddBlock:
    case OpKind::DeleteBlock:
    case OpKind::AddAnimation:
    case OpKind::DeleteAnimation:
    case OpKind::DeleteMap:
    case OpKind::DeleteSpriteBank:
    case OpKind::DeleteBlockList:
    case OpKind::TilesElsewhere:
        return true;
    default:
        return false;
    }
}

void choosePairs(Random& random, const Fixture& f, Op& op)
{
    // Without a stack to choose from, neither the chance nor the index is drawn, so the draws used
    // here depend on the state of the stacks.
    const QList<int> undoable = stacksThatCan(f, true);
    op.pairUndo
        = undoable.isEmpty() || !random.chance(60) ? -1 : undoable[random.below(int(undoable.size()))];
    const QList<int> redoable = stacksThatCan(f, false);
    op.pairRedo
        = redoable.isEmpty() || !random.chance(25) ? -1 : redoable[random.below(int(redoable.size()))];
}

} // namespace History
