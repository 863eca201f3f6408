#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <vector>

#include "model/tileanimation.h"
#include "model/tileset.h"

// A block list: named blocks (tile animations) built on one tile set. The
// blocks are QObject children of the list.
class MapObjects : public QObject
{
    Q_OBJECT

public:
    using Blocks = QHash<QUuid, QPointer<TileAnimation>>;

    // A new id, the name "Empty", no tile set, no blocks.
    explicit MapObjects(QObject* parent = nullptr);
    ~MapObjects() override;

    QUuid id() const { return _id; }
    // For the project reader, which keeps the stored id; call before setTileSet.
    void setId(const QUuid& id) { _id = id; }
    QString name() const { return _name; }
    const QPointer<TileSet>& tileSet() const { return _tileSet; }
    // The id of the tile set given, kept once the set is deleted.
    QUuid tileSetId() const { return _tileSetId; }

    // The blocks by id (no order). Code that puts blocks in or takes them out
    // directly emits animationsChanged itself; addAnimation and
    // removeAnimation do both.
    const Blocks& animations() const { return _blocks; }
    Blocks& animations() { return _blocks; }
    // The block with the id, or null when it is not listed or gone.
    TileAnimation* animation(const QUuid& id) const;
    // Lists a block made elsewhere (the project reader) under its id and
    // emits animationsChanged.
    void addAnimation(TileAnimation* block);
    // Takes the block with the id out of the list, deletes it and emits
    // animationsChanged; false (and no signal) when the id is not listed.
    bool removeAnimation(const QUuid& id);
    // Block cells name their tiles by key: each takes the number its tile
    // (or its stand-in, while deleted) has now, as it does on its next read
    // anyway (the edits of the tile set leave the blocks to that, as they
    // show the same tiles). Each block whose numbers changed emits
    // contentChanged when `announce` is set (the undo and redo of tile set
    // edits).
    void followNumbering(bool announce);
    // What the list keeps of the block (nothing known for a block not
    // listed, or before the list's first renumbering).
    TileAnimation::ShownNumbers shownNumbers(const TileAnimation* block) const;

signals:
    void nameChanged(QString name);
    void animationsChanged();

public slots:
    // A new block without frames or tile set, listed under its id.
    QPointer<TileAnimation> createTileAnimation(QString name);
    void setName(QString name);
    // Called once, right after the list is made: registers the list on the
    // tile set, whose undo and redo of structure edits have it follow their
    // numbering (TileSet::restoreTiles, restoreMove).
    void setTileSet(QPointer<TileSet> tiles);

private:
    QUuid _id;
    QString _name;
    QPointer<TileSet> _tileSet;
    QUuid _tileSetId;
    Blocks _blocks;
    // The blocks in a plain list for followNumbering, which every undo and
    // redo of the tile set's steps runs: a walk of the table's buckets would
    // cost more than its few blocks. Made again after animationsChanged.
    QList<QPointer<TileAnimation>> _listed;
    // The same as plain pointers, read with no look at the guards: any
    // listed block destroyed has the list made again.
    std::vector<TileAnimation*> _listedBlocks;
    std::vector<QMetaObject::Connection> _listedWatches;
    bool _listedValid = false;
    // What the list keeps of each listed block (TileAnimation::ShownNumbers:
    // the numbering the block's shown copy is of and the runs of numbers in
    // it), written only by the block's followNumbering, so that a step
    // renumbering none of a block's numbers passes it by without a look at
    // its memory. Dropped when the list is made again. A block is passed by
    // only while the list heard every step since its last pass: no
    // animation's frames were written anywhere since
    // (Animation::anyFramesVersion is still `_keptFramesVersion`), and the
    // numbering is `_keptSerial` or the one the last move led to from it.
    using Kept = TileAnimation::ShownNumbers;
    std::vector<Kept> _kept;
    const TileSet* _keptTiles = nullptr;
    quint64 _keptSerial = 0;
    quint64 _keptFramesVersion = 0;
};
