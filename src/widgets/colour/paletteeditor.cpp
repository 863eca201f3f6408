/*
 * Joins a palette grid and a colour editor into one widget that edits runs of entries. A selection
 * in the grid sets the run and loads its first entry into the editor; a colour from the editor is
 * written to the whole run and then announced. The run kept here must match the one the grid
 * shows, so a selection made by code sets both.
 */
#include "widgets/colour/paletteeditor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/colour/colourlevels.h"
#include "widgets/colour/paletteentries.h"

PaletteEditor::PaletteEditor(QWidget* parent)
    : QWidget(parent)
    , _grid(this)
    , _editor(this)
{
    setContentsMargins(0, 0, 0, 0);
    auto* gridRow = new QBoxLayout(QBoxLayout::LeftToRight);
    gridRow->setContentsMargins(0, 0, 0, 0);
    gridRow->addWidget(&_grid, 132);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(gridRow, 32);
    layout->addWidget(&_editor, 32);
    layout->addStretch();

    connect(&_editor, &ColourEditor::colourChanged, this, &PaletteEditor::colourChanged);
    connect(&_grid, &PaletteGrid::selectionChanged, this, &PaletteEditor::selectionChanged);
    _grid.setFocusProxy(this);
    _editor.setFocusProxy(this);
    // Both parts stay disabled until setPalette supplies a palette, and are disabled again when it
    // is given none.
    _grid.setEnabled(false);
    _editor.setEnabled(false);
}

// The grid and the editor are members as well as child widgets. Members are destroyed before the
// QWidget base deletes its children, and they leave the child list as they go, so they are not
// deleted twice.
PaletteEditor::~PaletteEditor() = default;

void PaletteEditor::setPalette(QPointer<Palette> palette)
{
    // Compared before the member changes. Only a different palette forces a load, which replaces
    // an unconfirmed edit; changes within the same palette go through refresh, which keeps it.
    const bool other = palette != _palette;
    if (_palette)
        disconnect(_palette, nullptr, this, nullptr);
    _palette = palette;
    if (_palette)
        Palette::onEntriesChanged(_palette, this,
                                  [this] { PaletteEntries::refresh(_editor, _palette, _first); });
    _grid.setEnabled(!_palette.isNull());
    _editor.setEnabled(!_palette.isNull());
    _grid.setPalette(_palette);
    // The editor shows this palette's entry: a confirm never writes another
    // palette's colour into it.
    if (other)
        PaletteEntries::load(_editor, _palette, _first);
}

void PaletteEditor::setSelectedIndex(int index)
{
    // An index outside the palette leaves the selection and the editor as they are.
    if (index < 0 || index >= Palette::EntryCount)
        return;
    _first = index;
    _last = index;
    // The grid does not announce this selection, so selectionChanged will not run and the editor
    // is loaded here.
    _grid.selectIndex(index);
    PaletteEntries::load(_editor, _palette, index);
    update();
}

void PaletteEditor::selectionChanged(int first, int last)
{
    _first = first;
    _last = last;
    // Only the first entry of a run is shown, though a confirm overwrites all of it.
    PaletteEntries::load(_editor, _palette, first);
}

void PaletteEditor::colourChanged(QColor color, bool priority)
{
    PaletteEntries::write(_palette, _first, _last, color, priority);
    _grid.update();
    // Reports the reduced colour, the same value that write stores, rather than the raw one from
    // the editor.
    emit paletteChanged(_first, _last, ColourLevels::reduced(color));
}
