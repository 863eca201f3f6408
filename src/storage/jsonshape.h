#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

// The parts of a shape that do not depend on its number of keys.
namespace JsonShapeKeys {

// An object holding each key once, with null values. A key given twice ends
// the program with a message naming it, in every build: such a shape would
// write one value under another's key.
QJsonObject object(std::initializer_list<QLatin1StringView> keys);
// Where each key, in the order given, sits in `object`, into `positions`.
void positions(const QJsonObject& object, std::initializer_list<QLatin1StringView> keys, qsizetype* positions);

} // namespace JsonShapeKeys

// The keys of a document object written many times over (a tile, a frame
// cell, a placed sprite): each object is a copy of one that holds the keys,
// its values set in place. Inserting every key into a fresh object costs
// several times more, and gives the same object.
//
// A shape never writes a value under another's key, nor an object short
// of a key: a writer that gives more or fewer values than keys does not
// compile, and a key given twice ends the program where the shape is built
// (see JsonShapeKeys::object), so that the mistake shows the first time the
// writer runs rather than in a saved file.
template<std::size_t N> class JsonShape
{
    static_assert(N > 0, "a shape has at least one key");

public:
    // `const JsonShape shape { QLatin1StringView("x"), QLatin1StringView("y") };`
    // makes a JsonShape<2>.
    template<typename... Keys, std::enable_if_t<sizeof...(Keys) == N, int> = 0>
    explicit JsonShape(Keys... keys)
        : _keys(JsonShapeKeys::object({ QLatin1StringView(keys)... }))
    {
        JsonShapeKeys::positions(_keys, { QLatin1StringView(keys)... }, _positions.data());
    }

    // An object of this shape with the values in the order of the keys,
    // `shape.make({ x, y })`: exactly one value for each key.
    template<std::size_t M, std::enable_if_t<M == N, int> = 0>
    QJsonObject make(const QJsonValue (&values)[M]) const
    {
        QJsonObject object = _keys;
        const QJsonObject::iterator first = object.begin();
        for (std::size_t i = 0; i < N; ++i)
            *(first + _positions[i]) = values[i];
        return object;
    }

private:
    QJsonObject _keys;
    // Where each key, in the order given, sits in the object.
    std::array<qsizetype, N> _positions {};
};

template<typename... Keys> JsonShape(Keys...) -> JsonShape<sizeof...(Keys)>;
