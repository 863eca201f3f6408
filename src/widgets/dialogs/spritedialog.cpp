/*
 * Gathers name, depth and palette choice into option flags plus a palette id. show decides from
 * the number of listed palettes whether the palette controls can be used, and tryAccept refuses an
 * empty name before it builds the flags.
 */
#include "widgets/dialogs/spritedialog.h"

#include "model/palette.h"

SpriteDialog::SpriteDialog(QWidget* parent)
    : DialogBase(parent)
    , _name(this)
    , _fourBit(tr("16 Colour Sprites"), this)
    , _eightBit(tr("256 Colour Sprites"), this)
    , _newPalette(tr("Create a new empty palette"), this)
    , _palette(this)
{
    setTitle(tr("Create a new Sprite Bank"));
    _name.setPlaceholderText(tr("Name..."));
    // 4-bit banks are not offered.
    _fourBit.setEnabled(false);
    _eightBit.setChecked(true);
    _newPalette.setChecked(true);
    _newPalette.setEnabled(false);
    _palette.setEnabled(false);
    addRow(tr("Name"), &_name);
    addRow(QString(), &_fourBit);
    addRow(QString(), &_eightBit);
    addRow(QString(), &_newPalette);
    addRow(tr("Palette"), &_palette);
    // toggled carries the new checked state, so checking the box disables the list.
    connect(&_newPalette, &QCheckBox::toggled, &_palette, &QComboBox::setDisabled);
}

void SpriteDialog::show(const QList<QPointer<Palette>>& palettes)
{
    _palette.clear();
    for (const QPointer<Palette>& palette : palettes) {
        if (palette)
            _palette.addItem(palette->name(), palette->id());
    }
    const bool any = _palette.count() > 0;
    // Must be checked before it is disabled below, or an unchecked box would be locked in and
    // UseProjectPalette sent with a null id.
    if (!any)
        _newPalette.setChecked(true);
    _palette.setEnabled(any);
    _newPalette.setEnabled(any);
}

bool SpriteDialog::tryAccept()
{
    const QString name = _name.text();
    if (name.isEmpty()) {
        setError(tr("Name cannot be blank"));
        return false;
    }
    CreateOptions options;
    if (_fourBit.isChecked())
        options |= FourBit;
    if (_eightBit.isChecked())
        options |= EightBit;
    // An 8-bit bank with a new palette gives 8 | 1 = 9, with a project palette 8 | 2 = 10.
    options |= _newPalette.isChecked() ? CreateNewPalette : UseProjectPalette;
    // The list's current id goes out even with CreateNewPalette set, so receivers must go by the
    // flag.
    emit accepted(options, name, _palette.currentData().toUuid());
    return true;
}
