/*
 * Asks for a name, a screen mode and a palette, and sends them out through accepted() when the
 * name is not empty. The modes are listed here, while the palette list starts empty and must be
 * filled from outside before use.
 */
#include "widgets/dialogs/imagedialog.h"

#include <QComboBox>
#include <QLineEdit>

// {00000000-0000-0000-0000-000000000000} and {00000000-0000-0000-0000-000000000001}
const QUuid ImageDialog::NewPaletteId;
const QUuid ImageDialog::DefaultPaletteId(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);

ImageDialog::ImageDialog(QWidget* parent)
    : DialogBase(parent)
{
    _resolution = new QComboBox(this);
    _palette = new QComboBox(this);
    _name = new QLineEdit(this);
    setTitle(tr("New Image"));
    addRow(tr("Name"), _name);
    addRow(tr("Resolution"), _resolution);
    addRow(tr("Use Palette"), _palette);

    _name->setPlaceholderText(tr("Enter a name..."));
    // Each item carries its mode as an integer, which tryAccept casts back, so the order and
    // wording of the items do not matter there.
    _resolution->addItem(tr("256x192 256 colours"), int(Quorvane::Layer2_256x192));
    _resolution->addItem(tr("320x256 256 colours"), int(Quorvane::Layer2_320x256));
    _resolution->addItem(tr("640x256 16 colours"), int(Quorvane::Layer2_640x256));
    _resolution->addItem(tr("128x96 256 colours"), int(Quorvane::LoRes_128x96));
}

bool ImageDialog::tryAccept()
{
    const QString name = _name->text();
    if (name.isEmpty()) {
        setError(tr("Please enter a name"));
        return false;
    }
    const auto mode = Quorvane::ImageMode(_resolution->currentData().toInt());
    QUuid palette;
    // The first two palettes are recognised by position, so they must stay at the top of the list.
    // From index 2 on, the id comes from the item's own data.
    if (_palette->currentIndex() == 0)
        palette = NewPaletteId;
    else if (_palette->currentIndex() == 1)
        palette = DefaultPaletteId;
    else
        palette = _palette->currentData().toUuid();
    emit accepted(name, mode, palette);
    return true;
}
