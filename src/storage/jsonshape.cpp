#include "storage/jsonshape.h"

#include <QtGlobal>

#include <iterator>

namespace JsonShapeKeys {

QJsonObject object(std::initializer_list<QLatin1StringView> keys)
{
    QJsonObject object;
    for (QLatin1StringView key : keys) {
        // qFatal, not an assertion: a release build must not go on to save
        // objects with a value under the wrong key.
        if (object.contains(key))
            qFatal("JsonShape: the key \"%.*s\" is given twice", int(key.size()), key.data());
        object.insert(key, QJsonValue());
    }
    return object;
}

void positions(const QJsonObject& object, std::initializer_list<QLatin1StringView> keys, qsizetype* positions)
{
    for (QLatin1StringView key : keys)
        *positions++ = std::distance(object.constBegin(), object.constFind(key));
}

} // namespace JsonShapeKeys
