#pragma once

#include <QString>

namespace MapEditor {

class MapGrid;

// One map edit held open for a scope: begun on construction, closed on
// destruction with its undo text, so that each text is written once, in
// English, and translated in one place.
class ScopedMapEdit
{
public:
    ScopedMapEdit(MapGrid* grid, const char* text);
    ~ScopedMapEdit();

    ScopedMapEdit(const ScopedMapEdit&) = delete;
    ScopedMapEdit& operator=(const ScopedMapEdit&) = delete;

    // The text of an undo step as the user reads it.
    static QString undoText(const char* text);

private:
    MapGrid* _grid;
    const char* _text;
};

} // namespace MapEditor
