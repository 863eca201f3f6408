#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "model/animation.h"
#include "model/numbering.h"
#include "model/palette.h"
#include "model/quorvane.h"
#include "model/spriteanim.h"
#include "model/standins.h"

// A numbered list of 16x16 sprites kept one below the other in one 8-bit
// indexed sheet, drawn with one palette, with the bank's sprite animations.
class SpriteBank : public QObject
{
    Q_OBJECT

public:
    static constexpr int SpriteSize = 16;
    static constexpr int DefaultTransparency = 227;
    // The most sprites one bank holds: 128 times the Next's pattern memory,
    // and a sheet (262,144 rows) that the PNG reader still takes, so every
    // bank that saves loads again.
    static constexpr int MaxSprites = 16384;

    // Value snapshot of a structural edit: the sheet and every animation.
    struct State
    {
        QImage sheet;
        QHash<QUuid, Animation::State> animations;
        Numbering numbering;
    };

    // One blank sprite, transparency index 227, offsets of one 0 byte.
    SpriteBank(Quorvane::Sprite depth, QObject* parent);
    ~SpriteBank() override;

    // Plain fields the project and its reader set directly; no signals but
    // the name's.
    int transparency() const { return _transparency; }
    void setTransparency(int index) { _transparency = index; }
    QUuid id() const { return _id; }
    void setId(const QUuid& id) { _id = id; }
    QString name() const { return _name; }
    // Emits nameChanged when the name is another, so that whatever lists the
    // banks by name follows a rename.
    void setName(const QString& name);
    Quorvane::Sprite depth() const { return _depth; }
    // Per-sprite palette offsets as stored in the project file; nothing here
    // keeps them in step with the sprites.
    const QByteArray& offsets() const { return _offsets; }
    void setOffsets(const QByteArray& offsets) { _offsets = offsets; }

    // The sheet: Format_Indexed8, 16 pixels wide, sprite i in rows 16i..16i+15.
    // The sprite editor writes pixels in place and then emits imageChanged;
    // the project reader replaces it with setSheet.
    const QImage& sheet() const { return _sheet; }
    QImage& sheet() { return _sheet; }
    // Keys the animation cells written before by the numbers of the new
    // sheet's sprites (the reader sets the sheet after the animations).
    void setSheet(const QImage& sheet);
    // The sheet an import wrote or grew: cells keep their keys, so a cell
    // naming the key kept for a number goes on showing that number, also
    // once a sprite of that number is imported. No signal.
    void writeSheet(const QImage& sheet);
    int spriteCount() const { return _sheet.height() / SpriteSize; }
    // The keys of the sprites in their order now (Numbering). A sheet
    // replaced whole keeps the keys of the sprites it still has.
    Numbering numbering() const;

    QPointer<Palette> palette() const { return _palette; }
    // Follows the palette's colours, every change of its entries included;
    // null leaves the sheet's colour table. Emits paletteChanged.
    void setPalette(Palette* palette);

    // The animations by id. Code that puts animations in or takes them out
    // directly emits animationsChanged itself; addAnimation and
    // removeAnimation do both.
    const QHash<QUuid, QPointer<SpriteAnim>>& animations() const { return _animations; }
    QHash<QUuid, QPointer<SpriteAnim>>& animations() { return _animations; }

    // A 16x16 indexed copy of one sprite with the sheet's colour table; rows
    // outside the sheet are index 0.
    QImage sprite(int index) const;
    // One sprite in colour (16x16 ARGB32) with transparency applied, then
    // rotated, mirrored and flipped; null for an index outside the bank.
    QImage renderSprite(int index, int paletteOffset, bool rotate, bool flip, bool mirror) const;

    // A new animation whose only cell shows sprite 0.
    QPointer<SpriteAnim> createAnimation();
    // Lists an animation made elsewhere (the project reader) under its id and
    // emits animationsChanged.
    void addAnimation(SpriteAnim* animation);
    // Takes the animation with the id out of the bank, deletes it and emits
    // animationsChanged; false (and no signal) when the id is not listed.
    bool removeAnimation(const QUuid& id);

