#include "menus/formats/fileresult.h"

#include <QDir>

QString FileResult::title() const
{
    switch (_outcome) {
    case ExportFailed:
        return tr("Save Error");
    case ReadFailed:
        return tr("Import Error");
    case Done:
    case NothingToDo:
        break;
    }
    return QString();
}

QString FileResult::text() const
{
    switch (_outcome) {
    case ExportFailed:
        return tr("There was a problem exporting data");
    case ReadFailed:
        return tr("Could not read the sprite file %1").arg(QDir::toNativeSeparators(_fileName));
    case Done:
    case NothingToDo:
        break;
    }
    return QString();
}
