// How many seeds and operations a run of the history test makes, set from
// the command line and the environment.
#pragma once

#include <QStringList>

namespace History {

// The seeds every run checks; kept small enough for the suite.
constexpr int kDefaultSeeds = 40;
constexpr int kDefaultLooseSeeds = 12;
// Of those, also made wide (below) in a run that is not.
constexpr int kDefaultWideSeeds = 12;
constexpr int kDefaultWideLooseSeeds = 12;
constexpr int kDefaultOperations = 100;
constexpr int kMaxMaps = 4;

struct RunSettings
{
    int firstSeed = 1;
    int seeds = kDefaultSeeds;
    int looseSeeds = kDefaultLooseSeeds;
    int operations = kDefaultOperations;
    int shrink = 2;
    // The operations made, by the names of kWeights; all when empty.
    QStringList kinds;
    // Also the wide operations (colour edits, blocks and animations added
    // and deleted, a second tile set and bank, maps deleted, merged pixel
    // steps, Copy and Clear Sprite), checked against the properties undo
    // promises a user (see runwide.cpp). Off: the runs make exactly the
    // operations they always made.
    bool wide = false;
};
extern RunSettings settings;

} // namespace History
