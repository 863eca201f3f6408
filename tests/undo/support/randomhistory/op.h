// Operations: what a run makes, and how a seed chooses them.
#pragma once

#include <QtGlobal>

namespace History {

class Random;
struct Fixture;

enum class OpKind {
    Paint,
    PlaceBlock,
    RemoveBlock,
    PlaceSprite,
    RemovePlacedSprite,
    ResizeMap,
    MakeMap,
    BlockFrame,
    AnimationFrame,
    TilePixels,
    SpritePixels,
    MoveTile,
    InsertTile,
    DeleteTile,
    CopyTile,
    MoveSprite,
    DeleteSprite,
    AddSprite,
    PlaceEqualSprite,
    CopyCells,
    PasteCells,
    Reopen,
    Undo,
    Redo,
    // Made only in a wide run.
    Colour,
    AddBlock,
    DeleteBlock,
    AddAnimation,
    DeleteAnimation,
    DeleteMap,
    ScrollTile,
    ScrollSprite,
    CopySprite,
    ClearSprite,
    DeleteSpriteBank,
    DeleteBlockList,
    // File > Close and Open of the project saved with numbers past the sets'
    // ends written into cells, as another tool or a hand edit leaves them.
    ReopenKept,
    // Thousands of tiles made in a set outside the project, so that tiles
    // made afterwards lie far from their sets' other keys.
    TilesElsewhere
};

// Whether a wide run's edit leaves no undo step, as the program's own
// action leaves none: the project's documents themselves change.
bool unrecorded(OpKind kind);

// One operation with every choice made, so that a shortened sequence replays
// it: numbers are taken modulo what the project has at the time.
struct Op
{
    OpKind kind = OpKind::Paint;
    int document = 0; // the map, or the stack to undo or redo on, by documents() index
    int front = 0; // the document in front for a recorded edit
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    int e = 0;
    int bits = 0;
    // Checked afterwards: an Undo+Redo pair on this stack, a Redo+Undo pair
    // on that one (-1: none).
    int pairUndo = -1;
    int pairRedo = -1;
};

// A number taken to the range 0..count-1 (operations replayed in a shortened
// sequence may name numbers the project no longer has).
inline int wrap(int number, int count)
{
    return count <= 0 ? 0 : ((number % count) + count) % count;
}

Op generate(Random& random, const Fixture& f);
// Picks the stacks of the pair checks once the operation is made.
void choosePairs(Random& random, const Fixture& f, Op& op);

} // namespace History
