/*
 * Collects a palette name and one of three fill choices and sends both out in one signal. show
 * stores the taken names in _items, which tryAccept compares against, so it has to run with a
 * current list before each opening. A refused name leaves a message in the form and emits nothing.
 */
#include "widgets/dialogs/palettedialog.h"

#include <QLineEdit>
#include <QRadioButton>

PaletteDialog::PaletteDialog(QWidget* parent)
    : DialogBase(parent)
{
    _name = new QLineEdit(this);
    _copy = new QRadioButton(tr("Copy colours from current palette"), this);
    _default = new QRadioButton(tr("Use the default Next palette"), this);
    _blank = new QRadioButton(tr("Create a blank palette"), this);
    setTitle(tr("Create a new palette"));
    addRow(tr("Palette Name"), _name);
    addRow(QString(), _copy);
    addRow(QString(), _default);
    addRow(QString(), _blank);
    _blank->setChecked(true);
}

void PaletteDialog::show(const QStringList& items)
{
    setError(QString());
    _copy->setEnabled(!items.isEmpty());
    _name->clear();
    _items = items;
    open();
}

bool PaletteDialog::tryAccept()
{
    const QString name = _name->text();
    // The match is exact, case included: with "Main" taken, "main" still passes.
    if (_items.contains(name, Qt::CaseSensitive)) {
        setError(tr("Palette names must be unique"));
        return false;
    }
    if (name.isEmpty()) {
        setError(tr("Palette name is required"));
        return false;
    }
    CreateAction action = CreateAction::NoAction;
    if (_copy->isChecked())
        action = CreateAction::CopyPalette;
    else if (_default->isChecked())
        action = CreateAction::DefaultPalette;
    else if (_blank->isChecked())
        action = CreateAction::BlankPalette;
    emit accepted(action, name);
    return true;
}
