#include "storage/jsonshape.h"

#include <iterator>

JsonShape::JsonShape(std::initializer_list<QLatin1StringView> keys)
{
    for (QLatin1StringView key : keys)
        _keys.insert(key, QJsonValue());
    _valid = size_t(_keys.size()) == keys.size();
    if (!_valid)
        return;
    for (QLatin1StringView key : keys)
        _positions.push_back(std::distance(_keys.constBegin(), _keys.constFind(key)));
}

QJsonObject JsonShape::make(std::initializer_list<QJsonValue> values) const
{
    if (!_valid || values.size() != _positions.size())
        return QJsonObject();
    QJsonObject object = _keys;
    const QJsonObject::iterator first = object.begin();
    auto position = _positions.cbegin();
    for (const QJsonValue& value : values)
        *(first + *position++) = value;
    return object;
}
