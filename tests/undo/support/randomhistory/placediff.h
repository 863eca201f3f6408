/*
 * Declares the comparison of two views and the record it gives for each changed place. The keys in
 * a record tell which tiles or sprites the change involves.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>

#include "undo/support/randomhistory/place.h"
#include "undo/support/randomhistory/view.h"

namespace History {

// One changed place with the keys its old and new value show.
struct Change
{
    // For placed blocks and sprites, before and after are counts and the content is in place.item.
    Place place;
    QString before; // empty: absent
    QString after;
    QSet<quint32> tileKeys;
    QSet<quint32> spriteKeys;
};

class PlaceDiff
{
public:
    PlaceDiff(const View& a, const View& b, const std::function<QString(const QUuid&)>& nameOf)
        : _a(a)
        , _b(b)
        , _nameOf(nameOf)
    { }

    // Call it once for each object, as the changes add up in _changes.
    QList<Change> run();

private:
    void add(const Place& place, const QString& before, const QString& after, const QSet<quint32>& tileKeys,
             const QSet<quint32>& spriteKeys);
    void images(const QList<quint32>& a, const QList<quint32>& b, int kind);
    void map(const QUuid& id);
    void multiset(const QUuid& id, int kind, const QHash<QString, int> counts[2],
                  const QHash<QString, quint32>& shown);
    void frames(const QUuid& id, const AnimationView& a, const AnimationView& b, bool tiles);

    // References, not copies: both views must outlive this object. A temporary used within one
    // expression, as in PlaceDiff(a, b, nameOf).run(), is fine.
    const View& _a;
    const View& _b;
    std::function<QString(const QUuid&)> _nameOf;
    QList<Change> _changes;
};

} // namespace History
