/*
 * Refills a combo box from the given palettes with each id stored as item data, so tryAccept can
 * emit the id behind the selected name.
 */
#include "widgets/dialogs/paletteselectordialog.h"

#include <QComboBox>

#include "model/palette.h"

PaletteSelectorDialog::PaletteSelectorDialog(QWidget* parent)
    : DialogBase(parent)
{
    _palettes = new QComboBox(this);
    setTitle(tr("Select a palette"));
    addRow(tr("Palette"), _palettes);
    setMinimumSize(400, 300);
    setError(QString());
}

void PaletteSelectorDialog::show(const QList<QPointer<Palette>>& palettes)
{
    setError(QString());
    _palettes->clear();
    for (const QPointer<Palette>& palette : palettes) {
        // A QPointer turns null once its palette is destroyed; such entries are left out.
        if (palette)
            _palettes->addItem(palette->name(), palette->id());
    }
    open();
}

bool PaletteSelectorDialog::tryAccept()
{
    emit accepted(_palettes->currentData().toUuid());
    return true;
}
