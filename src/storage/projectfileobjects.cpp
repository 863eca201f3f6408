// Block lists, sprite banks and the animation frames both of them hold.

#include "storage/projectfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QtDebug>

#include "model/mapobjects.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "storage/jsonshape.h"

namespace ProjectFile {

namespace {

// Translated when used, not at start-up, so an installed translation shows.
QString missingSpriteAnim()
{
    return QCoreApplication::translate("ProjectFile", "Project has a missing sprite anim");
}

// The sprite or tile is written as the number the caller looked up with numberAt(), not as the
// cell's own key. cellFromJson() turns that number back into a key through the animation.
QJsonObject cellToJson(const AnimationFrame::Cell& cell, int number)
{
    // Static, so the shape is built on the first call and shared by all later ones; this function
    // runs once for each cell of each frame. The values handed to make() below stand in the same
    // order as these names, so a new member has to be added at the same place in both lists.
    static const JsonShape shape { QLatin1StringView("index"), QLatin1StringView("offset"),
                                   QLatin1StringView("flip"), QLatin1StringView("mirror"),
                                   QLatin1StringView("rotate") };
    return shape.make({ number, cell.offset, cell.flip, cell.mirror, cell.rotate });
}

// The reverse of cellToJson(): the stored index is resolved to a key by the animation that will
// hold the cell, at the moment of reading. Each member has a fallback, so a cell is returned even
// for an empty object: index 0, offset 0, no flip, mirror or rotation.
AnimationFrame::Cell cellFromJson(const QJsonObject& object, const Animation* animation)
{
    AnimationFrame::Cell cell;
    cell.key = animation->keyAt(intFromJson(object.value("index"), 0));
    cell.offset = intFromJson(object.value("offset"), 0);
    cell.flip = boolFromJson(object.value("flip"), false);
    cell.mirror = boolFromJson(object.value("mirror"), false);
    cell.rotate = boolFromJson(object.value("rotate"), false);
    return cell;
}

// Zero counts as valid, and so does MaxAnimationSide itself. Blocks outside this range are clamped
// by clampedSide(), while spriteBankFromJson() refuses the load.
bool validSide(int side)
{
    return side >= 0 && side <= MaxAnimationSide;
}

// The sheet of a bank: 16 pixels wide, a whole number of sprites high, one
// palette index a byte. Indexed PNGs of fewer bits and grey PNGs (what a sheet
// without colour table becomes) are widened without changing an index.
bool decodeSheet(const QByteArray& bytes, QImage* sheet, LoadBudget* budget)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // A bank never holds more sprites than the model allows, so every bank
    // that saves also loads again.
    const auto fits = [](const QSize& size) {
        // With sprites of 16 pixels, a sheet of 16 x 48 passes as 3 sprites, while 16 x 40 fails
        // because 40 % 16 is 8. Height 0 needs its own test, since 0 % 16 is 0 and would pass the
        // second one.
        return size.width() == SpriteBank::SpriteSize && size.height() > 0
            && size.height() % SpriteBank::SpriteSize == 0
            && size.height() / SpriteBank::SpriteSize <= SpriteBank::MaxSprites;
    };
    // The header tells the size before any pixel is allocated.
    const QSize announced = reader.size();
    // The tests run from left to right, so a sheet of the wrong shape is turned away before it
    // takes anything from the pixel allowance. The product is formed in 64 bits because the sizes
    // come from the file.
    if (!announced.isValid() || !fits(announced)
        || !LoadBudget::take(budget->pixels, qint64(announced.width()) * announced.height()))
        return false;
    const QImage image = reader.read();
    // The shape test and the allowance were both settled on the announced size, so a picture that
    // decodes to another size is refused.
    if (image.isNull() || image.size() != announced)
        return false;
    // Only formats that hold an index or a grey level for each pixel go on to toIndexed8().
    // True-colour pictures end in the default branch: they have no index that could be kept.
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale8:
        return toIndexed8(image, sheet);
    default:
        return false;
    }
}

// Sizes of a block outside what an animation can hold are pulled into range;
// a block list never stops a load.
int clampedSide(int side, const MapObjects* blockList, const QString& blockName)
{
    if (validSide(side))
        return side;
    qWarning("Block \"%s\" of block list \"%s\": size %d clamped", qPrintable(blockName),
             qPrintable(blockList->name()), side);
    // A side of -3 becomes 0, and one above MaxAnimationSide becomes MaxAnimationSide.
    return qBound(0, side, MaxAnimationSide);
}

} // namespace

