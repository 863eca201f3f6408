#pragma once

#include <QObject>

// Enums shared by every subsystem. They are registered with the meta-object
// system so that logs and debug output print their names.
namespace Quorvane {
Q_NAMESPACE

enum Sprite { FourBit = 0, EightBit = 1 };
Q_ENUM_NS(Sprite)

enum Position { Begin = 0, End = 1 };
Q_ENUM_NS(Position)

enum ImageMode { Layer2_256x192 = 0, Layer2_320x256 = 1, Layer2_640x256 = 2, LoRes_128x96 = 3 };
Q_ENUM_NS(ImageMode)

// Game attributes of a tile; the values are those of the "TA_" equates.
enum TileAttribute {
    None = 0x00,
    TopSolid = 0x01,
    LeftSolid = 0x02,
    RightSolid = 0x04,
    BottomSolid = 0x08,
    Solid = 0x0F,
    Deadly = 0x10,
    Collectible = 0x20,
    Ladder = 0x40,
    Door = 0x80
};
Q_DECLARE_FLAGS(TileAttributes, TileAttribute)
Q_FLAG_NS(TileAttributes)

enum MapObjectType { Normal = 0, HorizontalPlatform = 1 };
Q_ENUM_NS(MapObjectType)
} // namespace Quorvane

Q_DECLARE_OPERATORS_FOR_FLAGS(Quorvane::TileAttributes)

// The attribute bits and block kinds are named without the namespace
// throughout the model and editors.
using Quorvane::MapObjectType;
using Quorvane::TileAttribute;
