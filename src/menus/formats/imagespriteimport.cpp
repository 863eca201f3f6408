#include "menus/formats/imagespriteimport.h"

#include "menus/formats/imagepieces.h"
#include "menus/formats/spritesheetwriter.h"
#include "model/project.h"

#include <QColor>
#include <QFileInfo>

QPointer<SpriteBank> ImageSpriteImport::run(Project& project, const QPointer<SpriteBank>& current,
                                            const QString& fileName, Actions actions, const QUuid& paletteId)
{
    const QString name = QFileInfo(fileName).baseName();
    if (actions.testFlag(Append) && current) {
        current->importImage(fileName);
        return current;
    }
    if (actions.testFlag(ProjectPalette)) {
        const QPointer<Palette> palette = project.palette(paletteId);
        QPointer<SpriteBank> bank
            = project.createSpriteBank(Quorvane::EightBit, name, palette ? palette->id() : paletteId);
        if (bank)
            bank->importImage(fileName);
        return bank;
    }
    if (actions.testFlag(ImagePalette))
        return fromImage(project, name, QImage(fileName));
    return nullptr;
}

QPointer<SpriteBank> ImageSpriteImport::fromImage(Project& project, const QString& name, const QImage& image)
{
    const QPointer<Palette> palette = project.createPalette(CreateAction::BlankPalette, name);
    QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, name, palette->id());
    const ImagePieces pieces(image);

    // The first piece goes into the bank's blank sprite, the others after it.
    SpriteSheetWriter::write(*bank, 0, pieces.sprites());
    const QList<QRgb> table = pieces.colourTable();
    for (int i = 0; i < table.size(); ++i)
        palette->setColour(i, QColor::fromRgb(table.at(i)));
    return bank;
}
