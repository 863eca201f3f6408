/*
 * Swaps palette entries between two maps keyed by entry index, one with the words before the edits
 * and one with those after. Undo and redo run the same write with the maps exchanged. Absorbing a
 * later step widens both maps together, so they keep the same indexes.
 */
#include "undo/palettecolourcommand.h"

#include <QCoreApplication>

#include "undo/undoclock.h"

PaletteColourCommand::PaletteColourCommand(Palette* palette, int index, ushort before, ushort after)
    : UndoStep(QCoreApplication::translate("Undo Commands", "Colour"))
    , _palette(palette)
    , _time(UndoClock::now())
{
    _before.insert(index, before);
    _after.insert(index, after);
}

PaletteColourCommand::~PaletteColourCommand() = default;

void PaletteColourCommand::write(const QMap<int, ushort>& words, const QMap<int, ushort>& replaced)
{
    if (!_palette)
        return;
    // Gathered apart, since the loop still tests the set left by the previous run.
    QSet<int> found;
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        const int index = it.key();
        const ushort shown = _palette->entry(index);
        if (shown == it.value())
            found.insert(index);
        else if (!_foundAsLeft.contains(index) && shown == replaced.value(index, it.value()))
            _palette->setEntry(index, it.value());
    }
    _foundAsLeft = std::move(found);
}

void PaletteColourCommand::undo()
{
    _applied.undo([this] { write(_before, _after); });
}

void PaletteColourCommand::redo()
{
    _applied.redo([this] { write(_after, _before); });
}

int PaletteColourCommand::id() const
{
    return Id;
}

UndoStep* PaletteColourCommand::copy() const
{
    return new PaletteColourCommand(*this);
}

bool PaletteColourCommand::absorb(const UndoStep& other)
{
    const auto* next = dynamic_cast<const PaletteColourCommand*>(&other);
    if (!next || next->_palette.data() != _palette.data())
        return false;
    // A gap of exactly MergeWindow still merges.
    if (next->_time - _time > MergeWindow)
        return false;
    for (auto it = next->_after.cbegin(); it != next->_after.cend(); ++it) {
        // The earliest before wins: 5 to 7, then 7 to 9, merges into 5 to 9.
        if (!_before.contains(it.key()))
            _before.insert(it.key(), next->_before.value(it.key(), 0));
        _after.insert(it.key(), it.value());
    }
    // The window slides: edits at 0, 300 and 600 all merge, though the last comes 600 after the
    // first.
    _time = next->_time;
    return true;
}
