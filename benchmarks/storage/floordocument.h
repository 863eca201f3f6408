/*
 * Walks a project once and appends its JSON to a single buffer, so the order of the calls is the
 * order of the text. One Writer, passed down by reference, holds the buffer, the nesting depth and
 * whether a comma is due; the helpers filter out deleted objects and lay out arrays and animation
 * frames. Nothing here sorts keys or checks that brackets balance: an open needs its close, a
 * member belongs inside an object, and an array item starts with element(). The storage benchmark
 * compares the result byte for byte with ProjectFile::projectToJson, so a change to the saved
 * document's fields, their order or their spacing has to be repeated here.
 */
#pragma once

// The floor's own writer of the project document: the same text as the
// saved document (indented JSON, four spaces a level, every object's keys in
// sorted order), written straight into one buffer with the keys already in
// their order, no tree of values built first.

#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/animationproperties.h"
#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <utility>

namespace FloorDocument {

// Separators are written ahead of an item, never after it. At depth 1, member("a", 1) then
// member("b", 2), both values as qint64, give four spaces and "a": 1, then a comma, a newline,
// four spaces and "b": 2.
class Writer
{
public:
    QByteArray text;

    // Opens an object or array as a value: after a key, as an array element
    // or at the top.
    void open(char bracket)
    {
        text += bracket;
        text += '\n';
        ++_depth;
        // The new container has no item yet, so its first element() must leave out the comma.
        _first = true;
    }
    void close(char bracket)
    {
        // Lowered before indenting, so that the bracket lines up with the line that opened the
        // container.
        --_depth;
        text += '\n';
        indent();
        text += bracket;
        // The container just closed is itself an item of its parent, so whatever follows it there
        // needs a comma.
        _first = false;
    }
    // An empty object or array is written open and closed on two lines.
    void empty(const char* brackets)
    {
        // Calling open() and then close() would leave a blank line between the brackets, as each
        // writes a newline of its own. The depth stays as it is, so the closing bracket is
        // indented like the line holding the opening one.
        text += brackets[0];
        text += '\n';
        indent();
        text += brackets[1];
        _first = false;
    }

    void key(const char* name)
    {
        element();
        text += '"';
        // Names go out unescaped, so they must hold no quote, backslash or control character.
        text += name;
        text += "\": ";
    }
    // Starts an array element.
    void element()
    {
        if (!_first)
            text += ",\n";
        _first = false;
        indent();
    }

    void number(qint64 value) { text += QByteArray::number(value); }
    void boolean(bool value) { text += value ? "true" : "false"; }
    void string(const QString& value)
    {
        static const char hex[] = "0123456789abcdef";
        text += '"';
        // Escaping byte by byte is sound in UTF-8: each byte of a multi-byte character is 0x80 or
        // above, so none can match a case below, and such characters are copied unchanged. A null
        // string comes out as an empty pair of quotes.
        for (const char c : value.toUtf8()) {
            // Where char is signed, bytes from 0x80 up would be negative and fall into the control
            // character branch below.
            const auto u = uchar(c);
            switch (u) {
            case '"':
                text += "\\\"";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '\b':
                text += "\\b";
                break;
            case '\f':
                text += "\\f";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            default:
                if (u < 0x20) {
                    text += "\\u00";
                    text += hex[u >> 4];
                    text += hex[u & 15];
                } else {
                    text += char(u);
                }
            }
        }
        text += '"';
    }
    // A null id is written as a braced id of zeros, not as an empty string.
    void id(const QUuid& value) { string(value.toString(QUuid::WithBraces)); }

    // The argument's type picks the overload. A plain int converts equally well to qint64 and to
    // bool and would not compile, hence the casts at the calls; a string literal would pick bool,
    // so text must be passed as a QString.
    void member(const char* name, qint64 value)
    {
        key(name);
        number(value);
    }
    void member(const char* name, bool value)
    {
        key(name);
        boolean(value);
    }
    void member(const char* name, const QString& value)
    {
        key(name);
        string(value);
    }
    void memberId(const char* name, const QUuid& value)
    {
        key(name);
        id(value);
    }

private:
    void indent() { text.append(4 * _depth, ' '); }

