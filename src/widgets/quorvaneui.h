#pragma once

#include <QObject>

// Enums of the user interface shared by the editors, the map editor, the
// menus and the shell, registered with the meta-object system so that logs
// print their names.
namespace Quorvane {
namespace Ui {
Q_NAMESPACE

enum ToolButton {
    Draw = 0,
    Line,
    Rectangle,
    RectangleFill,
    Circle,
    CircleFill,
    Select,
    Paste,
    Fill,
    Pick,
    _end_toggles,
    Resize,
    Grid,
    ZoomIn,
    ZoomOut,
    RotateCW,
    RotateCCW,
    MoveUp,
    MoveDown,
    MoveLeft,
    MoveRight,
    Cut,
    Copy,
    Crop,
    Erase,
    Flip,
    Mirror,
    PaintPalette,
    Open,
    Save,
    AnimPlay,
    AnimStop,
    ExpandToFit,
    PlaceAnim,
    PlaceSprite,
    ShrinkToFit,
    ToggleViewport
};
Q_ENUM_NS(ToolButton)

enum ImageType { Ula = 0, UlaPlus = 1, Offset16 = 2, Full256 = 3, Undefined = 4 };
Q_ENUM_NS(ImageType)

enum Direction {
    None = 0,
    North = 1,
    NorthEast = 2,
    East = 3,
    SouthEast = 4,
    South = 5,
    SouthWest = 6,
    West = 7,
    NorthWest = 8
};
Q_ENUM_NS(Direction)

enum DialogPosition { TopCentre = 0, RightOf = 1, LeftOf = 2, Above = 3, Below = 4 };
Q_ENUM_NS(DialogPosition)

} // namespace Ui
} // namespace Quorvane
