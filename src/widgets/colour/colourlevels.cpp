#include "widgets/colour/colourlevels.h"

#include <cmath>

namespace {

// The step between two levels, as a decimal constant rather than 255 / 7, so
// that level 7 still reads 255 after rounding up.
constexpr double LevelStep = 36.4285714;
constexpr int FirstFactor = 100;
constexpr int LastFactor = 198;

int clampLevel(int level)
{
    return level < 0 ? 0 : (level > ColourLevels::Top ? ColourLevels::Top : level);
}

// Moves a channel that did not move by one level in the direction of the step,
// unless it already stands at that end.
int atLeastOneStep(int start, int found, int direction)
{
    if (found != start)
        return found;
    return clampLevel(start + direction);
}

template<typename Step> ColourLevels::Levels stepped(const QColor& colour, int direction, Step step)
{
    const ColourLevels::Levels start = ColourLevels::levels(colour);
    ColourLevels::Levels found = start;
    for (int factor = FirstFactor; factor <= LastFactor; ++factor) {
        const ColourLevels::Levels candidate = ColourLevels::levels(step(colour, factor));
        if (candidate != start) {
            found = candidate;
            break;
        }
    }
    found.red = atLeastOneStep(start.red, found.red, direction);
    found.green = atLeastOneStep(start.green, found.green, direction);
    found.blue = atLeastOneStep(start.blue, found.blue, direction);
    return found;
}

} // namespace

int ColourLevels::level(int value)
{
    return clampLevel(value * 7 / 255);
}

int ColourLevels::value(int level)
{
    return int(std::ceil(clampLevel(level) * LevelStep));
}

ColourLevels::Levels ColourLevels::levels(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return { level(rgb.red()), level(rgb.green()), level(rgb.blue()) };
}

QColor ColourLevels::colour(const Levels& levels)
{
    return QColor(value(levels.red), value(levels.green), value(levels.blue));
}

QColor ColourLevels::reduced(const QColor& colour)
{
    return ColourLevels::colour(levels(colour));
}

ColourLevels::Levels ColourLevels::darker(const QColor& colour)
{
    return stepped(colour, -1, [](const QColor& c, int factor) { return c.darker(factor); });
}

ColourLevels::Levels ColourLevels::lighter(const QColor& colour)
{
    return stepped(colour, +1, [](const QColor& c, int factor) { return c.lighter(factor); });
}
