/*
 * Turns the append box, the palette choice and the palette list into a set of flags and a palette
 * id, sent out through accepted() on every Ok.
 */
#include "widgets/dialogs/importbinarydialog.h"

#include "model/spritebank.h"

namespace SpriteEditor {

ImportBinaryDialog::ImportBinaryDialog(QWidget* parent)
    : DialogBase(parent)
    , _file(this)
    , _append(tr("Append to current sprite bank"), this)
    , _palette(this)
    , _newPalette(tr("Create a new standard next palette"), this)
    , _existingPalette(tr("Use an existing palette from the project"), this)
{
    setTitle(tr("Import Sprite Data"));
    addRow(tr("File"), &_file);
    addRow(QString(), &_append);
    addRow(tr("Palette"), &_newPalette);
    addRow(QString(), &_existingPalette);
    addRow(QString(), &_palette);
    // Appended sprites take the current bank's palette.
    connect(&_append, &QCheckBox::toggled, this, [this](bool checked) {
        // The controls are only disabled and keep their state, so unticking append brings the
        // earlier palette choice back.
        _newPalette.setEnabled(!checked);
        _existingPalette.setEnabled(!checked);
        _palette.setEnabled(!checked);
    });
}

bool ImportBinaryDialog::tryAccept()
{
    // The flags are separate bits and can combine: append with a new palette gives 1 + 2 = 3.
    ImportActions flags;
    if (_append.isChecked())
        flags |= Append;
    if (_newPalette.isChecked())
        flags |= CreatePalette;
    if (_existingPalette.isChecked())
        flags |= UseExistingPalette;
    // Choosing a new palette gives a null id, whatever the list shows.
    const QUuid paletteId = _newPalette.isChecked() ? QUuid() : _palette.currentData().toUuid();
    emit accepted(flags, paletteId);
    return true;
}

} // namespace SpriteEditor
