/*
 * Builds the form and emits its contents as name, palette id, tile count and resolution flag. The
 * new-palette box governs the palette list: while it is checked, the list is disabled and
 * tryAccept sends a null id in place of the selection. An empty name stops tryAccept before
 * anything is emitted.
 */
#include "widgets/dialogs/tilesetdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QUuid>

TileSetDialog::TileSetDialog(QWidget* parent)
    : DialogBase(parent)
{
    _hiRes = new QCheckBox(tr("High resolution"), this);
    _name = new QLineEdit(this);
    _palettes = new QComboBox(this);
    _newPalette = new QCheckBox(tr("New empty palette"), this);
    _count256 = new QRadioButton(tr("256"), this);
    _count512 = new QRadioButton(tr("512"), this);
    setTitle(tr("Create a new Tile Set"));

    auto* counts = new QHBoxLayout();
    counts->setAlignment(Qt::AlignLeft);
    counts->addWidget(_count256, 0, Qt::AlignLeft);
    counts->addWidget(_count512, 0, Qt::AlignLeft);
    addRow(tr("Name"), _name);
    addRow(tr("Tile Count"), counts);
    addRow(QString(), _hiRes);
    addRow(QString(), _newPalette);
    addRow(tr("Palette"), _palettes);

    // Disabled by hand because toggled is connected only further down, so the setChecked that
    // follows does not reach createPaletteChanged.
    _palettes->setEnabled(false);
    _newPalette->setChecked(true);
    connect(_newPalette, &QCheckBox::toggled, this, &TileSetDialog::createPaletteChanged);
    setMinimumSize(400, 300);
    setError(QString());
    _count256->setChecked(true);
}

void TileSetDialog::createPaletteChanged(bool check)
{
    _palettes->setEnabled(!check);
}

bool TileSetDialog::tryAccept()
{
    const QString name = _name->text();
    if (name.isEmpty()) {
        setError(tr("Name is required"));
        return false;
    }
    const QUuid paletteId = _newPalette->isChecked() ? QUuid() : _palettes->currentData().toUuid();
    // Only the 256 button is read; when it is not checked the count is 512.
    emit accepted(name, paletteId, _count256->isChecked() ? 256 : 512, _hiRes->isChecked());
    return true;
}
