/*
 * Turns the outcome of a file command into the title and text of a message box. Both methods
 * switch over the same outcomes and return an empty string for Done and NothingToDo, so a new
 * failure needs a case in each.
 */
#include "menus/formats/fileresult.h"

#include "model/spritebank.h"

#include <QDir>

QString FileResult::title() const
{
    switch (_outcome) {
    case ExportFailed:
    case ExportRefused:
        return tr("Save Error");
    case ReadFailed:
    case NoRoom:
        return tr("Import Error");
    case ImageReadFailed:
    case ImageTooLarge:
        return tr("Import Image");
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
    case ImageReadFailed:
        if (!_reason.isEmpty())
            return _reason;
        return tr("Could not read the image %1.").arg(QDir::toNativeSeparators(_fileName));
    // These two show the caller's reason as it is, without adding the file name.
    case ExportRefused:
    case ImageTooLarge:
        return _reason;
    case NoRoom:
        // BinarySpriteImport raises a negative room to zero, so a full bank reads "so 0 more fit".
        return tr("Could not import %1: a sprite bank holds at most %2 sprites, so %3 more fit.")
            .arg(QDir::toNativeSeparators(_fileName))
            .arg(SpriteBank::MaxSprites)
            .arg(_room);
    case Done:
    case NothingToDo:
        break;
    }
    return QString();
}