// Each frame's grid is flattened row by row under cellsKey, which is "tileData" for blocks and
// "anim" for sprite animations. No row lengths are stored: framesFromJson() cuts the list up again
// by the animation's width and height, so those have to be saved next to the frames, as both
// callers do.
QJsonArray framesToJson(const Animation* animation, const QString& cellsKey)
{
    // Needs to be a named variable that outlives frameShape: a QLatin1StringView owns no bytes,
    // and a view of a temporary would dangle.
    const QByteArray cellsName = cellsKey.toLatin1();
    const JsonShape frameShape { QLatin1StringView("id"), QLatin1StringView(cellsName) };
    QJsonArray frames;
    for (const QPointer<AnimationFrame>& each : animation->frames()) {
        const AnimationFrame* frame = each.data();
        if (!frame)
            continue;
        QJsonArray cells;
        const AnimationFrame::Cells& grid = frame->cells();
        // In a grid 3 cells wide, the cell at row 1, column 2 is appended as element 1 * 3 + 2 =
        // 5.
        for (int r = 0; r < grid.size(); ++r) {
            for (int c = 0; c < grid.at(r).size(); ++c)
                cells.append(cellToJson(grid.at(r).at(c), frame->numberAt(r, c)));
        }
        frames.append(frameShape.make({ idText(frame->id()), cells }));
    }
    return frames;
}

// Appends the listed frames to the animation, whose size must already be set because it gives the
// shape of every grid. A false result means the budget ran out; the frames appended before that
// stay in the animation, and the caller decides whether this ends the load. With readIds false,
// the stored ids are ignored and each frame keeps the one it has after appendFrame().
bool framesFromJson(Animation* animation, const QJsonArray& frames, const QString& cellsKey, bool readIds,
                    LoadBudget* budget)
{
    // A caller that passes no budget gets a fresh one for this call alone. During a project load
    // the same budget is handed through all calls, so the limits apply to the project as a whole.
    LoadBudget ownBudget;
    if (!budget)
        budget = &ownBudget;

    // Negative sides become 0, as a negative cell count would add to the budget below instead of
    // drawing on it: -2 x 3 would give back 6 cells.
    const int width = qMax(0, animation->width());
    const int height = qMax(0, animation->height());
    const qint64 cellsPerFrame = qint64(width) * height;

    for (const QJsonValue& element : frames) {
        // Checked before the frame is made: a damaged file could list frames
        // without end.
        if (budget->frames < 1 || budget->cells < cellsPerFrame)
            return false;
        // Frames are counted apart from cells because a frame with a zero side costs no cells, and
        // the cell budget alone would never stop a list of them.
        budget->frames -= 1;
        budget->cells -= cellsPerFrame;

        const QJsonObject object = objectFromJson(element);
        AnimationFrame* frame = animation->appendFrame();
        if (readIds)
            frame->setId(uuidFromJson(object.value("id")));

        const QJsonArray cells = arrayFromJson(object.value(cellsKey));
        AnimationFrame::Cells grid;
        grid.reserve(height);
        // Runs on across the rows and is not reset for each one. For a 2 x 2 frame with 3 stored
        // cells, k reaches 3 at row 1, column 1, and that place gets a default cell. Stored cells
        // past width * height are ignored.
        qsizetype k = 0;
        for (int r = 0; r < height; ++r) {
            QList<AnimationFrame::Cell> row;
            row.reserve(width);
            for (int c = 0; c < width; ++c, ++k)
                row.append(k < cells.size() ? cellFromJson(objectFromJson(cells.at(k)), animation)
                                            : AnimationFrame::Cell());
            grid.append(row);
        }
        frame->writeCells(grid);
    }
    return true;
}

// Blocks and frames that have been deleted leave null pointers behind and are skipped. A list
// without a tile set is written with a null id under "tiles".
QJsonObject blocksToJson(const MapObjects* blockList)
{
    QJsonArray blocks;
    for (const QPointer<TileAnimation>& block : blockList->animations()) {
        if (!block)
            continue;
        blocks.append(QJsonObject {
            { "id", idText(block->id()) },
            { "name", block->name() },
            { "width", block->width() },
            { "height", block->height() },
            { "delay", block->delay() },
            { "type", int(block->mapObjectType()) },
            { "frames", framesToJson(block, QStringLiteral("tileData")) },
        });
    }
    const QPointer<TileSet> tileSet = blockList->tileSet();
    return QJsonObject {
        { "id", idText(blockList->id()) },
        { "name", blockList->name() },
        { "tiles", idText(tileSet ? tileSet->id() : QUuid()) },
        { "animations", blocks },
    };
}

