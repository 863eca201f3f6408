// The project
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QUuid>

#include <memory>
#include <optional>

#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "undo/editrecorder.h"
#include "undo/support/undotestsupport.h"
#include "undo/undostackprovider.h"

namespace History {

struct Fixture
{
    UndoTest::FakeClock clock;
    UndoStackProvider provider;
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QPointer<MapObjects> blocks;
    QList<QPointer<TileAnimation>> blockList;
    QPointer<SpriteBank> bank;
    QPointer<SpriteAnim> animation; // the first of animations
    QList<QPointer<SpriteAnim>> animations; // the bank's, as they were made
    QList<QPointer<Map>> maps;
    // A wide run's second tile set and sprite bank (null otherwise), on
    // the same palette: its maps are on either set, and place sprites of
    // either bank.
    QPointer<TileSet> tiles2;
    QPointer<SpriteBank> bank2;
    // A wide run's second block list, on a tile set of its own that no map
    // uses, so that it can be deleted. Null otherwise, and once deleted, as
    // bank2 is.
    QPointer<TileSet> tiles3;
    QPointer<MapObjects> props;
    // Maps made so far, deleted ones too: each new map gets a new name.
    int mapsMade = 0;
    // The document in front: the recorder's commands go on its stack, as on
    // the undo group's active stack.
    QUuid front;
    std::unique_ptr<EditRecorder> recorder;

    explicit Fixture(quint64 seed);
    // A wide run's second tile set and bank, and a map on that set.
    void addWide(quint64 seed);
    // File > Close and Open of the project saved just before: a new project
    // with empty stacks; false with the message in error when the save or
    // the load refuses. With a seed for keptNumbers, the saved file is
    // edited so first.
    bool reopen(QString* error, std::optional<quint64> keptNumbers = std::nullopt);
    // The saved project's entries with a few tile layer cells of every map
    // and cells of every block and sprite animation frame naming numbers
    // past their tile set's or bank's end (up to 8 past it), as files from
    // other tools, older projects and hand edits hold them: the loader
    // keeps those numbers.
    void keepNumbers(QMap<QString, QByteArray>& entries, quint64 seed) const;
    // Makes and drops `count` tiles of a set outside the project: keys are
    // counted for the whole run, so that tiles the project's sets get
    // afterwards (inserts, copies, the undo of deletes) lie far from their
    // other tiles' keys.
    static void makeTilesElsewhere(int count);
    // Why the project a wide run starts from (read from a file holding
    // numbers past the sets) could not be made; empty when it was.
    QString startError;
    void makeRecorder()
    {
        recorder = std::make_unique<EditRecorder>(
            project.get(), [this](const QUuid&) { return provider.undoStackFor(front); });
    }
    ~Fixture()
    {
        // As the shell does: the recorder first, then the stacks, then the
        // project.
        recorder.reset();
        provider.clear();
        project.reset();
    }

    // The documents in a fixed order: tile set, block list, sprite bank,
    // then the maps as they were made (less those deleted), then a wide
    // run's second tile set, bank and block list (less those deleted).
    QList<QUuid> documents() const
    {
        QList<QUuid> ids { tiles->id(), blocks->id(), bank->id() };
        for (const QPointer<Map>& map : maps)
            ids.append(map->id());
        if (tiles2)
            ids << tiles2->id();
        if (bank2)
            ids << bank2->id();
        if (props)
            ids << props->id();
        return ids;
    }
    // The tile set a map or tile set operation works on: a wide run's
    // second one when `second` asks for it.
    TileSet* tileSetFor(bool second) const { return second && tiles2 ? tiles2.data() : tiles.data(); }
    SpriteBank* bankFor(bool second) const { return second && bank2 ? bank2.data() : bank.data(); }
    QString nameOf(const QUuid& id) const
    {
        if (id == tiles->id())
            return QStringLiteral("Tiles");
        if (id == blocks->id())
            return QStringLiteral("Blocks");
        if (id == bank->id())
            return QStringLiteral("Hero");
        if (tiles2 && id == tiles2->id())
            return QStringLiteral("Tiles2");
        if (bank2 && id == bank2->id())
            return QStringLiteral("Foe");
        if (props && id == props->id())
            return QStringLiteral("Props");
        for (const QPointer<Map>& map : maps) {
            if (map->id() == id)
                return map->name();
        }
        for (const QPointer<TileAnimation>& block : blockList) {
            if (block->id() == id)
                return block->name();
        }
        for (const QPointer<SpriteAnim>& made : animations) {
            if (made && made->id() == id)
                return made->name();
        }
        return id.toString();
    }
    QUndoStack* stackOf(const QUuid& id) const { return provider.stacks().value(id); }
};

} // namespace History