    int _depth = 0;
    // One flag serves all levels: a child is opened only after its parent's element() or key() has
    // cleared it, and close() clears it again for the parent.
    bool _first = true;
};

// Opens an array, or writes it empty, as the items say.
template<typename Items, typename Each> void array(Writer& w, const char* name, const Items& items, Each each)
{
    w.key(name);
    bool any = false;
    // The bracket waits for the first item because an empty array is laid out differently. The
    // callback has to call element() itself before writing its value.
    for (const auto& item : items) {
        if (!any)
            w.open('[');
        any = true;
        each(item);
    }
    if (any)
        w.close(']');
    else
        w.empty("[]");
}

// Shared by block and sprite animations, whose cells go under different keys. cellsFirst must say
// whether cellsKey sorts before "id": true for "anim", false for "tileData".
inline void frames(Writer& w, const Animation* animation, const char* cellsKey, bool cellsFirst)
{
    // Deleted frames are dropped before array() sees them, so a list of nothing but null pointers
    // is still written as an empty array.
    QList<const AnimationFrame*> list;
    for (const QPointer<AnimationFrame>& frame : animation->frames()) {
        if (frame)
            list.append(frame);
    }
    array(w, "frames", list, [&](const AnimationFrame* frame) {
        w.element();
        w.open('{');
        const auto cells = [&] {
            // Each cell beside the number it shows.
            QList<std::pair<AnimationFrame::Cell, int>> all;
            const AnimationFrame::Cells& grid = frame->cells();
            // The grid is flattened row by row and the row breaks are not written: with rows of
            // three cells, row 1 column 0 becomes item 3, counting from 0.
            for (int r = 0; r < grid.size(); ++r) {
                for (int c = 0; c < grid.at(r).size(); ++c)
                    all.append({ grid.at(r).at(c), frame->numberAt(r, c) });
            }
            array(w, cellsKey, all, [&](const std::pair<AnimationFrame::Cell, int>& shown) {
                const AnimationFrame::Cell& cell = shown.first;
                w.element();
                w.open('{');
                w.member("flip", cell.flip);
                w.member("index", qint64(shown.second));
                w.member("mirror", cell.mirror);
                w.member("offset", qint64(cell.offset));
                w.member("rotate", cell.rotate);
                w.close('}');
            });
        };
        if (cellsFirst)
            cells();
        w.memberId("id", frame->id());
        if (!cellsFirst)
            cells();
        w.close('}');
    });
}

// A missing or deleted palette becomes an empty string, unlike a missing tile set, which goes
// through memberId as a null id.
inline QString paletteRef(const QPointer<Palette>& palette)
{
    return palette ? palette->id().toString(QUuid::WithBraces) : QString();
}

// Keeps the hash's own iteration order, so the text can match only a writer that walks the same
// hashes in that order.
template<typename T> QList<const T*> live(const QHash<QUuid, QPointer<T>>& items)
{
    QList<const T*> list;
    for (const QPointer<T>& item : items) {
        if (item)
            list.append(item);
    }
    return list;
}

// The project document as the saved file holds it, without the open
// documents.
inline QByteArray text(const Project* project)
{
    Writer w;
    w.open('{');
    // A constant here, so a new version number in the saved document must be repeated or the texts
    // differ.
    w.member("formatVersion", qint64(2));
    w.memberId("id", project->id());

    array(w, "images", live(project->images()), [&](const Image* image) {
        w.element();
        w.open('{');
        w.memberId("id", image->id());
        w.member("name", image->name());
        w.member("palette", paletteRef(image->palette()));
        w.member("type", qint64(image->mode()));
        w.close('}');
    });

    array(w, "mapObjects", live(project->blockLists()), [&](const MapObjects* list) {
        w.element();
        w.open('{');
        QList<const TileAnimation*> blocks;
        for (const QPointer<TileAnimation>& block : list->animations()) {
            if (block)
                blocks.append(block);
        }
        array(w, "animations", blocks, [&](const TileAnimation* block) {
            w.element();
            w.open('{');
            w.member("delay", qint64(block->delay()));
            frames(w, block, "tileData", false);
            w.member("height", qint64(block->height()));
            w.memberId("id", block->id());
            w.member("name", block->name());
            w.member("type", qint64(block->mapObjectType()));
            w.member("width", qint64(block->width()));
            w.close('}');
        });
        w.memberId("id", list->id());
        w.member("name", list->name());
        const QPointer<TileSet> tileSet = list->tileSet();
        w.memberId("tiles", tileSet ? tileSet->id() : QUuid());
        w.close('}');
    });

    array(w, "maps", live(project->maps()), [&](const Map* map) {
        w.element();
        w.open('{');
        QList<const AnimationProperties*> placements;
        if (const AnimatedBlocks* blocks = map->animatedBlocks()) {
            for (const QPointer<AnimationProperties>& placement : blocks->animations()) {
                if (placement)
                    placements.append(placement);
            }
        }
        // A map without animated blocks still gets this key, with an empty array.
        array(w, "animations", placements, [&](const AnimationProperties* placement) {
            const QRect area = placement->area();
            w.element();
            w.open('{');
            w.member("height", qint64(area.height()));
            w.memberId("id", placement->id());
            w.member("initialDelay", qint64(placement->initialDelay()));
            w.member("repeatDelay", qint64(placement->repeatDelay()));
            w.member("startFrame", qint64(placement->startFrame()));
            w.member("width", qint64(area.width()));
            w.member("x", qint64(area.left()));
            w.member("y", qint64(area.top()));
            w.close('}');
        });
        w.member("backgroundTileIndex", qint64(map->backgroundTileIndex));
        w.member("grid_visible", map->gridVisible);
        w.memberId("id", map->id());
        w.member("name", map->name());
        const TileMap* objects = map->objectMap();
        // Without an object map the layer counts as hidden, whereas a missing tile map below
        // counts as visible.
        w.member("objectLayerVisible", objects ? objects->visible : false);
        w.member("spriteLayerVisible", map->spriteLayerVisible);
        array(w, "sprites", map->sprites(), [&](const Map::PlacedSprite& sprite) {
            w.element();
            w.open('{');
            w.memberId("animation", sprite.animation);
            w.memberId("bank", sprite.bank);
            w.member("flip", sprite.flip);
            w.member("initialDelay", qint64(sprite.initialDelay));
            w.member("mirror", sprite.mirror);
            w.member("name", sprite.name);
            w.member("paletteOffset", qint64(sprite.paletteOffset));
            w.member("repeatDelay", qint64(sprite.repeatDelay));
            w.member("rotate", sprite.rotate);
            // Asked of the map, as the placement's other values are its own fields.
            w.member("sprite", qint64(map->spriteNumber(sprite)));
            w.member("startFrame", qint64(sprite.startFrame));
            w.member("x", qint64(sprite.x));
            w.member("y", qint64(sprite.y));
            w.close('}');
        });
        const TileMap* tiles = map->tileMap();
        // Keys sort by character code, so "tileLayerVisible" comes before "tile_transparency" and
        // that before "tileset": L is 76, the underscore 95 and s 115.
        w.member("tileLayerVisible", tiles ? tiles->visible : true);
        w.member("tile_transparency", qint64(map->tileTransparencyIndex));
        const TileSet* tileSet = map->tileSet();
        w.memberId("tileset", tileSet ? tileSet->id() : QUuid());
        w.close('}');
    });

    w.member("name", project->name());

    array(w, "palettes", live(project->palettes()), [&](const Palette* palette) {
        w.element();
        w.open('{');
        array(w, "colours", palette->entries(), [&](ushort word) {
            w.element();
            w.number(word);
        });
        w.memberId("id", palette->id());
        w.member("name", palette->name());
        w.member("transparency_index", qint64(palette->transparencyIndex()));
        w.close('}');
    });

    const QRect area = project->playArea();
    // key() has already placed the comma and indentation, so open() follows directly, with no
    // element() between.
    w.key("play_area");
    w.open('{');
    w.member("height", qint64(area.height()));
    w.member("width", qint64(area.width()));
    w.member("x", qint64(area.left()));
    w.member("y", qint64(area.top()));
    w.close('}');
    w.memberId("scratchPalette", project->scratchPaletteId());
    w.key("screen_size");
    w.open('{');
    w.member("height", qint64(project->screenSize().height()));
    w.member("width", qint64(project->screenSize().width()));
    w.close('}');

    array(w, "sprites", live(project->spriteBanks()), [&](const SpriteBank* bank) {
        w.element();
        w.open('{');
        QList<const SpriteAnim*> animations;
        for (const QPointer<SpriteAnim>& animation : bank->animations()) {
            if (animation)
                animations.append(animation);
        }
        array(w, "animations", animations, [&](const SpriteAnim* animation) {
            w.element();
            w.open('{');
            w.member("delay", qint64(animation->delay()));
            frames(w, animation, "anim", true);
            w.member("height", qint64(animation->height()));
            w.memberId("id", animation->id());
            w.member("name", animation->name());
            w.member("width", qint64(animation->width()));
            w.close('}');
        });
        w.member("depth", qint64(bank->depth()));
        w.memberId("id", bank->id());
        w.member("name", bank->name());
        array(w, "offsets", bank->offsets(), [&](char byte) {
            w.element();
            // The cast fixes the sign whatever the platform's char is: a byte of 0xff is written
            // as -1, not 255.
            w.number(qint8(byte));
        });
        w.member("palette", paletteRef(bank->palette()));
        w.member("transparency", qint64(bank->transparency()));
        w.close('}');
    });

    array(w, "tilesets", live(project->tileSets()), [&](const TileSet* tileSet) {
        w.element();
        w.open('{');
        w.member("count", qint64(tileSet->tileCount()));
        w.member("hires", tileSet->hiRes());
        w.memberId("id", tileSet->id());
        w.member("name", tileSet->name());
        // Palette offsets are written twice, as this plain list and as "offset" in each tile
        // below, both from the same getter.
        array(w, "offsets", tileSet->tiles(), [&](const Tile* tile) {
            w.element();
            w.number(tile->paletteOffset());
        });
        w.member("palette", paletteRef(tileSet->palette()));
        array(w, "tiles", tileSet->tiles(), [&](const Tile* tile) {
            w.element();
            w.open('{');
            w.member("attributes", qint64(tile->attributes()));
            w.member("offset", qint64(tile->paletteOffset()));
            w.member("value", qint64(tile->value()));
            w.close('}');
        });
        w.close('}');
    });

    w.close('}');
    // close() ends at the bracket, and the saved text has one more newline after it.
    w.text += '\n';
    return w.text;
}

} // namespace FloorDocument
