#pragma once

#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/quorvane.h"
#include "model/spritebank.h"
#include "model/tileset.h"

// How createPalette fills a new palette.
enum class CreateAction : int {
    NoAction = 0, // as BlankPalette
    CopyPalette = 1, // the entries of the source palette
    DefaultPalette = 2, // the default Next palette
    BlankPalette = 3 // all entries black
};
Q_DECLARE_METATYPE(CreateAction)

// The open project: owns every item, keeps each kind in a table keyed by the
// item's id, and is the one place where items are created, cloned and
// deleted. Every item it creates is announced with a signal.
class Project : public QObject
{
    Q_OBJECT

public:
    using Palettes = QHash<QUuid, QPointer<Palette>>;
    using TileSets = QHash<QUuid, QPointer<TileSet>>;
    using SpriteBanks = QHash<QUuid, QPointer<SpriteBank>>;
    using Images = QHash<QUuid, QPointer<Image>>;
    using Maps = QHash<QUuid, QPointer<Map>>;
    using BlockLists = QHash<QUuid, QPointer<MapObjects>>;

    explicit Project(QObject* parent = nullptr);
    ~Project() override;

    QUuid id() const { return _id; }
    void setId(const QUuid& id) { _id = id; }
    QString name() const { return _name; }
    // Set by the project store and the reader; no signal.
    void setName(const QString& name) { _name = name; }

    QSize screenSize() const { return _screenSize; }
    void setScreenSize(const QSize& size) { _screenSize = size; }
    QRect playArea() const { return _playArea; }
    void setPlayArea(const QRect& area) { _playArea = area; }

    const QImage& scratchImage() const { return _scratchImage; }
    QImage& scratchImage() { return _scratchImage; }
    void setScratchImage(const QImage& image) { _scratchImage = image; }
    QUuid scratchPaletteId() const { return _scratchPaletteId; }
    void setScratchPaletteId(const QUuid& id) { _scratchPaletteId = id; }
    QPointer<Palette> scratchPalette() const;
    // A scratch palette that names no palette becomes the first palette, in
    // the table's order; nothing changes when there is none.
    void adoptFirstScratchPalette();

    // Ids (text with braces) of the documents open at the last save; the
    // application shell writes and reads them, the project only keeps them.
    const QStringList& openDocuments() const { return _openDocuments; }
    void setOpenDocuments(const QStringList& documents) { _openDocuments = documents; }

    // The item tables. The project document code reads and fills them in
    // place, without signals; everything else goes through the operations.
    Palettes& palettes() { return _palettes; }
    const Palettes& palettes() const { return _palettes; }
    TileSets& tileSets() { return _tileSets; }
    const TileSets& tileSets() const { return _tileSets; }
    SpriteBanks& spriteBanks() { return _spriteBanks; }
    const SpriteBanks& spriteBanks() const { return _spriteBanks; }
    Images& images() { return _images; }
    const Images& images() const { return _images; }
    Maps& maps() { return _maps; }
    const Maps& maps() const { return _maps; }
    BlockLists& blockLists() { return _blocks; }
    const BlockLists& blockLists() const { return _blocks; }

    // Lookups: the table's entry for the id, null when the id is no key.
    QPointer<Palette> palette(const QUuid& id) const;
    QPointer<TileSet> tileSet(const QUuid& id) const;
    QPointer<Map> map(const QUuid& id) const;
    QPointer<MapObjects> blocks(const QUuid& id) const;
    QPointer<SpriteBank> spriteBank(const QUuid& id) const;
    QPointer<Image> image(const QUuid& id) const;
    // The number the sprite of that key had in the sprite bank of that id
    // when the bank was deleted, or -1 (no such bank deleted, or no such
    // sprite in it then). A deleted bank is gone from every table and
    // view; its placed sprites keep naming their sprites by key, so that
    // their maps' own steps put back what they held, and show and save
    // these numbers until the project closes.
    int deletedSpriteNumber(const QUuid& bank, quint32 key) const;
    // The same of a tile set: the number a cell naming the key showed when
    // the set of that id was deleted (TileSet::shownNumberOf then), or -1.
    // Its block lists keep naming their tiles by key, and show and save
    // these numbers until the project closes.
    int deletedTileNumber(const QUuid& tileSet, quint32 key) const;

    // Store an item and give its status text.
    void addPalette(Palette* palette);
    void addTileSet(TileSet* tileSet);
    // For the project reader: stores a tile set with its status text in
    // constant time, leaving the list to one announceTileSets once every tile
    // set is in.
    void insertTileSet(TileSet* tileSet);
    // Emits tileSetsChanged with the id and name of every live tile set.
    void announceTileSets();
    void addBlocks(QPointer<MapObjects> blocks);

signals:
    void showMessage(QString message, int duration = 0);
    void error(QString message);
    void tileSetsChanged(QHash<QUuid, QString> list);
    void imageCreated(QPointer<Image> image);
    void paletteCreated(QPointer<Palette> palette);
    void tilesetCreated(QPointer<TileSet> tileset);
    void blocksCreated(QPointer<MapObjects> blocks);
    // A block list came into the table (addBlocks), made or read: the maps
    // show the blocks of every list.
    void blockListAdded(QPointer<MapObjects> blocks);
    void mapCreated(QPointer<Map> map);
    void spritesCreated(QPointer<SpriteBank> sprites);

public slots:
    QPointer<Palette> createPalette(CreateAction action, QString name, QUuid source = QUuid());
    bool deletePalette(QUuid id);
    QPointer<TileSet> createTileSet(QString name, QUuid palette, int tileCount = 512, bool hiRes = false);
    bool deleteTileSet(QUuid id);
    QPointer<MapObjects> createBlockList(QString name, QUuid tile);
    bool deleteBlocks(QUuid id);
    QPointer<Map> createMap(QString name, QUuid tileSet, QSize size);
    bool deleteMap(QUuid id);
    QPointer<SpriteBank> createSpriteBank(Quorvane::Sprite depth, QString name, QUuid palette);
    bool deleteSpriteBank(QUuid id);
    QPointer<Image> createImage(Quorvane::ImageMode mode, QString name, QUuid paletteId);
    QStringList paletteNames() const;
    QPointer<Map> cloneMap(QUuid id);
    QPointer<Palette> clonePalette(QUuid id);
    QPointer<TileSet> cloneTileSet(QUuid id);

private:
    QUuid _id;
    QString _name;
    QSize _screenSize;
    QRect _playArea;
    Palettes _palettes;
    TileSets _tileSets;
    SpriteBanks _spriteBanks;
    Images _images;
    Maps _maps;
    BlockLists _blocks;
    QPointer<Palette> _lastAddedPalette;
    QImage _scratchImage;
    QUuid _scratchPaletteId;
    QStringList _openDocuments;
    // Of every sprite bank deleted: the number of each of its sprites then,
    // by key.
    QHash<QUuid, QHash<quint32, int>> _deletedSpriteNumbers;
    // Of every tile set deleted: the number each key it knew showed then.
    QHash<QUuid, QHash<quint32, int>> _deletedTileNumbers;
};