// Returns false only for a shared id or for more blocks than the budget allows; odd sizes, unknown
// types and surplus frames are repaired or dropped with a warning. The list joins the project's
// block lists at the very end, so a refused one is never listed.
bool blocksFromJson(Project* project, const QJsonObject& object, LoadBudget* budget)
{
    LoadBudget ownBudget;
    if (!budget)
        budget = &ownBudget;

    const QUuid id = uuidFromJson(object.value("id"));
    // Two block lists with one id (also two without one): only the last
    // would be listed and saved again.
    if (project->blockLists().contains(id)) {
        qWarning("Block list \"%s\": its id is already taken",
                 qPrintable(stringFromJson(object.value("name"))));
        return false;
    }
    const QJsonArray blocks = arrayFromJson(object.value("animations"));
    if (!LoadBudget::take(budget->animations, blocks.size())) {
        qWarning("Block list \"%s\": more blocks than one load may hold",
                 qPrintable(stringFromJson(object.value("name"))));
        return false;
    }

    auto* blockList = new MapObjects(project);
    blockList->setId(id);
    blockList->setName(stringFromJson(object.value("name")));
    // Looked up among the tile sets already loaded, which is why unpack() reads the items before
    // the block lists.
    blockList->setTileSet(project->tileSet(uuidFromJson(object.value("tiles"))));

    bool budgetWarned = false;
    for (const QJsonValue& element : blocks) {
        const QJsonObject blockObject = objectFromJson(element);
        const QUuid blockId = uuidFromJson(blockObject.value("id"));
        if (blockList->animations().contains(blockId)) {
            // Left to the project, which the refused load discards.
            qWarning("Block list \"%s\": two blocks share an id", qPrintable(blockList->name()));
            return false;
        }
        auto* block = new TileAnimation(blockList);
        // Set before addAnimation(), because the duplicate check above looks the blocks up by id.
        block->setId(blockId);
        block->setName(stringFromJson(blockObject.value("name")));
        block->setTileSet(blockList->tileSet());
        blockList->addAnimation(block);

        const int width = clampedSide(intFromJson(blockObject.value("width"), 0), blockList, block->name());
        const int height = clampedSide(intFromJson(blockObject.value("height"), 0), blockList, block->name());
        // Has to come before framesFromJson(), which takes the shape of the grids from the block.
        block->setSize(QSize(width, height));
        block->setDelay(intFromJson(blockObject.value("delay"), 0));

        int type = intFromJson(blockObject.value("type"), int(Quorvane::Normal));
        // Checked while still an int, so that the cast below only ever sees one of the two known
        // values.
        if (type != Quorvane::Normal && type != Quorvane::HorizontalPlatform) {
            qWarning("Block \"%s\": unknown type %d read as Normal", qPrintable(block->name()), type);
            type = Quorvane::Normal;
        }
        block->setMapObjectType(MapObjectType(type));

        // The call stands first in the condition on purpose: with budgetWarned in front, the
        // frames of later blocks would no longer be read once the warning had been given. The loop
        // goes on after a failure, so the remaining blocks still get their name, size and type.
        if (!framesFromJson(block, arrayFromJson(blockObject.value("frames")), QStringLiteral("tileData"),
                            true, budget)
            && !budgetWarned) {
            qWarning("Too many animation frames in the project: the frames of block list \"%s\" from block "
                     "\"%s\" on are left out",
                     qPrintable(blockList->name()), qPrintable(block->name()));
            budgetWarned = true;
        }
    }

    project->addBlocks(blockList);
    return true;
}

// The sheet's pixels are not part of this object; spriteBankFromJson() fetches them from a
// separate entry named after the bank's id.
QJsonObject spriteBankToJson(const SpriteBank* bank)
{
    QJsonArray offsets;
    // The cast to qint8 makes the number signed on every platform, whether or not plain char is:
    // byte 0xF0 is written as -16. The reader masks with 0xFF, which gives 240 and so the same
    // byte again.
    for (const char byte : bank->offsets())
        offsets.append(int(qint8(byte)));

    QJsonArray animations;
    for (const QPointer<SpriteAnim>& animation : bank->animations()) {
        if (!animation)
            continue;
        animations.append(QJsonObject {
            { "id", idText(animation->id()) },
            { "name", animation->name() },
            { "width", animation->width() },
            { "height", animation->height() },
            { "delay", animation->delay() },
            { "frames", framesToJson(animation, QStringLiteral("anim")) },
        });
    }

    const QPointer<Palette> palette = bank->palette();
    return QJsonObject {
        { "id", idText(bank->id()) },
        { "name", bank->name() },
        { "palette", palette ? idText(palette->id()) : QString() },
        { "transparency", bank->transparency() },
        { "depth", int(bank->depth()) },
        { "offsets", offsets },
        { "animations", animations },
    };
}

