#pragma once

#include <QPointer>
#include <QString>

#include "model/map.h"
#include "model/palette.h"
#include "model/tileset.h"

// What a map import made, and why it stopped when it did not finish. Items
// made before a refusal stay in the project and are listed here as well.
struct MapImportResult
{
    // The informative text of the "Import Incomplete" box; empty on success.
    QString reason;
    QPointer<Palette> palette;
    QPointer<TileSet> tileSet;
    QPointer<Map> map;

    bool succeeded() const { return reason.isEmpty(); }
};
