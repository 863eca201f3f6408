#pragma once

// Project items as the dialogs' owners hand them on: live items named as
// given, in a list of guarded pointers.

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <vector>

template<class T> struct DialogItems
{
    explicit DialogItems(const QStringList& names)
    {
        for (const QString& name : names) {
            owned.push_back(std::make_unique<T>());
            owned.back()->setName(name);
            list.append(owned.back().get());
        }
    }
    QUuid id(int index) const { return owned.at(size_t(index))->id(); }

    std::vector<std::unique_ptr<T>> owned;
    QList<QPointer<T>> list;
};
