/*
 * Forwards three signals of a tile set to the edit recorder, adding which set they came from. The
 * recorder is also the parent, so deleting it deletes the watch.
 */
#include "undo/tilesetwatch.h"

#include <QMetaMethod>

#include "model/tileset.h"
#include "undo/editrecorder.h"

namespace {

QMetaMethod slotOf(const char* signature)
{
    // The signature must match the slot's normalized form; otherwise the index is -1 and the
    // method invalid, so connecting fails.
    return TileSetWatch::staticMetaObject.method(TileSetWatch::staticMetaObject.indexOfSlot(signature));
}

} // namespace

TileSetWatch::TileSetWatch(TileSet* tileSet, EditRecorder* recorder)
    : QObject(recorder)
    , _tileSet(tileSet)
    , _recorder(recorder)
{
    // Static, so the lookup by text runs once and not for each watch.
    static const QMetaMethod aboutToChangeSlot = slotOf("aboutToChange()");
    static const QMetaMethod movedSlot = slotOf("moved(int,int)");
    static const QMetaMethod changedSlot = slotOf("changed(QString)");
    connect(tileSet, QMetaMethod::fromSignal(&TileSet::structureAboutToChange), this, aboutToChangeSlot);
    connect(tileSet, QMetaMethod::fromSignal(&TileSet::tileMoved), this, movedSlot);
    connect(tileSet, QMetaMethod::fromSignal(&TileSet::structureChanged), this, changedSlot);
}

TileSetWatch::~TileSetWatch() = default;

void TileSetWatch::aboutToChange()
{
    _recorder->tileSetAboutToChange(_tileSet);
}

void TileSetWatch::moved(int from, int to)
{
    _recorder->tileSetMoved(_tileSet, from, to);
}

void TileSetWatch::changed(const QString& text)
{
    // Passes the watch itself, where the other two slots pass the set.
    _recorder->tileSetStructureChanged(this, text);
}
