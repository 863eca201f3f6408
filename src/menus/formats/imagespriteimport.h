#pragma once

#include <QFlags>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "menus/formats/fileresult.h"

class Project;
class SpriteBank;

// The Sprites menu's import of an image as 16x16 sprites.
class ImageSpriteImport
{
public:
    // The image import dialog's choices, with the dialog's values.
    enum Action { Append = 1, ImagePalette = 2, ProjectPalette = 4 };
    Q_DECLARE_FLAGS(Actions, Action)

    struct Result
    {
        FileResult file;
        // The bank that took the pieces, or null.
        QPointer<SpriteBank> bank;
    };

    // Tried in this order: Append with a current bank appends every whole
    // piece to it in its palette; ProjectPalette makes a new 8-bit bank on the
    // palette paletteId names and appends every piece after its blank sprite;
    // ImagePalette makes a palette and a bank from the image (see
    // fromImage). Otherwise nothing happens. A bank made here does not become
    // the current one. A picture that cannot be decoded or whose file is cut
    // short (ImageReadFailed), one past the image reader's limit
    // (ImageTooLarge), or one whose sprites would take the bank past
    // SpriteBank::MaxSprites (NoRoom) creates and changes nothing.
    static Result run(Project& project, const QPointer<SpriteBank>& current, const QString& fileName,
                      Actions actions, const QUuid& paletteId);

    // A new blank palette and a new 8-bit bank, both called name; the bank
    // holds each piece of the image once (repeats, also rotated or reflected,
    // dropped) and the palette the image's colours in order of first
    // appearance. A null image leaves the palette black and the bank with
    // its one blank sprite. Null, with nothing made, when the image holds
    // more distinct pieces than a bank holds sprites.
    static QPointer<SpriteBank> fromImage(Project& project, const QString& name, const QImage& image);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ImageSpriteImport::Actions)
