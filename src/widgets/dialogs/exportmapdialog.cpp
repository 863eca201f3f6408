/*
 * Lets Ok close the dialog once at least one of three export boxes is ticked; the choice stays in
 * the boxes and is not sent out by a signal.
 */
#include "widgets/dialogs/exportmapdialog.h"

#include <QCheckBox>

ExportMapDialog::ExportMapDialog(QWidget* parent)
    : DialogBase(parent)
    , _mapData(new QCheckBox(tr("Export Map Data"), this))
    , _tileData(new QCheckBox(tr("Export Tile Data"), this))
    , _paletteData(new QCheckBox(tr("Export Palette Data"), this))
{
    setTitle(tr("Export Map Data"));
    // Replaces the margins of 2 set by the DialogBase constructor.
    setContentsMargins(0, 0, 0, 0);
    addRow(QString(), _mapData);
    addRow(QString(), _tileData);
    addRow(QString(), _paletteData);
}

bool ExportMapDialog::tryAccept()
{
    if (_mapData->isChecked() || _tileData->isChecked() || _paletteData->isChecked())
        return true;
    setError(tr("At least one option must be chosen"));
    return false;
}
