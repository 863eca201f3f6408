#pragma once

#include <QColor>
#include <QPointer>

#include "model/palette.h"

class ColourEditor;

// What the palette editor and the palette dock do with the entries of their
// palette: load one into the colour editor, write a confirmed colour into a
// run of them, and lay a gradient between the ends of a run.
class PaletteEntries
{
public:
    // Starts an edit of the entry; a transparent black without a palette.
    static void load(ColourEditor& editor, const QPointer<Palette>& palette, int index);
    // Loads the entry again after entries of the palette changed, unless the
    // editor holds an edit not yet confirmed.
    static void refresh(ColourEditor& editor, const QPointer<Palette>& palette, int index);

    // Writes the colour as the editor's sliders showed it, with the priority,
    // into every entry from first to last; nothing without a palette.
    static void write(const QPointer<Palette>& palette, int first, int last, const QColor& colour,
                      bool priority);

    // The colours of the entries strictly between the two ends of a run of
    // n + 1 entries, each channel stepping by the integer division of the
    // difference of the ends by n; empty when the ends are equal or n is
    // below 2.
    static QList<QColor> gradient(const QColor& from, const QColor& to, int n);

    // Writes the gradient between entries first and last into the entries
    // between them, each keeping its own priority flag.
    static void writeGradient(const QPointer<Palette>& palette, int first, int last);

    static bool priority(const Palette& palette, int index);
};
