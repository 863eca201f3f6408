#pragma once

class Project;
class TileSet;

// The keys (Numbering) the tiles of each tile set had when a project file
// was last read or written in this run, so that reading the file again
// gives its tiles the same keys: cells copied before a project was closed
// name their tiles by key, and paste the same pictures once it is opened
// again. A tile takes its kept key only where it shows the pixels it showed
// then, and only once the project that held the key is gone, so that no two
// live tiles share a key. GUI thread only.
class TileKeys
{
public:
    // Keeps the keys of every tile set of the project, as a save wrote them
    // or a load read them.
    static void keep(const Project* project);
    // Gives the tiles of a tile set just read the keys kept for its id, by
    // number; before anything reads its numbering.
    static void giveBack(TileSet* tileSet);
};
