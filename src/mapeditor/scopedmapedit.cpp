/*
 * Ties a grid's beginEdit and endEdit to an object's lifetime; only pointers are kept, so the grid
 * and the text must outlive it.
 */
#include "mapeditor/scopedmapedit.h"

#include <QCoreApplication>

#include "mapeditor/mapgrid.h"

namespace MapEditor {

ScopedMapEdit::ScopedMapEdit(MapGrid* grid, const char* text)
    : _grid(grid)
    , _text(text)
{
    _grid->beginEdit();
}

ScopedMapEdit::~ScopedMapEdit()
{
    _grid->endEdit(undoText(_text));
}

QString ScopedMapEdit::undoText(const char* text)
{
    return QCoreApplication::translate("Undo Commands", text);
}

} // namespace MapEditor
