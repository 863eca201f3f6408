/*
 * Clears the name and the old error before opening, then lets tryAccept refuse an empty name with
 * a message.
 */
#include "widgets/dialogs/projectdialog.h"

#include <QLineEdit>

ProjectDialog::ProjectDialog(QWidget* parent)
    : DialogBase(parent)
{
    _name = new QLineEdit(this);
    setTitle(tr("Create a new project"));
    addRow(tr("Project name"), _name);
}

void ProjectDialog::showCreate()
{
    setError(QString());
    _name->clear();
    open();
}

bool ProjectDialog::tryAccept()
{
    if (_name->text().isEmpty()) {
        setError(tr("Please enter a name"));
        return false;
    }
    return true;
}
