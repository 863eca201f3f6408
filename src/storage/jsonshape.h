#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>

#include <initializer_list>
#include <vector>

// The keys of a document object written many times over (a tile, a frame
// cell, a placed sprite): each object is a copy of one that holds the keys,
// its values set in place. Inserting every key into a fresh object costs
// several times more, and gives the same object.
class JsonShape
{
public:
    // A key given twice leaves a shape that makes no object.
    explicit JsonShape(std::initializer_list<QLatin1StringView> keys);

    // Whether every key was given once.
    bool isValid() const { return _valid; }
    // An object of this shape with the values in the order of the keys; an
    // empty object when the values are not one for each key or the shape is
    // not valid, so no value lands under another's key.
    QJsonObject make(std::initializer_list<QJsonValue> values) const;

private:
    QJsonObject _keys;
    // Where each key, in the order given, sits in the object.
    std::vector<qsizetype> _positions;
    bool _valid = false;
};
