#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class ColourEditor;
class ChannelSlider;
class QWidget;

namespace ColourTest {

enum Channel { Red, Green, Blue };

// Three 3-bit levels.
struct Levels
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The Next palette word of three levels and a priority flag: high byte
// RRRGGGBB, low byte the priority in bit 7 and the lowest blue bit in bit 0.
ushort word(const Levels& levels, bool priority);

// The levels of a palette word.
Levels levelsOf(ushort word);

int level(const Levels& levels, Channel channel);
Levels withLevel(Levels levels, Channel channel, int level);

ChannelSlider& slider(ColourEditor& editor, Channel channel);

// Moves a slider to a level with the keyboard, as a user would.
void moveSlider(ColourEditor& editor, Channel channel, int level);

// Clicks a widget in its middle.
void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);

// What the widget shows, at one pixel per pixel.
QImage grab(QWidget& widget);

// Shows a top-level widget on the offscreen screen and waits until it is.
bool showAt(QWidget& widget, QPoint position);

} // namespace ColourTest
