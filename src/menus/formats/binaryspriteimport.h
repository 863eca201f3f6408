#pragma once

#include <QFlags>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "menus/formats/fileresult.h"

class Project;
class SpriteBank;

// The Sprites menu's import of a Next sprite file: its sprites are appended
// to the current bank or to a new 8-bit bank named after the file.
class BinarySpriteImport
{
public:
    // The binary import dialog's choices, with the dialog's values.
    enum Action { Append = 1, CreatePalette = 2, UseExistingPalette = 4 };
    Q_DECLARE_FLAGS(Actions, Action)

    struct Result
    {
        FileResult file;
        // The bank the import made, which becomes the menu's current bank;
        // null when the sprites went to the current bank or nothing was made.
        QPointer<SpriteBank> newBank;
    };

    // The file is read first: when it cannot be read, is larger than 4 MiB or
    // holds no whole sprite, the result is ReadFailed; when the bank would
    // then hold more than SpriteBank::MaxSprites, NoRoom. Either way nothing
    // is created. With Append and a
    // current bank the sprites follow its last sprite. Otherwise a new bank
    // gets the palette paletteId names, or with CreatePalette (or when no
    // palette is found) a new palette "Default Next" of the default colours.
    // Every whole 256 bytes of the file make one sprite.
    static Result run(Project& project, const QPointer<SpriteBank>& current, const QString& fileName,
                      Actions actions, const QUuid& paletteId);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(BinarySpriteImport::Actions)
