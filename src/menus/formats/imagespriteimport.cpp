#include "menus/formats/imagespriteimport.h"

#include "menus/formats/imagepieces.h"
#include "menus/formats/spritesheetwriter.h"
#include "model/picturereader.h"
#include "model/project.h"

#include <QColor>
#include <QFileInfo>

#include <algorithm>

namespace {

// Whole 16x16 pieces of a picture of that size.
qint64 piecesIn(const QSize& size)
{
    return qint64(size.width() / ImagePieces::Size) * (size.height() / ImagePieces::Size);
}

} // namespace

ImageSpriteImport::Result ImageSpriteImport::run(Project& project, const QPointer<SpriteBank>& current,
                                                 const QString& fileName, Actions actions,
                                                 const QUuid& paletteId)
{
    const bool append = actions.testFlag(Append) && current;
    const bool projectPalette = !append && actions.testFlag(ProjectPalette);
    if (!append && !projectPalette && !actions.testFlag(ImagePalette))
        return { FileResult::nothingToDo(), nullptr };

    // Appended pieces are all kept, so the size the picture decodes to
    // tells whether they fit, before any pixel is decoded; a new bank starts
    // with its blank sprite.
    const qint64 room = SpriteBank::MaxSprites - (append ? current->spriteCount() : 1);
    PictureReader reader(fileName);
    const QSize size = reader.size();
    if ((append || projectPalette) && size.isValid() && piecesIn(size) > room)
        return { FileResult::noRoom(fileName, int(std::max<qint64>(0, room))), nullptr };
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (reader.refusal() == PictureReader::TooLarge)
            return { FileResult::imageTooLarge(fileName, reader.message()), nullptr };
        // A file cut short says so; any other gets the plain failure.
        return { FileResult::imageReadFailed(fileName, reader.message()), nullptr };
    }
    if ((append || projectPalette) && piecesIn(picture.size()) > room)
        return { FileResult::noRoom(fileName, int(std::max<qint64>(0, room))), nullptr };

    const QString name = QFileInfo(fileName).baseName();
    if (append) {
        current->importPicture(picture);
        return { FileResult::done(), current };
    }
    if (projectPalette) {
        const QPointer<Palette> palette = project.palette(paletteId);
        QPointer<SpriteBank> bank
            = project.createSpriteBank(Quorvane::EightBit, name, palette ? palette->id() : paletteId);
        if (bank)
            bank->importPicture(picture);
        return { FileResult::done(), bank };
    }
    const QPointer<SpriteBank> bank = fromImage(project, name, picture);
    if (!bank)
        return { FileResult::noRoom(fileName, SpriteBank::MaxSprites), nullptr };
    return { FileResult::done(), bank };
}

QPointer<SpriteBank> ImageSpriteImport::fromImage(Project& project, const QString& name, const QImage& image)
{
    // The first piece goes into the bank's blank sprite, so a bank may take
    // MaxSprites of them.
    const ImagePieces pieces(image, SpriteBank::MaxSprites);
    if (pieces.overflowed())
        return nullptr;

    const QPointer<Palette> palette = project.createPalette(CreateAction::BlankPalette, name);
    QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, name, palette->id());
    SpriteSheetWriter::write(*bank, 0, pieces.sprites());
    const QList<QRgb> table = pieces.colourTable();
    for (int i = 0; i < table.size(); ++i)
        palette->setColour(i, QColor::fromRgb(table.at(i)));
    return bank;
}
