/*
 * Offers the given tile sets by name, with their ids as item data, and emits the typed name with
 * the chosen id. show opens the form or, for an empty list, informs the user and returns, so a
 * caller cannot assume the dialog is open afterwards.
 */
#include "widgets/dialogs/tileanimationdialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include "model/tileset.h"

TileAnimationDialog::TileAnimationDialog(QWidget* parent)
    : DialogBase(parent)
{
    _name = new QLineEdit(this);
    _tileSets = new QComboBox(this);
    setTitle(tr("Animated Tiles"));
    addRow(tr("Name"), _name);
    addRow(tr("Tile Set"), _tileSets);
    setError(QString());
    _name->setPlaceholderText(tr("Enter a name"));
}

void TileAnimationDialog::show(const QList<QPointer<TileSet>>& sets)
{
    setError(QString());
    _name->clear();
    _tileSets->clear();
    if (sets.isEmpty()) {
        QWidget* owner = parentWidget();
        // This call blocks until the user dismisses the box; without a parent its title is empty.
        QMessageBox::information(owner, owner ? owner->windowTitle() : QString(),
                                 tr("There are no usable tile sets"), QMessageBox::Ok);
        return;
    }
    for (const QPointer<TileSet>& set : sets) {
        if (set)
            _tileSets->addItem(set->name(), set->id());
    }
    open();
}

bool TileAnimationDialog::tryAccept()
{
    const QString name = _name->text();
    if (name.isEmpty()) {
        setError(tr("Please enter a name"));
        return false;
    }
    emit accepted(name, _tileSets->currentData().toUuid());
    return true;
}
