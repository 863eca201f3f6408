#pragma once

#include <QMap>
#include <QPointer>
#include <QSet>

#include "model/palette.h"
#include "undo/mergeid.h"
#include "undo/undostep.h"

// Edits of palette entries as one undo step "Colour". Pushed after the edit,
// so its first redo does nothing. A series of edits of one palette, each at
// most MergeWindow milliseconds after the previous, merges into one step that
// restores every touched entry to its value before the series.
class PaletteColourCommand : public UndoStep
{
public:
    static constexpr int Id = MergeId::PaletteColour;
    static constexpr qint64 MergeWindow = 400;

    PaletteColourCommand(Palette* palette, int index, ushort before, ushort after);
    ~PaletteColourCommand() override;

    void undo() override;
    void redo() override;
    int id() const override;

    Palette* palette() const { return _palette; }
    const QMap<int, ushort>& before() const { return _before; }
    const QMap<int, ushort>& after() const { return _after; }
    qint64 time() const { return _time; }

protected:
    UndoStep* copy() const override;
    bool absorb(const UndoStep& other) override;

private:
    PaletteColourCommand(const PaletteColourCommand&) = default;

    // Writes each word over the entry through Palette::setEntry, which
    // signals colourChanged for entries that change and never colourEdited,
    // so nothing is recorded. A step of another document may have written
    // the entry since: only an entry still showing the word `replaced` holds
    // for it is written, one showing its word already is noted in
    // _foundAsLeft (the next apply then takes nothing back there), and any
    // other is left as it is.
    void write(const QMap<int, ushort>& words, const QMap<int, ushort>& replaced);

    QPointer<Palette> _palette;
    QMap<int, ushort> _before;
    QMap<int, ushort> _after;
    qint64 _time;
    // The entries the last undo or redo found already as it left them.
    QSet<int> _foundAsLeft;
};
