#pragma once

#include <QColor>

// The eight levels of a 9-bit Next colour channel as the colour editors show
// them: a channel value falls into level v x 7 / 255 (remainder dropped) and a
// level reads back as 0, 37, 73, 110, 146, 183, 219 or 255, the values the
// palette itself reads.
class ColourLevels
{
public:
    static constexpr int LevelCount = 8;
    static constexpr int Top = LevelCount - 1;

    struct Levels
    {
        int red = 0;
        int green = 0;
        int blue = 0;
        bool operator==(const Levels& other) const
        {
            return red == other.red && green == other.green && blue == other.blue;
        }
        bool operator!=(const Levels& other) const { return !(*this == other); }
    };

    // Level of a channel value 0..255.
    static int level(int value);
    // Channel value of a level 0..7.
    static int value(int level);

    static Levels levels(const QColor& colour);
    // The opaque colour of the levels' values.
    static QColor colour(const Levels& levels);
    // The colour as the sliders show it: each channel the value of its level.
    static QColor reduced(const QColor& colour);

    // The next darker or lighter colour that differs at the 3-bit level, as
    // levels: the first of QColor::darker / QColor::lighter with the factors
    // 100 to 198 that changes a level, with every channel not yet at its end of
    // the scale moved by at least one level, since a factor can leave some
    // channels where they were. A colour with every channel at its end comes
    // back unchanged.
    static Levels darker(const QColor& colour);
    static Levels lighter(const QColor& colour);
};
