/*
 * Turns the append box and the choice between an image palette and a project palette into flags
 * and a palette id, sent out through accepted() on every Ok.
 */
#include "widgets/dialogs/importimagedialog.h"

#include "model/spritebank.h"

namespace SpriteEditor {

ImportImageDialog::ImportImageDialog(QWidget* parent)
    : DialogBase(parent)
    , _file(this)
    , _append(tr("Append to current sprite bank"), this)
    , _imagePalette(tr("Create a new palette from the image"), this)
    , _existingPalette(tr("Use an existing palette"), this)
    , _palette(this)
{
    setTitle(tr("Import Sprite Image(s)"));
    addRow(tr("File"), &_file);
    addRow(QString(), &_append);
    addRow(tr("Palette"), &_imagePalette);
    addRow(QString(), &_existingPalette);
    addRow(QString(), &_palette);
    // One palette choice is always made, so Ok always has something to do.
    _imagePalette.setChecked(true);
    // Appended sprites take the current bank's palette.
    connect(&_append, &QCheckBox::toggled, this, [this](bool checked) {
        // Disabling does not clear a choice, so its flag is still set when append is ticked:
        // append with the image palette gives 1 + 2 = 3.
        _imagePalette.setEnabled(!checked);
        _existingPalette.setEnabled(!checked);
        _palette.setEnabled(!checked);
    });
}

bool ImportImageDialog::tryAccept()
{
    ImportActions flags;
    if (_append.isChecked())
        flags |= Append;
    // The two radio buttons share a parent and exclude each other, so at most one palette flag is
    // set.
    if (_imagePalette.isChecked())
        flags |= ImagePalette;
    if (_existingPalette.isChecked())
        flags |= ProjectPalette;
    // The listed id is read only for an existing palette, so a leftover list selection is not
    // passed on with an image palette.
    const QUuid paletteId = _existingPalette.isChecked() ? _palette.currentData().toUuid() : QUuid();
    emit accepted(flags, paletteId);
    return true;
}

} // namespace SpriteEditor
