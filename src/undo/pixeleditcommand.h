#pragma once

#include <QImage>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "undo/mergeid.h"
#include "undo/undostep.h"

class SpriteBank;
class TileSet;

// One finished pixel edit of an image, tile or sprite sheet. Pushed after the
// edit has been made, so its first redo does nothing. Edits of one kind other
// than NoMerge on the same image (equal keys) merge however far apart, as
// long as the later one starts from the pixels the earlier one left.
class PixelEditCommand : public UndoStep
{
public:
    enum Kind : int {
        NoMerge = MergeId::NoMerge, // drawing tools, erase, fill, paste, rotate, flip, mirror
        Scroll = MergeId::PixelScroll // the wrap-around moves
    };

    using Apply = std::function<void(const QImage&)>;
    // Puts an image back given also the one it replaces (the one applied
    // last, or made by the edit): for images other steps may change since.
    // Writes only where the place still shows `replaced`, and nothing when
    // `replaced` is null; returns whether the place showed `image` already.
    using ApplyOver = std::function<bool(const QImage& image, const QImage& replaced)>;
    // That rule at a place showing `shown`: Showing where it shows `image`
    // already, Write where it still shows `replaced` (never where that is
    // null), else Leave, as changed since.
    enum class Over { Showing, Write, Leave };
    static Over overShown(const QImage& shown, const QImage& image, const QImage& replaced);

    // The apply of a step that names its tile or sprite by key: moves,
    // inserts and deletes made since in other documents renumber it, and one
    // deleted since, or drawn on since by another document's step, is left
    // alone. `write`, when given, may write the image itself (an editor
    // showing it) and then returns true; otherwise the model is written.
    using Writer = std::function<bool(int index, const QImage& image)>;
    static ApplyOver onTile(const QPointer<TileSet>& tileSet, quint32 key, Writer write = {});
    static ApplyOver onSprite(const QPointer<SpriteBank>& bank, quint32 key, Writer write = {});

    PixelEditCommand(const QString& text, const QImage& before, const QImage& after, Apply apply,
                     QVariant key, Kind kind);
    static PixelEditCommand* over(const QString& text, const QImage& before, const QImage& after,
                                  ApplyOver apply, QVariant key, Kind kind);
    ~PixelEditCommand() override;

    void undo() override;
    void redo() override;
    int id() const override;

    const QImage& before() const { return _before; }
    const QImage& after() const { return _after; }
    const QVariant& key() const { return _key; }
    Kind kind() const { return _kind; }

protected:
    UndoStep* copy() const override;
    bool absorb(const UndoStep& other) override;

private:
    PixelEditCommand(const PixelEditCommand&) = default;
    void apply(const QImage& image, const QImage& replaced);

    QImage _before;
    QImage _after;
    ApplyOver _apply;
    QVariant _key;
    Kind _kind;
    // The last undo or redo found the image already as it left it: the next
    // one takes nothing back, as it changed nothing (a place changed since
    // is left alone anyway).
    bool _foundAsLeft = false;
};

Q_DECLARE_METATYPE(PixelEditCommand::Kind)
