#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class Project;
class TileSet;

// What a document of a window test's project shows, picture by picture:
// what each cell, frame cell or placed sprite shows and where. Numbers are
// left out on purpose: renumbering tiles or sprites changes them and no
// picture. The documents are found by the names the fixtures give them: the
// tile set "Tiles", the block list "Blocks" with its block "Row", the sprite
// bank "Hero" with its animation "Walk", and maps by their own names.
struct SeenPictures
{
    QList<QImage> pictures;
    QStringList places;

    // The document named `document`: "Blocks" (the frames of Row), "Hero"
    // (the frames of Walk), "Tiles" (every tile of the set in its order, as
    // the picker shows them), "Hero sprites" (every sprite of the bank in
    // its order) or a map (the cells of both layers, then the placed
    // sprites). Empty when there is no such document.
    static SeenPictures of(const Project* project, const QString& document);
    // A tile of the set as a cell shows it, in ARGB32.
    static QImage tile(const TileSet* tiles, int index, bool rotate, bool flip, bool mirror, int offset);

    // The item of a project's table (maps, block lists, animations...) named
    // `name`; null when none is.
    template<typename Table> static auto* named(const Table& table, const QString& name)
    {
        for (const auto& item : table) {
            if (item && item->name() == name)
                return item.data();
        }
        return decltype(table.begin()->data())(nullptr);
    }

    bool operator==(const SeenPictures& other) const
    {
        return pictures == other.pictures && places == other.places;
    }
    bool operator!=(const SeenPictures& other) const { return !(*this == other); }
    // Where the two differ first, for the failure message.
    QString firstDifference(const SeenPictures& other) const;
    void add(const QString& place, const QImage& picture);
    // The picture shown at `place`; null when nothing is shown there.
    QImage at(const QString& place) const;
    // Without the map cells inside `cells`, of the layer named ("tiles" or
    // "objects") or of both when `layer` is empty.
    SeenPictures without(const QRect& cells, const QString& layer = QString()) const;
    // What this shows with the change from `from` to `to` made on top:
    // places whose picture changed take the new one, places added come at
    // the end, places gone are dropped.
    SeenPictures withChange(const SeenPictures& from, const SeenPictures& to) const;
};