    State state() const;
    // Takes the state's sheet and keys, and the frames of every animation it
    // holds (the others keep theirs). Each animation that shows otherwise
    // afterwards announces it once, all restored by then, before
    // countChanged and restored.
    void restore(const State& state);
    // The place in the list of the sprite with the key now, or -1 when none
    // has it (deleted, so hidden): what the steps that write a sprite by key
    // ask. What a place naming the key shows is shownNumberOf's.
    int placeOf(quint32 key) const;
    // The key a write of the sprite numbered `number` now names: that
    // sprite's, or for a number past the sprites the key kept for that
    // number (Numbering::numberKey), which shows it whatever the bank holds.
    quint32 keyFor(int number) const;
    // The number a place (an animation cell, a placed sprite) naming the key
    // shows: its sprite's; while the sprite is deleted, that of the sprite
    // whose place its cells took then, or of the one that took that one's,
    // and so on; for a key kept for a number, that number; 0 for any other
    // key. A placed single sprite of a deleted sprite shows nothing
    // (isHidden) and is saved with this number.
    int shownNumberOf(quint32 key) const;
    // The stand-in of a deleted sprite: the sprite whose place its cells
    // took when it went; 0 for a key that has none.
    quint32 standInOf(quint32 key) const { return _standIns.of(key); }
    // Whether the key is of a sprite deleted from the bank, which it keeps
    // hidden, outside the numbered sprites, until the delete is undone (the
    // sprite comes back with its key) or the project closes.
    bool isHidden(quint32 key) const { return _hidden.contains(key); }
    // The pixels of a hidden sprite as they were when it was deleted; null
    // for any other key.
    QImage hiddenSprite(quint32 key) const { return _hidden.value(key); }
    // Draws a hidden sprite: the steps that drew on it still write it while
    // it is deleted, and it comes back so. Other keys are left alone.
    void setHiddenSprite(quint32 key, const QImage& pixels);
    // The undo and redo of structure edits: takes the sheet (in the bank's
    // colours) and the keys of its sprites, one per sprite; each animation
    // whose cells show other numbers afterwards announces it once, then
    // countChanged and restored are emitted. Animation cells and placed
    // sprites name their sprites by key: the cells of a sprite taken out
    // show its stand-in until it is back, the one `standIns` gives it where
    // that one (or one of its chain) is here, else the first sprite.
    void restoreSprites(const QImage& sheet, const QList<quint32>& keys,
                        const QHash<quint32, quint32>& standIns = {});

    // Appends every whole 16x16 block of the image file, remapped onto the
    // bank's palette, row by row. A picture that would take the bank past
    // MaxSprites is refused whole, before it is decoded.
    void importImage(QString fileName);
    // The same for a picture already read; false when nothing was appended
    // for want of room, an indexed sheet or a palette.
    bool importPicture(QImage picture);

signals:
    void imageChanged(int index);
    void countChanged();
    void spriteSwapped(int first, int second);
    void spriteMoved(int from, int to);
    void spriteDeleted(int index);
    void structureAboutToChange();
    void structureChanged(QString text);
    void animationsChanged();
    void restored();
    // The colours the sprites are drawn in changed: another palette, or
    // entries of the followed one. The sheet's colour table is the palette's
    // by then.
    void paletteChanged();
    void nameChanged(QString name);

public slots:
    void setImage(int index, QImage image);
    // Does nothing (and emits nothing) once the bank holds MaxSprites.
    void addSprite(bool emitSignal = true);
    void deleteSprite(int index);

private slots:
    void updateColour(int index, QColor colour, bool priority);

private:
    // True when the whole 16x16 blocks of a picture of this size fit beside
    // the sprites the bank holds; logs why not.
    bool roomFor(const QSize& picture) const;
    // A blank indexed sheet of the given size with the current colour table.
    QImage blankSheet(int width, int height) const;
    // The keys, one per sprite of the sheet.
    QList<quint32>& keys() const;
    // A sprite moved by the sprite editor (spriteMoved): its key goes with
    // it, and the animations' cells follow it.
    void followMove(int from, int to);
    // The animations' cells take the numbers their keys have now, no
    // signal: the edits renumber silently, as the animations show the same
    // sprites; a restore announces what it changed (announceChanged).
    void numberAnimations();
    // What every animation shows (Animation::shownState), taken before a
    // restore.
    using ShownAnimations = QHash<const SpriteAnim*, Animation::ShownState>;
    ShownAnimations shownAnimations() const;
    // Announces once, with contentChanged (and sizeChanged when its size
    // changed), every animation that shows otherwise now than `before`:
    // the end of a restore, so that a listener reads the final state and
    // takes one change for one restore.
    void announceChanged(const ShownAnimations& before);
    // The number of the sprite a key's cells show (shownNumberOf), or -1
    // when neither its sprite nor any of its chain of stand-ins is here.
    int standInNumber(quint32 key) const;
    // Takes the sheet and keys: the sprites of the old keys the new ones lack
    // are kept hidden with their pixels, those that come back are hidden no
    // longer.
    void replaceSprites(const QImage& sheet, const QList<quint32>& keys);

    int _transparency = DefaultTransparency;
    QUuid _id;
    QString _name;
    Quorvane::Sprite _depth;
    QByteArray _offsets;
    QImage _sheet;
    QPointer<Palette> _palette;
    QHash<QUuid, QPointer<SpriteAnim>> _animations;
    mutable QList<quint32> _keys;
    // Sprites deleted, by key (isHidden).
    QHash<quint32, QImage> _hidden;
    // Each deleted sprite's stand-in (shownNumberOf).
    StandIns _standIns;
    // Each key's number, for placeOf, which every placed sprite drawn or
    // saved asks; made again once the keys change (a change of _keys
    // detaches it from the copy kept here).
    mutable QList<quint32> _numberedKeys;
    mutable QHash<quint32, int> _numbers;
    // The serial of the numbering _numbers was made from, under which the
    // stand-ins' numbers are kept.
    mutable quint64 _numbersOf = 0;
};
