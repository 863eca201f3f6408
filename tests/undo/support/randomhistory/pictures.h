// Pictures: what a user sees, compared across numbers and keys.
#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

#include "undo/support/randomhistory/view.h"

namespace History {

QString turnsText(int turns);
QString mapCellPicture(const View& view, const CellView* cell);
// How `now` differs from `expected` in what a user sees; empty when alike.
// At most a few differences, the first of each document. With `skipRelaid`,
// `now` is `expected` saved and loaded again: the cells a load lays afresh
// and the placed sprites hidden in `expected`, which are not saved, are left
// out.
QStringList pictureDifferences(const View& expected, const View& now,
                               const std::function<QString(const QUuid&)>& nameOf, bool skipRelaid = false);

} // namespace History
