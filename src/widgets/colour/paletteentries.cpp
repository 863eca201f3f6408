/*
 * Moves colours between a palette and a colour editor, and fills runs of entries. The functions
 * keep no state: callers pass the palette and the indices each time, and a null palette is
 * accepted wherever it comes as a QPointer. Indices are not checked here, so callers must keep
 * them within the palette.
 */
#include "widgets/colour/paletteentries.h"

#include "widgets/colour/coloureditor.h"
#include "widgets/colour/colourlevels.h"

bool PaletteEntries::priority(const Palette& palette, int index)
{
    // The flag is the top bit of the entry's low byte: 0x85 has it set, 0x05 does not.
    return (palette.entry(index) & 0x80) != 0;
}

void PaletteEntries::load(ColourEditor& editor, const QPointer<Palette>& palette, int index)
{
    if (!palette) {
        editor.setColour(QColor(0, 0, 0, 0), false);
        return;
    }
    editor.setColour(palette->colour(index), priority(*palette, index));
}

void PaletteEntries::refresh(ColourEditor& editor, const QPointer<Palette>& palette, int index)
{
    if (!editor.isChanged())
        load(editor, palette, index);
}

void PaletteEntries::write(const QPointer<Palette>& palette, int first, int last, const QColor& colour,
                           bool priority)
{
    if (!palette)
        return;
    const QColor shown = ColourLevels::reduced(colour);
    // Both ends are included; a run with first above last writes nothing.
    for (int index = first; index <= last; ++index)
        palette->setColour(index, shown, priority);
}

QList<QColor> PaletteEntries::gradient(const QColor& from, const QColor& to, int n)
{
    QList<QColor> colours;
    // With n of 1 there is nothing between the ends, and 0 must not reach the divisions.
    if (from == to || n < 2)
        return colours;
    // Truncation leaves the rest to the final step: from 0 to 100 with n = 8 the step is 12, the
    // last colour made is 84, and the end entry follows 16 higher.
    const int dr = (to.red() - from.red()) / n;
    const int dg = (to.green() - from.green()) / n;
    const int db = (to.blue() - from.blue()) / n;
    for (int k = 1; k < n; ++k)
        colours.append(QColor(from.red() + k * dr, from.green() + k * dg, from.blue() + k * db));
    return colours;
}

void PaletteEntries::writeGradient(const QPointer<Palette>& palette, int first, int last)
{
    // Stands for both ends without a palette; equal ends make an empty gradient, so nothing is
    // written.
    const QColor transparent(0, 0, 0, 0);
    const QColor from = palette ? palette->colour(first) : transparent;
    const QColor to = palette ? palette->colour(last) : transparent;
    const QList<QColor> colours = gradient(from, to, last - first);
    // The palette is tested on each pass, since the QPointer turns null if the palette is
    // destroyed while entries are being written.
    for (int k = 0; k < colours.size() && palette; ++k) {
        // The list holds one colour fewer than last - first, so the indices run from first + 1 to
        // last - 1 and the ends stay untouched.
        const int index = first + 1 + k;
        palette->setColour(index, colours.at(k), priority(*palette, index));
    }
}
