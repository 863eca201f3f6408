#pragma once

#include <QObject>
#include <QRect>
#include <QUuid>

// One block animation placed on a map: which block, the cells it covers and
// how the map editor plays it there.
class AnimationProperties : public QObject
{
    Q_OBJECT

public:
    // The plain record of a placement, kept in map snapshots and read from
    // the project file.
    struct State
    {
        QUuid id;
        QRect area;
        int initialDelay = 0;
        int repeatDelay = 0;
        int startFrame = 0;
    };

    explicit AnimationProperties(QObject* parent = nullptr);
    ~AnimationProperties() override;

    QUuid id() const { return _id; }
    void setId(const QUuid& id) { _id = id; }
    QRect area() const { return _area; }
    void setArea(const QRect& area) { _area = area; }
    int initialDelay() const { return _initialDelay; }
    void setInitialDelay(int delay) { _initialDelay = delay; }
    int repeatDelay() const { return _repeatDelay; }
    void setRepeatDelay(int delay) { _repeatDelay = delay; }
    int startFrame() const { return _startFrame; }
    void setStartFrame(int frame) { _startFrame = frame; }

    State state() const;
    void setState(const State& state);

private:
    QUuid _id;
    QRect _area;
    int _initialDelay = 0;
    int _repeatDelay = 0;
    int _startFrame = 0;
};

inline bool operator==(const AnimationProperties::State& a, const AnimationProperties::State& b)
{
    return a.id == b.id && a.area == b.area && a.initialDelay == b.initialDelay
        && a.repeatDelay == b.repeatDelay && a.startFrame == b.startFrame;
}
inline bool operator!=(const AnimationProperties::State& a, const AnimationProperties::State& b)
{
    return !(a == b);
}
