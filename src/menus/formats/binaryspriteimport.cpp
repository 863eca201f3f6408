#include "menus/formats/binaryspriteimport.h"

#include "menus/formats/spritefile.h"
#include "menus/formats/spritesheetwriter.h"
#include "model/project.h"

#include <QFileInfo>

namespace {

// A new 8-bit bank named after the file. A bank cannot draw without a
// palette, so when the chosen one is not found it gets the default colours,
// as with CreatePalette.
QPointer<SpriteBank> newBank(Project& project, const QString& fileName, bool createPalette,
                             const QUuid& paletteId)
{
    QPointer<Palette> palette = project.palette(paletteId);
    if (createPalette || !palette)
        palette = project.createPalette(CreateAction::DefaultPalette, QStringLiteral("Default Next"));
    return project.createSpriteBank(Quorvane::EightBit, QFileInfo(fileName).baseName(),
                                    palette ? palette->id() : QUuid());
}

} // namespace

BinarySpriteImport::Result BinarySpriteImport::run(Project& project, const QPointer<SpriteBank>& current,
                                                   const QString& fileName, Actions actions,
                                                   const QUuid& paletteId)
{
    Result result { FileResult::done(), nullptr };
    QByteArray bytes;
    if (!SpriteFile::read(fileName, bytes)) {
        result.file = FileResult::readFailed(fileName);
        return result;
    }

    QPointer<SpriteBank> target = current;
    if (!actions.testFlag(Append) || !target) {
        target = newBank(project, fileName, actions.testFlag(CreatePalette), paletteId);
        result.newBank = target;
    }
    if (!target || !SpriteSheetWriter::write(*target, target->spriteCount(), bytes))
        result.file = FileResult::readFailed(fileName);
    return result;
}