// Stricter than blocksFromJson(): an animation with a bad size or too many frames, or a sheet that
// does not decode, refuses the whole bank. Every false return sets *error first. The bank enters
// the project's table only after everything has been read.
bool spriteBankFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                        LoadBudget* budget)
{
    LoadBudget ownBudget;
    if (!budget)
        budget = &ownBudget;

    int depth = intFromJson(object.value("depth"), int(Quorvane::EightBit));
    if (depth != Quorvane::FourBit && depth != Quorvane::EightBit) {
        qWarning("Sprite bank: unknown depth %d read as 8-bit", depth);
        depth = Quorvane::EightBit;
    }
    const QUuid id = uuidOrNew(object.value("id"));
    if (project->spriteBanks().contains(id)) {
        qWarning("Sprite bank \"%s\": its id is already taken",
                 qPrintable(stringFromJson(object.value("name"))));
        *error = invalidProjectFile();
        return false;
    }
    const QJsonArray animations = arrayFromJson(object.value("animations"));
    if (!LoadBudget::take(budget->animations, animations.size())) {
        qWarning("Sprite bank \"%s\": more animations than one load may hold",
                 qPrintable(stringFromJson(object.value("name"))));
        *error = invalidProjectFile();
        return false;
    }

    auto* bank = new SpriteBank(Quorvane::Sprite(depth), project);
    bank->setId(id);
    bank->setName(stringFromJson(object.value("name")));
    bank->setTransparency(intFromJson(object.value("transparency"), -1));

    const QJsonArray offsets = arrayFromJson(object.value("offsets"));
    // With no stored offsets, the bank keeps those it was constructed with.
    if (!offsets.isEmpty()) {
        QByteArray bytes;
        bytes.reserve(offsets.size());
        for (const QJsonValue& offset : offsets)
            bytes.append(char(intFromJson(offset, 0) & 0xFF));
        bank->setOffsets(bytes);
    }

    for (const QJsonValue& element : animations) {
        const QJsonObject animationObject = objectFromJson(element);
        const QUuid animationId = uuidFromJson(animationObject.value("id"));
        // Two animations with one id (also two without one): only the last
        // would be listed and saved again.
        if (bank->animations().contains(animationId)) {
            qWarning("Sprite bank \"%s\": two animations share an id", qPrintable(bank->name()));
            *error = invalidProjectFile();
            return false;
        }
        auto* animation = new SpriteAnim(bank);
        animation->setId(animationId);
        bank->addAnimation(animation);
        animation->setName(stringFromJson(animationObject.value("name")));
        animation->setDelay(intFromJson(animationObject.value("delay"), 0));

        const int width = intFromJson(animationObject.value("width"), 1);
        const int height = intFromJson(animationObject.value("height"), 1);
        if (!validSide(width) || !validSide(height)) {
            qWarning("Sprite animation \"%s\": size %d x %d out of range", qPrintable(animation->name()),
                     width, height);
            *error = missingSpriteAnim();
            return false;
        }
        animation->setSize(QSize(width, height));
        // Drops whatever frames the animation holds by now, so that those appended from the file
        // are its only ones.
        animation->clearFrames();
        if (!framesFromJson(animation, arrayFromJson(animationObject.value("frames")), QStringLiteral("anim"),
                            false, budget)) {
            qWarning("Sprite animation \"%s\": too many animation frames in the project",
                     qPrintable(animation->name()));
            *error = missingSpriteAnim();
            return false;
        }
    }

    QImage sheet;
    if (!decodeSheet(read(spriteEntryName(bank->id())), &sheet, budget)) {
        *error = missingSpriteAnim();
        return false;
    }

    const QPointer<Palette> palette = project->palette(uuidFromJson(object.value("palette")));
    bank->setPalette(palette.data());
    // Done before setSheet(), since a QImage is shared by value and a later change to this local
    // one would not reach the bank. Without a palette the sheet keeps the colours decodeSheet()
    // left it with.
    if (palette)
        sheet.setColorTable(palette->colourTable());
    bank->setSheet(sheet);

    project->spriteBanks().insert(bank->id(), bank);
    emit project->showMessage(QCoreApplication::translate("ProjectFile", "New Sprite Bank Added"), 0);
    return true;
}

} // namespace ProjectFile
