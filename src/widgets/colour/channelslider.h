#pragma once

#include <QColor>
#include <QSlider>

// A horizontal slider drawn as a colour ramp with a small handle in the colour
// of its channel.
class ChannelSlider : public QSlider
{
    Q_OBJECT

public:
    ChannelSlider(const QColor& channelColour, QWidget* parent);
    ~ChannelSlider() override;

    void setRamp(const QColor& start, const QColor& end);
    QColor rampStart() const { return _rampStart; }
    QColor rampEnd() const { return _rampEnd; }
    QColor channelColour() const { return _channelColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _channelColour;
    QColor _rampStart = Qt::black;
    QColor _rampEnd = Qt::white;
};
