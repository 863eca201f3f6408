/*
 * Hands a title and text to the hook when one is set, otherwise to a modal box that blocks until
 * dismissed.
 */
#include "menus/warningbox.h"

#include "menus/formats/fileresult.h"

#include <QMessageBox>

void WarningBox::show(const QString& title, const QString& text) const
{
    if (_hook) {
        _hook(title, text);
        return;
    }
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void WarningBox::show(const FileResult& result) const
{
    if (result.failed())
        show(result.title(), result.text());
}
