/*
 * Builds the new-map form and turns its fields into one accepted signal. show refills the tile set
 * list, storing each set's id as item data, and clears the name and the last error. tryAccept
 * tests name, tile set and size in that order and stops at the first failure, leaving its message
 * in the form.
 */
#include "widgets/dialogs/mapdialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "model/tileset.h"
#include "widgets/dialogs/mapsizecheck.h"

MapDialog::MapDialog(QWidget* parent)
    : DialogBase(parent)
{
    _name = new QLineEdit(this);
    _tileSets = new QComboBox(this);
    _width = new QSpinBox(this);
    _height = new QSpinBox(this);
    setTitle(tr("Create a new Map"));
    addRow(tr("Name"), _name);
    addRow(tr("Width"), _width);
    addRow(tr("Height"), _height);
    addRow(tr("Tile set"), _tileSets);

    _name->setPlaceholderText(tr("Map Name"));
    _width->setRange(40, 9999);
    _height->setRange(32, 9999);
    _width->setAlignment(Qt::AlignLeft);
    _height->setAlignment(Qt::AlignLeft);
    setMinimumSize(400, 300);
    setError(QString());
}

void MapDialog::show(const QList<QPointer<TileSet>>& sets)
{
    setError(QString());
    _name->clear();
    _tileSets->clear();
    for (const QPointer<TileSet>& set : sets) {
        if (set)
            _tileSets->addItem(set->name(), set->id());
    }
    open();
}

bool MapDialog::tryAccept()
{
    const QString name = _name->text();
    if (name.isEmpty()) {
        setError(tr("Name is required"));
        return false;
    }
    // Also catches an empty list, where there is no current text.
    if (_tileSets->currentText().isEmpty()) {
        setError(tr("Select a tile set"));
        return false;
    }
    QSize size(_width->value(), _height->value());
    // The spin box ranges alone would let through 9999 x 9999, or 99,980,001 cells.
    const QString tooLarge = MapSizeCheck::error(size);
    if (!tooLarge.isEmpty()) {
        setError(tooLarge);
        return false;
    }
    // size must be a named variable: the signal's non-const reference cannot bind to a temporary.
    emit accepted(name, _tileSets->currentData().toUuid(), size);
    return true;
}
