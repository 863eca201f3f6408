/*
 * Helpers for the colour widget tests: they pack and unpack palette words, find the slider of a
 * channel, and drive or capture widgets. Levels and Channel from the header tie them together, and
 * moveSlider() goes through slider() to reach its target.
 */
#include "colourtestsupport.h"

#include <QtTest>

#include "widgets/colour/coloureditor.h"

namespace ColourTest {

// Blue is split: its upper two bits end the high byte, its lowest goes to the low byte. Levels 5,
// 3, 7 with priority give 0xAF and 0x81, so 0xAF81.
ushort word(const Levels& levels, bool priority)
{
    const int high = levels.red << 5 | levels.green << 2 | levels.blue >> 1;
    const int low = (priority ? 0x80 : 0) | (levels.blue & 1);
    return ushort(high << 8 | low);
}

Levels levelsOf(ushort word)
{
    return { (word >> 13) & 7, (word >> 10) & 7, ((word >> 8) & 3) << 1 | (word & 1) };
}

int level(const Levels& levels, Channel channel)
{
    switch (channel) {
    case Red:
        return levels.red;
    case Green:
        return levels.green;
    case Blue:
        return levels.blue;
    }
    return -1;
}

Levels withLevel(Levels levels, Channel channel, int level)
{
    switch (channel) {
    case Red:
        levels.red = level;
        break;
    case Green:
        levels.green = level;
        break;
    case Blue:
        levels.blue = level;
        break;
    }
    return levels;
}

ChannelSlider& slider(ColourEditor& editor, Channel channel)
{
    switch (channel) {
    case Red:
        return editor._sliders._redSlider;
    case Green:
        return editor._sliders._greenSlider;
    case Blue:
        break;
    }
    return editor._sliders._blueSlider;
}

// Home puts the slider at its minimum first, so the number of Right presses is the level, wherever
// it stood before.
void moveSlider(ColourEditor& editor, Channel channel, int level)
{
    ChannelSlider& target = slider(editor, channel);
    QTest::keyClick(&target, Qt::Key_Home);
    for (int i = 0; i < level; ++i)
        QTest::keyClick(&target, Qt::Key_Right);
}

void click(QWidget* widget, Qt::MouseButton button)
{
    QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
}

QImage grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool showAt(QWidget& widget, QPoint position)
{
    widget.move(position);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

} // namespace ColourTest
