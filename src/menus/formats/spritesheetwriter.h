#pragma once

#include <QByteArray>

class SpriteBank;

// Puts whole sprites into a bank's sheet. The sheet grows once for all new
// sprites, and the bank signals as if each sprite had been added
// (SpriteBank::addSprite, for an index past the old last sprite) and set
// (SpriteBank::setImage) in turn: countChanged, then imageChanged(index).
class SpriteSheetWriter
{
public:
    // pixels holds 256 bytes a sprite, rows top to bottom; a last partial
    // sprite is ignored. The sprites go to first, first + 1, ...; first may
    // be at most the bank's sprite count. False, with the bank unchanged,
    // when first is out of range, the bank would grow past
    // SpriteBank::MaxSprites or the sheet cannot grow.
    static bool write(SpriteBank& bank, int first, const QByteArray& pixels);
};
