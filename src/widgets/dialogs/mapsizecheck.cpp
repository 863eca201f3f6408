/*
 * Leaves the verdict to Map::fitsLimits and builds a translated message quoting Map::MaxSide and
 * Map::MaxCells only when it refuses.
 */
#include "widgets/dialogs/mapsizecheck.h"

#include <QCoreApplication>

#include "model/map.h"

QString MapSizeCheck::error(const QSize& size)
{
    if (Map::fitsLimits(size))
        return QString();
    return QCoreApplication::translate("MapSizeCheck",
                                       "A map can be at most %1 cells wide or high and hold at most %2 cells")
        .arg(Map::MaxSide)
        .arg(Map::MaxCells);
}
