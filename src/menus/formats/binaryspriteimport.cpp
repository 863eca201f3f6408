#include "menus/formats/binaryspriteimport.h"

#include "menus/formats/spritefile.h"
#include "menus/formats/spritesheetwriter.h"
#include "model/project.h"

#include <QFileInfo>

#include <algorithm>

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
    // A file without one whole sprite reads nothing: refused like an
    // unreadable one rather than leaving an empty bank behind.
    if (!SpriteFile::read(fileName, bytes) || bytes.size() < SpriteFile::BytesPerSprite) {
        result.file = FileResult::readFailed(fileName);
        return result;
    }

    // Every bank must stay within what a saved bank may hold, so the room is
    // checked before anything is made; a new bank starts with its blank
    // sprite.
    QPointer<SpriteBank> target = current;
    const bool append = actions.testFlag(Append) && target;
    const qint64 room = SpriteBank::MaxSprites - (append ? target->spriteCount() : 1);
    if (bytes.size() / SpriteFile::BytesPerSprite > room) {
        result.file = FileResult::noRoom(fileName, int(std::max<qint64>(0, room)));
        return result;
    }
    if (!append) {
        target = newBank(project, fileName, actions.testFlag(CreatePalette), paletteId);
        result.newBank = target;
    }
    if (!target || !SpriteSheetWriter::write(*target, target->spriteCount(), bytes))
        result.file = FileResult::readFailed(fileName);
    return result;
}
